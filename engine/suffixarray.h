// Suffix arrays over sequences of symbols, and what discovery needs of them.
#pragma once

#include <cstdint>
#include <vector>

#include "corpus.h"

namespace iterlex {

// The suffix array of s: the start positions of all suffixes in ascending
// order. Symbols are below alphabetSize.
std::vector<uint32_t> suffixArray(const std::vector<uint32_t>& s, uint32_t alphabetSize);

// For every token of the corpus: the number of tokens in the longest run that
// starts at it and whose sequence of word types also occurs at another start,
// with that other occurrence inside one input file.
std::vector<uint32_t> longestRepeats(const Corpus& c);

}  // namespace iterlex
