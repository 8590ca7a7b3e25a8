/*
 * Keeps the class of every byte value and the functions that reset, step and name the entries. A
 * static initializer runs resetInputFilter at program start, as the zeros a global array begins
 * with are no class. The reset works in layers: later assignments override earlier ones, so their
 * order matters.
 */
#include "engine/charclass.h"

#include <initializer_list>

namespace iterlex {

CharClass inputFilter[256];

namespace {

// Fills the table with its defaults before anything can read it.
const bool defaultsInstalled = (resetInputFilter(), true);

void setClass(unsigned char byte, CharClass charClass) { inputFilter[byte] = charClass; }

}  // namespace

void resetInputFilter() {
  for (CharClass& entry : inputFilter) entry = AtomicToken;

  for (int b = '0'; b <= '9'; ++b) setClass(b, PartOfToken);
  for (int b = 'A'; b <= 'Z'; ++b) setClass(b, PartOfToken);
  for (int b = 'a'; b <= 'z'; ++b) setClass(b, PartOfToken);
  for (int b = 0x80; b <= 0xFF; ++b) setClass(b, PartOfToken);
  for (unsigned char b : {'&', '\'', '*', '+', '-', '/', '<', '>', '_', '\\'}) setClass(b, PartOfToken);

  // Takes in tab (0x09) and line feed (0x0A) too, which the delimiters below take back; carriage
  // return stays ignored.
  for (int b = 0x07; b <= 0x0D; ++b) setClass(b, Ignored);
  setClass('\\', Ignored);

  for (unsigned char b : {0x00, 0x09, 0x0A, 0x20}) setClass(b, TokenDelimiter);

  for (unsigned char b : {'.', '!', '?', ';'}) setClass(b, SentenceDelimiter);
}

void nextCharClass(unsigned char byte) {
  CharClass& entry = inputFilter[byte];
  // Relies on the classes being numbered 1 to 6 without gaps; 6 wraps to 1.
  entry = entry >= SentenceDelimiter ? PartOfToken : static_cast<CharClass>(entry + 1);
}

const char* charClassText(CharClass charClass) {
  switch (charClass) {
    case PartOfToken: return "part of token";
    case Ignored: return "ignored";
    case AtomicToken: return "atomic token";
    case WhiteSpace: return "white space";
    case TokenDelimiter: return "token delimiter";
    case SentenceDelimiter: return "sentence delimiter";
  }
  // Reached only by a value outside the six classes.
  return "";
}

}  // namespace iterlex
