// Suffix arrays over sequences of symbols.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/largevector.h"

namespace iterlex {

// The suffix array of s: the start positions of all suffixes in ascending
// order, a suffix that is a prefix of another before it. Symbols are below
// alphabetSize. Linear time (induced sorting).
LargeVector<uint32_t> suffixArray(const LargeVector<uint32_t>& s, uint32_t alphabetSize);

// For every position r of the suffix array sa of s, whose inverse is rank:
// the length of the common prefix of the suffixes sa[r - 1] and sa[r] (0 for
// r = 0), or cap when it is longer. Linear time (Kasai et al.).
template <class Length>
LargeVector<Length> commonPrefixes(const LargeVector<uint32_t>& s, const LargeVector<uint32_t>& sa,
                                   const LargeVector<uint32_t>& rank, Length cap);

extern template LargeVector<uint8_t> commonPrefixes(const LargeVector<uint32_t>&, const LargeVector<uint32_t>&,
                                                    const LargeVector<uint32_t>&, uint8_t);
extern template LargeVector<uint16_t> commonPrefixes(const LargeVector<uint32_t>&, const LargeVector<uint32_t>&,
                                                     const LargeVector<uint32_t>&, uint16_t);
extern template LargeVector<uint32_t> commonPrefixes(const LargeVector<uint32_t>&, const LargeVector<uint32_t>&,
                                                     const LargeVector<uint32_t>&, uint32_t);

}  // namespace iterlex
