#include "engine/internal/suffixarray.h"

#include <algorithm>

#include "engine/internal/monitor.h"

namespace iterlex {

namespace {

constexpr uint32_t empty = UINT32_MAX;

// Whether each suffix is S-type (smaller than the suffix after it) or L-type,
// and how often each symbol occurs.
class SuffixTypes {
 public:
  SuffixTypes(const uint32_t* s, uint32_t n, uint32_t alphabetSize) : small(n, 0), counts(alphabetSize, 0), n(n) {
    // The last suffix is L-type: the end of the text is smaller than any symbol.
    for (uint32_t i = n - 1; i-- > 0;) {
      if ((i & 0xFFFFF) == 0) checkCancel();
      small[i] = s[i] < s[i + 1] || (s[i] == s[i + 1] && small[i + 1]);
    }
    for (uint32_t i = 0; i < n; ++i) {
      if ((i & 0xFFFFF) == 0) checkCancel();
      ++counts[s[i]];
    }
  }
  bool isS(uint32_t i) const { return small[i]; }
  void prefetch(uint32_t i) const { __builtin_prefetch(small.data() + i); }
  // Leftmost S-type: an S-type suffix after an L-type one.
  bool isLms(uint32_t i) const { return i > 0 && i < n && small[i] && !small[i - 1]; }
  const std::vector<uint32_t>& symbolCounts() const { return counts; }

 private:
  LargeVector<uint8_t> small;
  std::vector<uint32_t> counts;
  uint32_t n;
};

// The first (or one past the last) slot of every symbol's bucket.
void bucketBounds(const SuffixTypes& types, std::vector<uint32_t>& bucket, bool ends) {
  const std::vector<uint32_t>& counts = types.symbolCounts();
  uint32_t sum = 0;
  for (size_t c = 0; c < counts.size(); ++c) {
    sum += counts[c];
    bucket[c] = ends ? sum : sum - counts[c];
  }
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

// Induces the order of the L-type and then the S-type suffixes from the LMS
// suffixes placed at the ends of their buckets.
void induce(const uint32_t* s, uint32_t n, const SuffixTypes& types, std::vector<uint32_t>& bucket, uint32_t* sa) {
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

// Whether the LMS substrings at a and b (up to and including the next LMS
// position) are equal.
bool sameLmsSubstring(const uint32_t* s, uint32_t n, const SuffixTypes& types, uint32_t a, uint32_t b) {
  for (uint32_t d = 0;; ++d) {
    if (a + d == n || b + d == n) return false;  // the end of the text is unique
    if (s[a + d] != s[b + d] || types.isS(a + d) != types.isS(b + d)) return false;
    if (d > 0 && (types.isLms(a + d) || types.isLms(b + d))) return true;
  }
}

void induceSort(const uint32_t* s, uint32_t n, uint32_t alphabetSize, uint32_t* sa);

// Sorts the LMS substrings, names them, and sorts the LMS suffixes by sorting
// the suffixes of the text of their names. Leaves the sorted LMS positions
// in sa[0 .. count).
uint32_t sortLmsSuffixes(const uint32_t* s, uint32_t n, const SuffixTypes& types, std::vector<uint32_t>& bucket,
                         uint32_t* sa) {
  std::fill(sa, sa + n, empty);
  bucketBounds(types, bucket, true);
  for (uint32_t i = 1; i < n; ++i) {
    if ((i & 0xFFFFF) == 0) checkCancel();
    if (types.isLms(i)) sa[--bucket[s[i]]] = i;
  }
  induce(s, n, types, bucket, sa);

  uint32_t count = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if ((i & 0xFFFFF) == 0) checkCancel();
    if (types.isLms(sa[i])) sa[count++] = sa[i];
  }
  // Names by position / 2 in the free part: LMS positions are at least two apart.
  std::fill(sa + count, sa + n, empty);
  uint32_t names = 0, previous = empty;
  for (uint32_t i = 0; i < count; ++i) {
    if ((i & 0xFFFFF) == 0) checkCancel();
    const uint32_t position = sa[i];
    if (previous == empty || !sameLmsSubstring(s, n, types, position, previous)) ++names;
    previous = position;
    sa[count + position / 2] = names - 1;
  }
  LargeVector<uint32_t> reduced;
  reduced.reserve(count);
  for (uint32_t i = count; i < n; ++i) {
    if ((i & 0xFFFFF) == 0) checkCancel();
    if (sa[i] != empty) reduced.push_back(sa[i]);
  }

  LargeVector<uint32_t> reducedSa(count);
  if (names < count) {
    induceSort(reduced.data(), count, names, reducedSa.data());
  } else {
    for (uint32_t i = 0; i < count; ++i) {
      if ((i & 0xFFFFF) == 0) checkCancel();
      reducedSa[reduced[i]] = i;
    }
  }
  // reduced[i] named the i-th LMS position in text order.
  uint32_t k = 0;
  for (uint32_t i = 1; i < n; ++i) {
    if ((i & 0xFFFFF) == 0) checkCancel();
    if (types.isLms(i)) reduced[k++] = i;
  }
  for (uint32_t i = 0; i < count; ++i) {
    if ((i & 0xFFFFF) == 0) checkCancel();
    sa[i] = reduced[reducedSa[i]];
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
  std::vector<uint32_t> bucket(alphabetSize);
  const uint32_t count = sortLmsSuffixes(s, n, types, bucket, sa);
  LargeVector<uint32_t> sorted(sa, sa + count);
  std::fill(sa, sa + n, empty);
  bucketBounds(types, bucket, true);
  for (uint32_t i = count; i-- > 0;) {
    if ((i & 0xFFFFF) == 0) checkCancel();
    sa[--bucket[s[sorted[i]]]] = sorted[i];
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

template LargeVector<uint8_t> commonPrefixes(const LargeVector<uint32_t>&, const LargeVector<uint32_t>&,
                                             const LargeVector<uint32_t>&, uint8_t);
template LargeVector<uint16_t> commonPrefixes(const LargeVector<uint32_t>&, const LargeVector<uint32_t>&,
                                              const LargeVector<uint32_t>&, uint16_t);
template LargeVector<uint32_t> commonPrefixes(const LargeVector<uint32_t>&, const LargeVector<uint32_t>&,
                                              const LargeVector<uint32_t>&, uint32_t);

}  // namespace iterlex
