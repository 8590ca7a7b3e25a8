// Suffix arrays over sequences of symbols.
#pragma once

#include <cstdint>
#include <vector>

namespace iterlex {

// The suffix array of s: the start positions of all suffixes in ascending
// order. Symbols are below alphabetSize.
std::vector<uint32_t> suffixArray(const std::vector<uint32_t>& s, uint32_t alphabetSize);

// For every position r of the suffix array sa of s: the length of the common
// prefix of the suffixes sa[r - 1] and sa[r] (0 for r = 0).
std::vector<uint32_t> commonPrefixes(const std::vector<uint32_t>& s, const std::vector<uint32_t>& sa);

}  // namespace iterlex
