#include "engine/tokenoffsets.h"

namespace iterlex {

namespace {

// Each number is written as its zigzag form (0, -1, 1, -2, ... as 0, 1, 2,
// 3, ...) in groups of seven bits, lowest first, the last group's high bit clear.
uint32_t zigzag(int64_t value) {
  return static_cast<uint32_t>(value < 0 ? -2 * value - 1 : 2 * value);
}

int64_t unzigzag(uint32_t value) { return (value & 1) ? -static_cast<int64_t>(value >> 1) - 1 : value >> 1; }

uint32_t sizeOf(uint32_t value) {
  uint32_t size = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++size;
  }
  return size;
}

uint8_t* put(uint8_t* at, uint32_t value) {
  while (value >= 0x80) {
    *at++ = static_cast<uint8_t>(value | 0x80);
    value >>= 7;
  }
  *at++ = static_cast<uint8_t>(value);
  return at;
}

uint32_t get(const uint8_t*& at) {
  uint32_t value = 0;
  for (int shift = 0;; shift += 7) {
    const uint8_t b = *at++;
    value |= static_cast<uint32_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return value;
  }
}

// The two numbers of a span: its start from where the previous token ended
// (from 0 at an entry point), and its length. Most tokens follow the one
// before after at most three bytes and have at most 31: one byte holds both
// then, the gap in bits 5 and 6 and the length below. Any other span is a
// byte 0x80 and the two numbers in full.
struct Encoded {
  bool small;
  uint32_t gap, length;
};

Encoded encode(TokenOffsets::Span span, int32_t base) {
  const int64_t gap = int64_t{span.start} - base, length = int64_t{span.end} - span.start;
  if (gap >= 0 && gap <= 3 && length >= 0 && length <= 31)
    return {true, static_cast<uint32_t>(gap), static_cast<uint32_t>(length)};
  return {false, zigzag(gap), zigzag(length)};
}

uint32_t sizeOf(const Encoded& e) { return e.small ? 1 : 1 + sizeOf(e.gap) + sizeOf(e.length); }

uint8_t* put(uint8_t* at, const Encoded& e) {
  if (e.small) {
    *at++ = static_cast<uint8_t>(e.gap << 5 | e.length);
    return at;
  }
  *at++ = 0x80;
  return put(put(at, e.gap), e.length);
}

}  // namespace

void TokenOffsets::Measure::addAny(Span span) {
  const Encoded e = encode(span, count_ % stride == 0 ? 0 : lastEnd_);
  bytes_ += sizeOf(e);
  lastEnd_ = span.end;
  ++count_;
}

void TokenOffsets::reserve(uint64_t tokens, uint64_t bytes) {
  bytes_.resize(bytes);
  entries_.resize((tokens + stride - 1) / stride);
  used_ = 0;
  count_ = 0;
  lastEnd_ = 0;
}

bool TokenOffsets::appendAny(Span span) {
  const bool entry = count_ % stride == 0;
  const Encoded e = encode(span, entry ? 0 : lastEnd_);
  if (entry && count_ / stride >= entries_.size()) return false;
  if (sizeOf(e) > bytes_.size() - used_) return false;
  if (entry) entries_[count_ / stride] = used_;
  uint8_t* at = put(bytes_.data() + used_, e);
  used_ = static_cast<uint64_t>(at - bytes_.data());
  lastEnd_ = span.end;
  ++count_;
  return true;
}

TokenOffsets::Cursor::Cursor(const TokenOffsets& offsets, uint32_t index)
    : at_(offsets.entries_.empty() ? nullptr : offsets.bytes_.data() + offsets.entries_[index / stride]),
      index_(index / stride * stride) {
  while (index_ < index) next();
}

TokenOffsets::Span TokenOffsets::Cursor::next() {
  const int64_t base = index_ % stride == 0 ? 0 : lastEnd_;
  Span span;
  const uint8_t first = *at_++;
  if (first < 0x80) {
    span.start = static_cast<int32_t>(base + (first >> 5));
    span.end = span.start + (first & 31);
  } else {
    span.start = static_cast<int32_t>(base + unzigzag(get(at_)));
    span.end = static_cast<int32_t>(span.start + unzigzag(get(at_)));
  }
  lastEnd_ = span.end;
  ++index_;
  return span;
}

}  // namespace iterlex
