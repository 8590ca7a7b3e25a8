// Reading token texts as characters: a UTF-8 decoder that falls back to single
// bytes, an encoder, comparison under full case folding, and the letter and
// case tests.
//
// Texts are NUL-terminated byte strings exactly as read from the input. Code
// points are signed 32-bit values; every value yielded here is 0 or positive,
// and 0 marks the end of a text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace iterlex {

// Decoder state. The flag is cleared by the first invalid UTF-8 sequence a
// decoder meets through this state and never set again by the decoder.
struct DecoderState {
  uint8_t utf8 = 1;
};

// The program-wide state: input is taken as UTF-8 until a text proves otherwise.
// Once cleared it stays cleared for as long as the program runs, and the reports
// then declare ISO-8859-1. Only the user-interface thread touches it.
extern DecoderState utf8;

// Yields the next code point of the text at *cursor and advances the cursor.
// Always tries UTF-8, whatever state->utf8 says. An invalid sequence (a stray
// 0xFE/0xFF, a lead byte without its continuation bytes, an over-long form of
// an ASCII character) clears state->utf8, yields the lead byte's own value and
// moves one byte on. At the terminating NUL it yields 0 and the cursor stands
// past the NUL; the caller must not call again then.
int32_t utf8Next(const char** cursor, DecoderState* state);

// The first code point of text. With state->utf8 off it is the first byte's
// value; otherwise it decodes as utf8Next does (and may clear the flag).
int32_t utf8First(const char* text, DecoderState* state);

// Writes the UTF-8 form of c (at most four bytes, no terminator) into out and
// returns the number of bytes written, or 0, writing nothing, when size is too small.
int utf8Encode(int32_t c, char* out, int size);

// The bytes as UTF-8 for other programs. With fromLatin1 every byte is the
// Latin-1 character of its value. Otherwise valid UTF-8 is kept as it is and
// every sequence that is not (stray continuation bytes, truncated or over-long
// forms, surrogates, values above U+10FFFF, 0xC0, 0xC1, 0xF5 to 0xFF) becomes
// U+FFFD, one for each maximal part of a sequence that could have been valid.
std::string asUtf8(std::string_view bytes, bool fromLatin1);

// Iterator over the case-folded code points of some text.
class folded {
 public:
  virtual ~folded() = default;
  // The next code point of the unfolded text, 0 at its end.
  virtual int32_t rawNext() = 0;
  // The next code point of the text under full case folding, 0 at its end.
  int32_t foldedNext();

 protected:
  const int32_t* fullFold = nullptr;  // full folding being yielded
  int32_t index = -1;                 // next position in fullFold
  bool pending = false;               // the rest of fullFold is still to be yielded
};

// Folded iteration over a NUL-terminated byte string, with a decoder state of its
// own, so that comparing never touches the program-wide state.
class mcharfolded final : public folded {
 public:
  explicit mcharfolded(const char* text) : cursor(text) {}
  int32_t rawNext() override;

 private:
  const char* cursor;
  DecoderState state;
};

// 0 when a and b are equal under full case folding (Turkic mappings excluded);
// negative when a goes first, positive when b does. Texts are ordered by the
// code points of their foldings, a prefix before the longer text. Never
// allocates and never changes the program-wide state.
int compareFolded(const char* a, const char* b);

// Letter of category Lu, Ll, Lt, Lm or Lo (Unicode 5.2.0).
bool isLetter(int32_t c);
// c is in the case table and is its own capital partner.
bool isUpperCase(int32_t c);
// c is in the case table and folds to itself.
bool isLowerCase(int32_t c);

}  // namespace iterlex
