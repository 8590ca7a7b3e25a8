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

// The same common prefixes, with the inverse of sa (rank[sa[r]] = r) put
// into rank, which they are computed in: first in text order, where each
// is at most one shorter than the one before (Karkkainen, Manzini and
// Puglisi), then moved to rank order. Reads the text in order, where
// commonPrefixes reads it in rank order.
template <class Length>
LargeVector<Length> ranksAndCommonPrefixes(const LargeVector<uint32_t>& s, const LargeVector<uint32_t>& sa,
                                           LargeVector<uint32_t>& rank, Length cap);

extern template LargeVector<uint8_t> commonPrefixes(const LargeVector<uint32_t>&, const LargeVector<uint32_t>&,
                                                    const LargeVector<uint32_t>&, uint8_t);
extern template LargeVector<uint16_t> commonPrefixes(const LargeVector<uint32_t>&, const LargeVector<uint32_t>&,
                                                     const LargeVector<uint32_t>&, uint16_t);
extern template LargeVector<uint32_t> commonPrefixes(const LargeVector<uint32_t>&, const LargeVector<uint32_t>&,
                                                     const LargeVector<uint32_t>&, uint32_t);
extern template LargeVector<uint8_t> ranksAndCommonPrefixes(const LargeVector<uint32_t>&, const LargeVector<uint32_t>&,
                                                            LargeVector<uint32_t>&, uint8_t);
extern template LargeVector<uint16_t> ranksAndCommonPrefixes(const LargeVector<uint32_t>&,
                                                             const LargeVector<uint32_t>&, LargeVector<uint32_t>&,
                                                             uint16_t);
extern template LargeVector<uint32_t> ranksAndCommonPrefixes(const LargeVector<uint32_t>&,
                                                             const LargeVector<uint32_t>&, LargeVector<uint32_t>&,
                                                             uint32_t);

}  // namespace iterlex
