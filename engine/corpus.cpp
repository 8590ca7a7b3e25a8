/*
 * Defines the shared corpus and reads type texts from it, also to recognise sentence delimiters.
 */
#include "engine/corpus.h"

#include "engine/charclass.h"

namespace iterlex {

Corpus corpus;

const char* typeText(const type& t) {
  return t.text == type::noText ? "(NULL)" : corpus.typeTexts.data() + t.text;
}

// A type without text is classed by the '(' of "(NULL)".
bool isSentenceDelimiter(const token& t) {
  return charClassOf(static_cast<unsigned char>(typeText(t)[0])) == SentenceDelimiter;
}

}  // namespace iterlex
