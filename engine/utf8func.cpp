#include "engine/utf8func.h"

#include "engine/internal/unicode_tables.h"

namespace iterlex {

DecoderState utf8;

namespace {

// Decodes the multi-byte sequence whose lead byte (0xC0 or above) is p[0].
// Returns false when it is not a valid sequence.
bool decodeSequence(const unsigned char* p, int32_t* value, int* length) {
  const unsigned lead = p[0];
  if (lead >= 0xFE) return false;
  int n = 2;
  while (lead & (0x80u >> n)) ++n;
  int32_t v = static_cast<int32_t>(lead & (0x7Fu >> n));
  for (int i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return false;  // also stops at the terminating NUL
    v = (v << 6) | (p[i] & 0x3F);
  }
  if (v <= 0x7F) return false;  // over-long form of an ASCII character
  *value = v;
  *length = n;
  return true;
}

const CaseEntry* lookupCase(int32_t c) {
  const CaseEntry& entry = caseTable[static_cast<uint32_t>(c) % caseTableSize];
  return entry.code == c ? &entry : nullptr;
}

}  // namespace

int32_t utf8Next(const char** cursor, DecoderState* state) {
  const auto* p = reinterpret_cast<const unsigned char*>(*cursor);
  if (p[0] < 0xC0) {
    *cursor += 1;
    return p[0];
  }
  int32_t value;
  int length;
  if (decodeSequence(p, &value, &length)) {
    *cursor += length;
    return value;
  }
  state->utf8 = 0;
  *cursor += 1;
  return p[0];
}

int32_t utf8First(const char* text, DecoderState* state) {
  if (!state->utf8) return static_cast<unsigned char>(text[0]);
  return utf8Next(&text, state);
}

int utf8Encode(int32_t c, char* out, int size) {
  auto byte = [](int32_t v) { return static_cast<char>(v & 0xFF); };
  if (c < 0x80) {
    if (size < 1) return 0;
    out[0] = byte(c);
    return 1;
  }
  if (c < 0x800) {
    if (size < 2) return 0;
    out[0] = byte((c >> 6) | 0xC0);
    out[1] = byte((c & 0x3F) | 0x80);
    return 2;
  }
  if (c < 0x10000) {
    if (size < 3) return 0;
    out[0] = byte((c >> 12) | 0xE0);
    out[1] = byte(((c >> 6) & 0x3F) | 0x80);
    out[2] = byte((c & 0x3F) | 0x80);
    return 3;
  }
  if (size < 4) return 0;
  out[0] = byte((c >> 18) | 0xF0);
  out[1] = byte(((c >> 12) & 0x3F) | 0x80);
  out[2] = byte(((c >> 6) & 0x3F) | 0x80);
  out[3] = byte((c & 0x3F) | 0x80);
  return 4;
}

namespace {

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

void appendCodePoint(std::string& out, int32_t c) {
  char encoded[4];
  out.append(encoded, utf8Encode(c, encoded, sizeof encoded));
}

// The number of continuation bytes after the lead byte b and the range its
// first continuation byte must lie in; -1 when b cannot start a sequence.
int continuationBytes(unsigned char b, unsigned char& low, unsigned char& high) {
  low = 0x80;
  high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) return 1;
  if (b == 0xE0) low = 0xA0;         // no over-long forms
  if (b == 0xED) high = 0x9F;        // no surrogates
  if (b >= 0xE0 && b <= 0xEF) return 2;
  if (b == 0xF0) low = 0x90;         // no over-long forms
  if (b == 0xF4) high = 0x8F;        // nothing above U+10FFFF
  if (b >= 0xF0 && b <= 0xF4) return 3;
  return -1;
}

}  // namespace

std::string asUtf8(std::string_view bytes, bool fromLatin1) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      // A run of ASCII, the same in both encodings, goes over as it is.
      size_t end = i + 1;
      while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) < 0x80) ++end;
      out.append(bytes.substr(i, end - i));
      i = end;
      continue;
    }
    if (fromLatin1) {
      appendCodePoint(out, lead);
      ++i;
      continue;
    }
    unsigned char low = 0, high = 0;
    const int needed = continuationBytes(lead, low, high);
    size_t end = i + 1;
    for (int k = 0; k < needed && end < bytes.size(); ++k, ++end) {
      const auto next = static_cast<unsigned char>(bytes[end]);
      if (next < low || next > high) break;
      low = 0x80;
      high = 0xBF;
    }
    if (needed > 0 && end - i == static_cast<size_t>(needed) + 1)
      out.append(bytes.substr(i, end - i));
    else
      out.append(replacementCharacter);
    i = end;
  }
  return out;
}

int32_t folded::foldedNext() {
  if (pending) {
    if (index <= 2 && fullFold[index] != 0) return fullFold[index++];
    pending = false;
  }
  const int32_t c = rawNext();
  const CaseEntry* entry = lookupCase(c);
  if (!entry) return c;
  if (entry->fullFold && entry->fullFold[1] != 0) {
    fullFold = entry->fullFold;
    pending = true;
    index = 1;
    return fullFold[0];
  }
  return entry->fold;
}

int32_t mcharfolded::rawNext() {
  if (state.utf8) return utf8Next(&cursor, &state);
  const unsigned char b = static_cast<unsigned char>(*cursor);
  if (b != 0) ++cursor;
  return b;
}

int compareFolded(const char* a, const char* b) {
  // Fast path over a common run of ASCII bytes, where decoding yields the byte
  // and folding only lowers A to Z; the general walk below gives the same result.
  const auto* pa = reinterpret_cast<const unsigned char*>(a);
  const auto* pb = reinterpret_cast<const unsigned char*>(b);
  for (;; ++pa, ++pb) {
    const int x = *pa, y = *pb;
    if ((x | y) >= 0x80) break;
    if (x == 0) return y == 0 ? 0 : -1;
    if (y == 0) return 1;
    const int fx = (x >= 'A' && x <= 'Z') ? x + 32 : x;
    const int fy = (y >= 'A' && y <= 'Z') ? y + 32 : y;
    if (fx != fy) return fx - fy;
  }
  mcharfolded ia(reinterpret_cast<const char*>(pa));
  mcharfolded ib(reinterpret_cast<const char*>(pb));
  for (;;) {
    const int32_t x = ia.foldedNext();
    const int32_t y = ib.foldedNext();
    if (x == 0) return y == 0 ? 0 : -1;
    if (y == 0) return 1;
    if (x != y) return x - y;
  }
}

namespace {
int rememberedRange = 0;  // index of the range found by the previous isLetter call
}

bool isLetter(int32_t c) {
  if (c <= 0 || c < letterRanges[0].first) return false;
  int i = c >= letterRanges[rememberedRange].first ? rememberedRange : 0;
  while (i + 1 < letterRangeCount && letterRanges[i + 1].first <= c) ++i;
  rememberedRange = i;
  return c - letterRanges[i].first <= letterRanges[i].further;
}

bool isUpperCase(int32_t c) {
  const CaseEntry* entry = lookupCase(c);
  return entry && entry->upper == c;
}

bool isLowerCase(int32_t c) {
  const CaseEntry* entry = lookupCase(c);
  return entry && entry->fold == c;
}

}  // namespace iterlex
