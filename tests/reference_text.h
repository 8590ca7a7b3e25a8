// Characters as the reference analysis reads them: the UTF-8 decoder that
// falls back to single bytes, the encoder of the Morphs word list, comparison
// under full case folding, and the letter and case tests. The tables come from
// the Unicode 5.2.0 data files, read when first needed; nothing here is shared
// with the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace iterlex::reference {

// The next code point of the text at cursor, which then stands after it; 0 at
// the terminating NUL. Always tries UTF-8: an invalid sequence clears utf8,
// yields its first byte's value and moves one byte on.
int32_t nextCodePoint(const char*& cursor, bool& utf8);

// The first code point of text: its first byte's value while utf8 is off,
// otherwise as nextCodePoint decodes it (which may clear utf8).
int32_t firstCodePoint(const char* text, bool& utf8);

// The bytes the word list writes for c: one to four, the longest form for
// every value from 0x10000 on.
std::string encodeUtf8(int32_t c);

// The code points of text under full case folding, read with a decoder flag
// of its own (once a sequence is invalid, the rest is read byte by byte).
std::vector<int32_t> foldedCodePoints(const char* text);

bool isLetter(int32_t c);
bool isUpperCase(int32_t c);
bool isLowerCase(int32_t c);

}  // namespace iterlex::reference
