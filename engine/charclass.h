// Byte classes and the input filter table: what every byte value of an input
// file does to tokens. The table works on bytes, whatever the encoding.
#pragma once

#include <cstdint>

namespace iterlex {

enum CharClass : int8_t {
  PartOfToken = 1,        // stored as part of the current token; begins one if none is open
  Ignored = 2,            // dropped; does not end the current token
  AtomicToken = 3,        // ends the current token and forms a token of one byte
  WhiteSpace = 4,         // ends the current token; not stored
  TokenDelimiter = 5,     // ends the current token; not stored
  SentenceDelimiter = 6,  // as AtomicToken; such tokens are the sentence boundaries
};

// Indexed by the byte value taken as unsigned. Holds only the six values above.
// It holds the default contents from program start until the user changes an
// entry; the end of an input file is read as byte 0, so entry 0 also decides
// what the end of a file does. Only the user-interface thread touches it.
extern CharClass inputFilter[256];

// Sets all 256 entries to the default contents.
void resetInputFilter();

inline CharClass charClassOf(unsigned char byte) { return inputFilter[byte]; }

// Moves the byte's entry one step along the cycle PartOfToken, Ignored,
// AtomicToken, WhiteSpace, TokenDelimiter, SentenceDelimiter, PartOfToken.
void nextCharClass(unsigned char byte);

// The text that names a class in the input filter dialog ("part of token", ...).
const char* charClassText(CharClass charClass);

}  // namespace iterlex
