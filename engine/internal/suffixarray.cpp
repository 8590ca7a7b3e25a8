#include "engine/internal/suffixarray.h"

#include <algorithm>

#include "engine/internal/monitor.h"

namespace iterlex {

namespace {

constexpr uint32_t empty = UINT32_MAX;

// Whether each suffix is S-type (smaller than the suffix after it) or L-type,
// one bit a position, and where each symbol's bucket begins. The bits of a
// long text fit in a cache where a byte a position would not.
class SuffixTypes {
 public:
  SuffixTypes(const uint32_t* s, uint32_t n, uint32_t alphabetSize)
      : words(n / 64 + 1, 0), starts(mappedArray<uint32_t>(size_t{alphabetSize} + 1, 0)) {
    // The last suffix is L-type: the end of the text is smaller than any symbol.
    uint64_t small = 0, word = 0;
    for (uint32_t i = n - 1; i-- > 0;) {
      if ((i & 0xFFFFF) == 0) checkCancel();
      small = (s[i] < s[i + 1]) | ((s[i] == s[i + 1]) & small);
      word |= small << (i % 64);
      if (i % 64 == 0) {
        words[i / 64] = word;
        word = 0;
      }
    }
    for (uint32_t i = 0; i < n; ++i) {
      if ((i & 0xFFFFF) == 0) checkCancel();
      ++starts[s[i] + 1];
    }
    for (size_t c = 1; c < starts.size(); ++c) starts[c] += starts[c - 1];
  }
  bool isS(uint32_t i) const { return (words[i / 64] >> (i % 64)) & 1; }
  void prefetch(uint32_t i) const { __builtin_prefetch(words.data() + i / 64); }
  // Leftmost S-type: an S-type suffix after an L-type one.
  bool isLms(uint32_t i) const { return i > 0 && isS(i) && !isS(i - 1); }
  // The first slot of symbol c's bucket, and one past the last at c + 1.
  const MappedVector<uint32_t>& bucketStarts() const { return starts; }

  // Calls visit(i) for every LMS position i in ascending (or descending) order.
  template <class Visit>
  void forEachLms(Visit visit) const {
    for (uint32_t w = 0; w < words.size(); ++w) {
      if ((w & 0x3FFF) == 0) checkCancel();
      for (uint64_t bits = lmsBits(w); bits != 0; bits &= bits - 1) visit(w * 64 + __builtin_ctzll(bits));
    }
  }
  template <class Visit>
  void forEachLmsDescending(Visit visit) const {
    for (uint32_t w = static_cast<uint32_t>(words.size()); w-- > 0;) {
      if ((w & 0x3FFF) == 0) checkCancel();
      for (uint64_t bits = lmsBits(w); bits != 0;) {
        const uint32_t b = 63 - __builtin_clzll(bits);
        visit(w * 64 + b);
        bits &= ~(uint64_t{1} << b);
      }
    }
  }

 private:
  // The LMS positions among those of word w: S-type after L-type (position 0
  // has no suffix before it and is never LMS).
  uint64_t lmsBits(uint32_t w) const {
    const uint64_t before = (words[w] << 1) | (w > 0 ? words[w - 1] >> 63 : 1);
    return words[w] & ~before;
  }

  LargeVector<uint64_t> words;
  MappedVector<uint32_t> starts;
};

// The first (or one past the last) slot of every symbol's bucket.
void bucketBounds(const SuffixTypes& types, MappedVector<uint32_t>& bucket, bool ends) {
  const MappedVector<uint32_t>& starts = types.bucketStarts();
  std::copy(starts.begin() + ends, starts.end() - !ends, bucket.begin());
}

// The places in the text that the scans below look at come in no order the
// memory can guess; each scan asks for them this many slots ahead. Slots
// ahead may still change before their turn: then the request was only wasted.
constexpr uint32_t lookAhead = 32;

void prefetchBefore(const uint32_t* s, const SuffixTypes& types, uint32_t j) {
  if (j != empty && j > 0) {
    __builtin_prefetch(s + j - 1);
    types.prefetch(j - 1);
  }
}

// The top bit of a slot, while the suffixes are induced: set when the suffix
// before the slot's suffix is S-type. Set on a suffix as it is placed, from
// the symbols before it, next to the one its place is read from, it spares
// the scans a look at the types. Texts of 2^31 symbols or more, whose
// positions need that bit, look at the types instead.
constexpr uint32_t beforeS = 0x80000000;

// Induces the order of the L-type and then the S-type suffixes from the LMS
// suffixes placed at the ends of their buckets.
void induceByTypes(const uint32_t* s, uint32_t n, const SuffixTypes& types, MappedVector<uint32_t>& bucket,
                   uint32_t* sa) {
  bucketBounds(types, bucket, false);
  sa[bucket[s[n - 1]]++] = n - 1;  // induced by the end of the text, the smallest suffix
  for (uint32_t i = 0; i < n; ++i) {
    if ((i & 0xFFFFF) == 0) checkCancel();
    if (i + lookAhead < n) prefetchBefore(s, types, sa[i + lookAhead]);
    const uint32_t j = sa[i];
    if (j != empty && j > 0 && !types.isS(j - 1)) sa[bucket[s[j - 1]]++] = j - 1;
  }
  bucketBounds(types, bucket, true);
  for (uint32_t i = n; i-- > 0;) {
    if ((i & 0xFFFFF) == 0) checkCancel();
    if (i >= lookAhead) prefetchBefore(s, types, sa[i - lookAhead]);
    const uint32_t j = sa[i];
    if (j != empty && j > 0 && types.isS(j - 1)) sa[--bucket[s[j - 1]]] = j - 1;
  }
}

void prefetchTwoBefore(const uint32_t* s, uint32_t v) {
  const uint32_t j = v & ~beforeS;
  if (j > 1) __builtin_prefetch(s + j - 2);
}

// The same with the bit above: the LMS suffixes, whose suffix before is
// L-type, placed without it. The scan of the S-type suffixes, which reads
// every slot, clears it again.
void induce(const uint32_t* s, uint32_t n, const SuffixTypes& types, MappedVector<uint32_t>& bucket, uint32_t* sa) {
  if (n > beforeS - 1) return induceByTypes(s, n, types, bucket, sa);
  bucketBounds(types, bucket, false);
  // Induced by the end of the text, the smallest suffix.
  sa[bucket[s[n - 1]]++] = (n - 1) | (n > 1 && s[n - 2] < s[n - 1] ? beforeS : 0);
  // An L-type suffix j comes after an S-type one when s[j - 1] < s[j]; an
  // empty slot has the bit set and induces nothing here.
  for (uint32_t i = 0; i < n; ++i) {
    if ((i & 0xFFFFF) == 0) checkCancel();
    if (i + lookAhead < n) prefetchTwoBefore(s, sa[i + lookAhead]);
    const uint32_t v = sa[i];
    if ((v & beforeS) == 0 && v > 0) {
      const uint32_t j = v - 1, c = s[j];
      sa[bucket[c]++] = j | (j > 0 && s[j - 1] < c ? beforeS : 0);
    }
  }
  // An S-type suffix j comes after an S-type one when s[j - 1] <= s[j].
  bucketBounds(types, bucket, true);
  for (uint32_t i = n; i-- > 0;) {
    if ((i & 0xFFFFF) == 0) checkCancel();
    if (i >= lookAhead) prefetchTwoBefore(s, sa[i - lookAhead]);
    const uint32_t v = sa[i];
    if (v == empty) continue;
    sa[i] = v & ~beforeS;
    if (v & beforeS) {
      const uint32_t j = (v & ~beforeS) - 1, c = s[j];
      sa[--bucket[c]] = j | (j > 0 && s[j - 1] <= c ? beforeS : 0);
    }
  }
}

void induceSort(const uint32_t* s, uint32_t n, uint32_t alphabetSize, uint32_t* sa);

// Sorts the LMS substrings, names them, and sorts the LMS suffixes by sorting
// the suffixes of the text of their names. Leaves the sorted LMS positions
// in sa[0 .. count) and returns count.
uint32_t sortLmsSuffixes(const uint32_t* s, uint32_t n, const SuffixTypes& types, MappedVector<uint32_t>& bucket,
                         uint32_t* sa) {
  fillChecked(sa, sa + n, empty);
  bucketBounds(types, bucket, true);
  types.forEachLms([&](uint32_t i) { sa[--bucket[s[i]]] = i; });
  induce(s, n, types, bucket, sa);

  uint32_t count = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if ((i & 0xFFFFF) == 0) checkCancel();
    // Every suffix has its slot by now: no slot is empty.
    if (i + lookAhead < n) types.prefetch(sa[i + lookAhead]);
    const uint32_t position = sa[i];
    sa[count] = position;
    count += types.isLms(position);
  }
  // LMS positions are at least two apart and at most half the text: slot
  // count + position / 2 is free for each. It first holds the length of the
  // LMS substring from the position to the next LMS position (inclusive),
  // or 0 for the last one, which runs to the end of the text and is unique.
  // Substrings of one length with the same symbols have the same types too.
  uint32_t* free = sa + count;
  uint32_t previous = empty;
  types.forEachLms([&](uint32_t i) {
    if (previous != empty) free[previous / 2] = i - previous + 1;
    previous = i;
  });
  if (previous != empty) free[previous / 2] = 0;
  uint32_t names = 0, previousLength = 0;
  previous = empty;
  for (uint32_t i = 0; i < count; ++i) {
    if ((i & 0xFFFFF) == 0) checkCancel();
    if (i + lookAhead < count) {
      __builtin_prefetch(s + sa[i + lookAhead]);
      __builtin_prefetch(free + sa[i + lookAhead] / 2, 1);
    }
    const uint32_t position = sa[i], length = free[position / 2];
    bool same = length != 0 && length == previousLength;
    for (uint32_t d = 0; same && d < length; ++d) same = s[position + d] == s[previous + d];
    names += !same;
    previous = position;
    previousLength = length;
    free[position / 2] = names - 1;
  }
  // The names in text order at the end of sa, gathered from the last: no
  // name is overwritten before it moves.
  uint32_t* reduced = sa + n - count;
  uint32_t k = count;
  types.forEachLmsDescending([&](uint32_t i) { reduced[--k] = free[i / 2]; });

  if (names < count) {
    induceSort(reduced, count, names, sa);
  } else {
    for (uint32_t i = 0; i < count; ++i) {
      if ((i & 0xFFFFF) == 0) checkCancel();
      sa[reduced[i]] = i;
    }
  }
  // reduced[i] becomes the i-th LMS position in text order.
  k = 0;
  types.forEachLms([&](uint32_t i) { reduced[k++] = i; });
  for (uint32_t i = 0; i < count; ++i) {
    if ((i & 0xFFFFF) == 0) checkCancel();
    sa[i] = reduced[sa[i]];
  }
  return count;
}

void induceSort(const uint32_t* s, uint32_t n, uint32_t alphabetSize, uint32_t* sa) {
  if (n == 0) return;
  if (n == 1) {
    sa[0] = 0;
    return;
  }
  const SuffixTypes types(s, n, alphabetSize);
  MappedVector<uint32_t> bucket = mappedArray<uint32_t>(alphabetSize);
  const uint32_t count = sortLmsSuffixes(s, n, types, bucket, sa);
  // The sorted LMS suffixes move to the ends of their buckets, from the last:
  // each lands at or after its slot in sa[0 .. count).
  fillChecked(sa + count, sa + n, empty);
  bucketBounds(types, bucket, true);
  for (uint32_t i = count; i-- > 0;) {
    if ((i & 0xFFFFF) == 0) checkCancel();
    const uint32_t position = sa[i];
    sa[i] = empty;
    sa[--bucket[s[position]]] = position;
  }
  induce(s, n, types, bucket, sa);
}

}  // namespace

LargeVector<uint32_t> suffixArray(const LargeVector<uint32_t>& s, uint32_t alphabetSize) {
  LargeVector<uint32_t> sa(s.size());
  induceSort(s.data(), static_cast<uint32_t>(s.size()), alphabetSize, sa.data());
  return sa;
}

template <class Length>
LargeVector<Length> commonPrefixes(const LargeVector<uint32_t>& s, const LargeVector<uint32_t>& sa,
                                   const LargeVector<uint32_t>& rank, Length cap) {
  const uint32_t n = static_cast<uint32_t>(s.size());
  LargeVector<Length> lcp(n);
  // In text order the common prefix shrinks by at most one from one suffix to
  // the next, so the comparisons over the whole text add up to at most 2n.
  uint32_t h = 0;
  constexpr uint32_t ahead = 16;
  for (uint32_t i = 0; i < n; ++i) {
    if ((i & 0xFFFFF) == 0) checkCancel();
    // The suffix ranked before a later one, its entry and its text, asked
    // for ahead of their turn (the common prefix then is near this one).
    if (i + ahead < n) {
      const uint32_t later = rank[i + ahead];
      if (later > 0) __builtin_prefetch(sa.data() + later - 1);
      __builtin_prefetch(lcp.data() + later, 1);
    }
    if (i + ahead / 2 < n) {
      const uint32_t later = rank[i + ahead / 2];
      if (later > 0) __builtin_prefetch(s.data() + std::min(sa[later - 1] + h, n - 1));
    }
    const uint32_t r = rank[i];
    if (r == 0) {
      h = 0;
      lcp[0] = 0;
      continue;
    }
    const uint32_t j = sa[r - 1];
    while (i + h < n && j + h < n && s[i + h] == s[j + h]) ++h;
    lcp[r] = static_cast<Length>(std::min<uint32_t>(h, cap));
    if (h > 0) --h;
  }
  return lcp;
}

template <class Length>
LargeVector<Length> ranksAndCommonPrefixes(const LargeVector<uint32_t>& s, const LargeVector<uint32_t>& sa,
                                           LargeVector<uint32_t>& rank, Length cap) {
  const uint32_t n = static_cast<uint32_t>(s.size());
  rank.resize(n);
  if (n == 0) return {};
  uint32_t* const inText = rank.data();
  prefaultChecked(inText, size_t{n} * sizeof(uint32_t));
  // First the suffix ranked just before each one (none for the first).
  constexpr uint32_t none = UINT32_MAX;
  constexpr uint32_t ahead = 16;
  inText[sa[0]] = none;
  for (uint32_t r = 1; r < n; ++r) {
    if ((r & 0xFFFFF) == 0) checkCancel();
    if (r + ahead < n) __builtin_prefetch(inText + sa[r + ahead], 1);
    inText[sa[r]] = sa[r - 1];
  }
  // Then, in its place, the prefix each suffix shares with that one: over
  // the whole text the comparisons add up to at most 2n.
  uint32_t h = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if ((i & 0xFFFFF) == 0) checkCancel();
    if (i + ahead < n) __builtin_prefetch(s.data() + std::min(inText[i + ahead] + h, n - 1));
    const uint32_t j = inText[i];
    if (j == none) {
      h = 0;
      inText[i] = 0;
      continue;
    }
    while (i + h < n && j + h < n && s[i + h] == s[j + h]) ++h;
    inText[i] = h;
    if (h > 0) --h;
  }
  // In rank order, each read once and replaced by its rank.
  LargeVector<Length> lcp(n);
  for (uint32_t r = 0; r < n; ++r) {
    if ((r & 0xFFFFF) == 0) checkCancel();
    if (r + ahead < n) __builtin_prefetch(inText + sa[r + ahead], 1);
    const uint32_t i = sa[r];
    lcp[r] = static_cast<Length>(std::min<uint32_t>(inText[i], cap));
    inText[i] = r;
  }
  return lcp;
}

template LargeVector<uint8_t> commonPrefixes(const LargeVector<uint32_t>&, const LargeVector<uint32_t>&,
                                             const LargeVector<uint32_t>&, uint8_t);
template LargeVector<uint16_t> commonPrefixes(const LargeVector<uint32_t>&, const LargeVector<uint32_t>&,
                                              const LargeVector<uint32_t>&, uint16_t);
template LargeVector<uint32_t> commonPrefixes(const LargeVector<uint32_t>&, const LargeVector<uint32_t>&,
                                              const LargeVector<uint32_t>&, uint32_t);

template LargeVector<uint8_t> ranksAndCommonPrefixes(const LargeVector<uint32_t>&, const LargeVector<uint32_t>&,
                                                     LargeVector<uint32_t>&, uint8_t);
template LargeVector<uint16_t> ranksAndCommonPrefixes(const LargeVector<uint32_t>&, const LargeVector<uint32_t>&,
                                                      LargeVector<uint32_t>&, uint16_t);
template LargeVector<uint32_t> ranksAndCommonPrefixes(const LargeVector<uint32_t>&, const LargeVector<uint32_t>&,
                                                      LargeVector<uint32_t>&, uint32_t);

}  // namespace iterlex
