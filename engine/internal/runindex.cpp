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
  LargeVector<uint32_t> s(size_t{c.tokenCount} + c.fileCount);
  uint32_t* next = s.data();
  for (uint32_t f = 0; f < c.fileCount; ++f) {
    for (const token* t = c.files[f].firstToken; t < c.files[f + 1].firstToken; ++t) {
      if ((c.indexOf(t) & 0xFFFFF) == 0) checkCancel();
      *next++ = t->wordType;
    }
    *next++ = c.typeCount + f;
  }
  return s;
}

// For each run (token i at rank r, i = sa[r]), the longest prefix it shares
// with any other run, the larger of its common prefixes with the runs ranked
// next to it, and the longest it shares with a run that begins earlier: the
// larger of what it shares with the nearest earlier-beginning runs ranked
// before and after it (a stack over the ranks, Crochemore and Ilie). The
// lengths are capped already: so are their maxima and minima.
template <class Length>
void longestShared(const uint32_t* sa, const Length* lcp, Length* repeat, Length* earlier, uint32_t n) {
  struct Entry {
    uint32_t start;  // of a run ranked below the current one
    Length shared;   // with the entry below it on the stack
  };
  std::vector<Entry> stack;
  for (uint32_t r = 0; r <= n; ++r) {
    if ((r & 0xFFFFF) == 0) checkCancel();
    Length shared = r < n ? lcp[r] : 0;  // with the run ranked just before
    const uint32_t start = r < n ? sa[r] : 0;
    if (r < n) repeat[start] = std::max(shared, r + 1 < n ? lcp[r + 1] : Length{0});
    while (!stack.empty() && (r == n || stack.back().start > start)) {
      const Entry below = stack.back();
      stack.pop_back();
      // start is the nearest earlier-beginning run after `below`.
      earlier[below.start] = r < n ? std::max(below.shared, shared) : below.shared;
      shared = std::min(shared, below.shared);
    }
    if (r < n) stack.push_back({start, stack.empty() ? Length{0} : shared});
  }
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
    constexpr uint32_t ahead = 16;  // the slots written come in no order the memory can guess
    const uint32_t places = static_cast<uint32_t>(rank.size());
    for (uint32_t f = 0, i = 0; f < c.fileCount; ++f) {
      for (const uint32_t end = c.indexOf(c.files[f + 1].firstToken); i < end; ++i) {
        if ((i & 0xFFFFF) == 0) checkCancel();
        if (i + f + ahead < places) __builtin_prefetch(sa.data() + rank[i + f + ahead], 1);
        const uint32_t r = rank[i + f];
        rank[i] = r;
        sa[r] = i;
      }
    }
  }
  rank.resize(n);

  earlier.resize(n);
  repeat.resize(n);
  if (lcp.bytesEach() == 1)
    longestShared(sa.data(), lcp.data<uint8_t>(), repeat.data<uint8_t>(), earlier.data<uint8_t>(), n);
  else if (lcp.bytesEach() == 2)
    longestShared(sa.data(), lcp.data<uint16_t>(), repeat.data<uint16_t>(), earlier.data<uint16_t>(), n);
  else longestShared(sa.data(), lcp.data<uint32_t>(), repeat.data<uint32_t>(), earlier.data<uint32_t>(), n);
}

void RunIndex::discoveryDone() {
  earlier.clear();
  repeat.clear();
  lcp.clear();
}

}  // namespace iterlex
