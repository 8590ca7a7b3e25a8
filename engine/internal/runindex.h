// An index of the runs of word types in the corpus, built once per run for
// phrase discovery, counting and claims, so that none of them walks the
// positions of a type for runs that cannot repeat. See doc/discovery.md.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/corpus.h"

namespace iterlex {

// Lengths of runs of tokens by position, each kept in the fewest bytes that
// tell apart the lengths wanted: one byte when no length above 254 matters,
// two below 65,535, four otherwise. A longer length reads as the cap, which
// is above every length wanted.
class CappedLengths {
 public:
  // For lengths up to longestWanted (0: any length).
  explicit CappedLengths(uint32_t longestWanted = 0)
      : width(longestWanted > 0 && longestWanted < 255 ? 1 : longestWanted > 0 && longestWanted < 65535 ? 2 : 4) {}
  uint32_t cap() const { return width == 1 ? 255 : width == 2 ? 65535 : UINT32_MAX; }
  uint32_t operator[](size_t i) const { return width == 1 ? narrow[i] : width == 2 ? middle[i] : wide[i]; }
  void set(size_t i, uint32_t length) {
    const uint32_t capped = std::min(length, cap());
    if (width == 1) narrow[i] = static_cast<uint8_t>(capped);
    else if (width == 2) middle[i] = static_cast<uint16_t>(capped);
    else wide[i] = capped;
  }
  // Asks the memory for the length at i.
  [[gnu::always_inline]] void prefetch(size_t i) const {
    if (width == 1) __builtin_prefetch(narrow.data() + i);
    else if (width == 2) __builtin_prefetch(middle.data() + i);
    else __builtin_prefetch(wide.data() + i);
  }
  void resize(size_t n) {
    if (width == 1) narrow.resize(n);
    else if (width == 2) middle.resize(n);
    else wide.resize(n);
  }
  void clear() {
    LargeVector<uint8_t>().swap(narrow);
    LargeVector<uint16_t>().swap(middle);
    LargeVector<uint32_t>().swap(wide);
  }
  // How many bytes each length takes: 1, 2 or 4.
  uint8_t bytesEach() const { return width; }
  // The lengths as an array of that width (Length of as many bytes).
  template <class Length>
  Length* data() {
    if constexpr (sizeof(Length) == 1) return narrow.data();
    else if constexpr (sizeof(Length) == 2) return middle.data();
    else return wide.data();
  }
  // The common prefixes of the suffixes of s next in rank order, as
  // commonPrefixes gives them, and the inverse of sa into rank.
  void setCommonPrefixes(const LargeVector<uint32_t>& s, const LargeVector<uint32_t>& sa,
                         LargeVector<uint32_t>& rank);

 private:
  uint8_t width;
  LargeVector<uint8_t> narrow;
  LargeVector<uint16_t> middle;
  LargeVector<uint32_t> wide;
};

class RunIndex {
 public:
  // Indexes the corpus as it is now; the index must not outlive the corpus's
  // tokens. Common prefixes longer than longestWanted tokens are not told
  // apart (pass the most words a phrase may have, or 0 for no limit).
  RunIndex(const Corpus& c, uint32_t longestWanted);
  // An index of nothing, for a corpus in which no word occurs twice.
  RunIndex() = default;

  uint32_t size() const { return static_cast<uint32_t>(sa.size()); }
  // The token whose run of types ranks r-th among all tokens' runs (each run
  // taken to the end of its file).
  uint32_t tokenAt(uint32_t r) const { return sa[r]; }
  uint32_t rankOf(uint32_t i) const { return rank[i]; }
  // Asks the memory for tokenAt(r) ahead of its use; r may be any value.
  [[gnu::always_inline]] void prefetchToken(uint32_t r) const {
    if (r < sa.size()) __builtin_prefetch(sa.data() + r);
  }
  // Asks the memory for what a RunInterval from token i's rank reads first;
  // i may be any value.
  [[gnu::always_inline]] void prefetchRunAt(uint32_t i) const {
    if (i >= rank.size()) return;
    const uint32_t r = rank[i];
    __builtin_prefetch(sa.data() + r);
    lcp.prefetch(r);
  }
  // Asks the memory for rankOf(i) ahead of its use; i may be any value.
  [[gnu::always_inline]] void prefetchRank(uint32_t i) const {
    if (i < rank.size()) __builtin_prefetch(rank.data() + i);
  }
  // Tokens the runs from tokenAt(r - 1) and tokenAt(r) have in common (0 for r = 0).
  uint32_t commonPrefix(uint32_t r) const { return lcp[r]; }

  // Tokens in the longest run from token i whose word types also occur at
  // another start, with that other occurrence inside one file.
  uint32_t longestRepeat(uint32_t i) const { return repeat[i]; }

  // Tokens in the longest run from token i whose word types also occur at
  // an earlier start (inside one file).
  uint32_t longestEarlier(uint32_t i) const { return earlier[i]; }

  // Drops what only discovery needs: the common prefixes and longestRepeat,
  // longestEarlier and RunInterval with them.
  void discoveryDone();

 private:
  LargeVector<uint32_t> sa, rank;
  CappedLengths lcp, earlier;
  // longestRepeat by token, kept in text order for discovery, which asks in
  // that order: the larger common prefix with the neighbours in rank order.
  CappedLengths repeat;
};

// The ranks lo .. hi (inclusive) of all runs that begin with the same length
// tokens as the run at rank r, grown step by step as the length shrinks.
class RunInterval {
 public:
  RunInterval(const RunIndex& index, uint32_t r)
      : index(&index), lo(r), hi(r), earliest(index.tokenAt(r)), latest(index.tokenAt(r)) {}
  // Grows the interval to the runs that share length tokens; length must not
  // grow from one call to the next.
  void shrinkTo(uint32_t length) {
    while (lo > 0 && index->commonPrefix(lo) >= length) take(--lo);
    while (hi + 1 < index->size() && index->commonPrefix(hi + 1) >= length) take(++hi);
  }
  // The interval stays as it is while the length stays above this.
  uint32_t growsAt() const {
    const uint32_t below = lo > 0 ? index->commonPrefix(lo) : 0;
    const uint32_t above = hi + 1 < index->size() ? index->commonPrefix(hi + 1) : 0;
    return std::max(below, above);
  }
  uint32_t first() const { return lo; }
  uint32_t last() const { return hi; }
  uint32_t count() const { return hi - lo + 1; }
  // The first and the last token at which one of the runs begins.
  uint32_t earliestStart() const { return earliest; }
  uint32_t latestStart() const { return latest; }

 private:
  void take(uint32_t r) {
    const uint32_t start = index->tokenAt(r);
    earliest = std::min(earliest, start);
    latest = std::max(latest, start);
  }

  const RunIndex* index;
  uint32_t lo, hi;
  uint32_t earliest, latest;
};

}  // namespace iterlex
