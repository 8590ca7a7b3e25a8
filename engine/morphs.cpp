/*
 * Spells out each corpus type's text as blank-separated characters between ^ and $ marks.
 */
#include "engine/morphs.h"

#include "engine/corpus.h"
#include "engine/utf8func.h"

namespace iterlex {

namespace {

// The text "ab" gives the line "^ a b $ ."; decoding stops at a zero character.
void appendWord(std::string& list, const char* text) {
  list += "^ ";
  const char* cursor = text;
  for (int32_t ch; (ch = utf8Next(&cursor, &utf8)) != 0;) {
    char encoded[6];
    list.append(encoded, static_cast<size_t>(utf8Encode(ch, encoded, 6)));
    list += ' ';
  }
  list += "$ .\n";
}

}  // namespace

std::string morphsWordList() {
  std::string list;
  for (const type& t : corpus.types) appendWord(list, typeText(t));
  return list;
}

}  // namespace iterlex
