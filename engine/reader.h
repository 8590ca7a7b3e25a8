// The corpus reader: turns a list of input files into one token sequence.
#pragma once

#include <string>
#include <vector>

#include "engine/status.h"

namespace iterlex {

// Reads the files, in order, as one sequence of tokens through the input filter
// table, then builds the word types. Every file is read twice: once to count
// tokens and text bytes, once to store them into arrays of exactly that size.
//
// On success the previous corpus (files, tokens, text buffer, types, positions,
// phrases) is replaced, and the corpus has no phrase table until phrases are
// collected again.
//
// Fails, leaving the previous corpus untouched, when an input is not a
// readable regular file (CannotOpen, message "Cannot open NAME for reading"),
// when a file holds 2 GiB or more or the corpus more tokens or text bytes than
// the 32-bit counts hold (TooLarge), or when a file changes between the two
// readings (InputChanged).
Status readCorpus(const std::vector<std::string>& fileNames);

}  // namespace iterlex
