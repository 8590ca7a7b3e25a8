// The Morphs task turns every word type into a sentence of its characters.
#pragma once

#include <string>

#include "engine/status.h"

namespace iterlex {

// What the user is told "words.txt" is, when it would overwrite an input.
inline constexpr const char* morphsWordListWhat = "the Morphs word list";

// The Morphs word list of the corpus: one line per word type, in type order:
// "^ ", every character of the type's text as utf8Next decodes it with the
// program-wide state, UTF-8 encoded and followed by a blank, and "$ .\n".
std::string morphsWordList();

}  // namespace iterlex
