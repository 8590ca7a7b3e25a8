#include "engine/corpus.h"

#include "engine/charclass.h"

namespace iterlex {

Corpus corpus;

bool isSentenceDelimiter(const token* t) {
  return charClassOf(static_cast<unsigned char>(typeText(t->wordType)[0])) == SentenceDelimiter;
}

}  // namespace iterlex
