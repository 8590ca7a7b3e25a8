// Where every token lies in its file, for the pages that copy the files with
// their tokens marked. Nothing in the analysis reads these offsets, so they
// are kept compact rather than beside each token: one byte for most tokens,
// read in token order.
#pragma once

#include <cstdint>

#include "engine/largevector.h"

namespace iterlex {

class TokenOffsets {
 public:
  // A token's first stored byte and the byte just past its text, as offsets
  // in its file. A token made of the end of a file ends one byte past it.
  struct Span {
    int32_t start = 0;
    int32_t end = 0;
    bool operator==(const Span&) const = default;
  };

  // Counts the bytes that the spans given in turn take, for sizing.
  class Measure {
   public:
    void add(Span span) {
      if (count_ % stride != 0 && small(span, lastEnd_)) {
        ++bytes_;
        lastEnd_ = span.end;
        ++count_;
        return;
      }
      addAny(span);
    }
    uint64_t bytes() const { return bytes_; }

   private:
    void addAny(Span span);
    uint64_t count_ = 0;
    int32_t lastEnd_ = 0;
    uint64_t bytes_ = 0;
  };

  // Reads the spans in token order, from a given token on.
  class Cursor {
   public:
    Span next();

   private:
    friend class TokenOffsets;
    Cursor(const TokenOffsets& offsets, uint32_t index);
    const uint8_t* at_;
    uint32_t index_;
    int32_t lastEnd_ = 0;
  };

  // Room for tokens spans that take bytes bytes, as a Measure of them counted.
  void reserve(uint64_t tokens, uint64_t bytes);
  // Adds the span of the next token; false, adding nothing, when it does not
  // fit in what was reserved.
  bool append(Span span) {
    if (count_ % stride != 0 && used_ < bytes_.size() && small(span, lastEnd_)) {
      bytes_[used_++] = static_cast<uint8_t>((span.start - lastEnd_) << 5 | (span.end - span.start));
      lastEnd_ = span.end;
      ++count_;
      return true;
    }
    return appendAny(span);
  }

  uint32_t size() const { return count_; }
  Span at(uint32_t index) const { return from(index).next(); }
  // A cursor whose first span is that of token index (below size()).
  Cursor from(uint32_t index) const { return Cursor(*this, index); }

 private:
  // Every stride-th token's start is written whole, the others' from the end
  // of the token before: these are the points a cursor may begin at.
  static constexpr uint32_t stride = 64;

  // Whether the span takes one byte after a token that ended at base: it
  // begins at most three bytes after it and holds at most 31.
  static bool small(Span span, int32_t base) {
    return static_cast<uint64_t>(int64_t{span.start} - base) <= 3 &&
           static_cast<uint64_t>(int64_t{span.end} - span.start) <= 31;
  }
  bool appendAny(Span span);

  LargeVector<uint8_t> bytes_;
  LargeVector<uint64_t> entries_;  // where the span of token k * stride begins in bytes_
  uint64_t used_ = 0;
  uint32_t count_ = 0;
  int32_t lastEnd_ = 0;
};

}  // namespace iterlex
