#include "engine/internal/runindex.h"

#include <algorithm>
#include <utility>

#include "engine/internal/monitor.h"
#include "engine/internal/suffixarray.h"

namespace iterlex {

namespace {

// The word types of all tokens, each file closed by a symbol of its own, so
// that no common prefix runs from one file into the next. These symbols are
// above every type, so their runs rank after all the tokens' runs.
LargeVector<uint32_t> typeSequence(const Corpus& c) {
  LargeVector<uint32_t> s;
  s.reserve(size_t{c.tokenCount} + c.fileCount);
  for (uint32_t f = 0; f < c.fileCount; ++f) {
    for (const token* t = c.files[f].firstToken; t < c.files[f + 1].firstToken; ++t) {
      if ((s.size() & 0xFFFFF) == 0) checkCancel();
      s.push_back(t->wordType);
    }
    s.push_back(c.typeCount + f);
  }
  return s;
}

}  // namespace

void CappedLengths::setCommonPrefixes(const LargeVector<uint32_t>& s, const LargeVector<uint32_t>& sa,
                                      LargeVector<uint32_t>& rank) {
  clear();
  if (width == 1) narrow = ranksAndCommonPrefixes<uint8_t>(s, sa, rank, 255);
  else if (width == 2) middle = ranksAndCommonPrefixes<uint16_t>(s, sa, rank, 65535);
  else wide = ranksAndCommonPrefixes<uint32_t>(s, sa, rank, UINT32_MAX);
}

RunIndex::RunIndex(const Corpus& c, uint32_t longestWanted)
    : lcp(longestWanted), earlier(longestWanted), repeat(longestWanted) {
  const uint32_t n = c.tokenCount;
  {
    const LargeVector<uint32_t> s = typeSequence(c);
    sa = suffixArray(s, c.typeCount + c.fileCount);
    checkpoint(0.6);
    lcp.setCommonPrefixes(s, sa, rank);
  }
  checkpoint(0.8);
  // The files' closing symbols rank last: what remains are the tokens' runs.
  sa.resize(n);
  lcp.resize(n);
  // A token's place in the type sequence is its index plus the closing
  // symbols of the files before it, never less: the ranks move down in place,
  // and each token's rank tells where its index goes (with one file, the
  // places are the indices already).
  if (c.fileCount > 1) {
    for (uint32_t f = 0, i = 0; f < c.fileCount; ++f) {
      for (const uint32_t end = c.indexOf(c.files[f + 1].firstToken); i < end; ++i) {
        if ((i & 0xFFFFF) == 0) checkCancel();
        const uint32_t r = rank[i + f];
        rank[i] = r;
        sa[r] = i;
      }
    }
  }
  rank.resize(n);

  // For each run, the longest prefix it shares with a run that begins earlier:
  // the larger of what it shares with the nearest earlier-beginning runs
  // ranked before and after it (a stack over the ranks, Crochemore and Ilie).
  earlier.resize(n);
  repeat.resize(n);
  for (uint32_t r = 0; r < n; ++r) {
    if ((r & 0xFFFFF) == 0) checkCancel();
    repeat.set(sa[r], std::max(commonPrefix(r), r + 1 < n ? commonPrefix(r + 1) : 0));
  }
  std::vector<std::pair<uint32_t, uint32_t>> stack;  // rank, prefix shared with the entry below
  for (uint32_t r = 0; r <= n; ++r) {
    if ((r & 0xFFFFF) == 0) checkCancel();
    uint32_t shared = r < n ? commonPrefix(r) : 0;  // with the run ranked just before
    const uint32_t start = r < n ? sa[r] : 0;
    while (!stack.empty() && (r == n || sa[stack.back().first] > start)) {
      const auto [below, belowShared] = stack.back();
      stack.pop_back();
      // start is the nearest earlier-beginning run after `below`.
      earlier.set(sa[below], r < n ? std::max(belowShared, shared) : belowShared);
      shared = std::min(shared, belowShared);
    }
    if (r < n) stack.push_back({r, stack.empty() ? 0 : shared});
  }
}

void RunIndex::discoveryDone() {
  earlier.clear();
  repeat.clear();
  lcp.clear();
}

}  // namespace iterlex
