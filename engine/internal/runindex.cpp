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

// Turns positions in the type sequence into token indices.
void toTokenIndices(const Corpus& c, LargeVector<uint32_t>& sa) {
  std::vector<uint32_t> fileStarts;  // where each file begins in the type sequence
  for (uint32_t f = 0; f < c.fileCount; ++f) fileStarts.push_back(c.indexOf(c.files[f].firstToken) + f);
  for (uint32_t& position : sa) {
    if ((&position - sa.data()) % 0x100000 == 0) checkCancel();
    const auto next = std::upper_bound(fileStarts.begin(), fileStarts.end(), position);
    position -= static_cast<uint32_t>(next - fileStarts.begin()) - 1;
  }
}

}  // namespace

RunIndex::RunIndex(const Corpus& c, uint32_t longestWanted) {
  const uint32_t n = c.tokenCount;
  {
    const LargeVector<uint32_t> s = typeSequence(c);
    sa = suffixArray(s, c.typeCount + c.fileCount);
    checkpoint(0.6);
    rank.resize(s.size());
    for (uint32_t r = 0; r < s.size(); ++r) {
      if ((r & 0xFFFFF) == 0) checkCancel();
      rank[sa[r]] = r;
    }
    if (longestWanted > 0 && longestWanted < 255)
      lcp8 = commonPrefixes<uint8_t>(s, sa, rank, 255);
    else
      lcp32 = commonPrefixes<uint32_t>(s, sa, rank, UINT32_MAX);
  }
  checkpoint(0.8);
  // The files' closing symbols rank last: what remains are the tokens' runs.
  sa.resize(n);
  if (lcp8.empty()) lcp32.resize(n); else lcp8.resize(n);
  toTokenIndices(c, sa);
  // A token's place in the type sequence is its index plus the closing
  // symbols of the files before it, never less: the ranks move down in place.
  for (uint32_t f = 0, i = 0; f < c.fileCount; ++f)
    for (const uint32_t end = c.indexOf(c.files[f + 1].firstToken); i < end; ++i) rank[i] = rank[i + f];
  rank.resize(n);

  // For each run, the longest prefix it shares with a run that begins earlier:
  // the larger of what it shares with the nearest earlier-beginning runs
  // ranked before and after it (a stack over the ranks, Crochemore and Ilie).
  if (lcp8.empty()) {
    earlier32.resize(n);
    repeat32.resize(n);
  } else {
    earlier8.resize(n);
    repeat8.resize(n);
  }
  auto setEarlier = [&](uint32_t i, uint32_t length) {
    if (lcp8.empty()) earlier32[i] = length; else earlier8[i] = static_cast<uint8_t>(length);
  };
  for (uint32_t r = 0; r < n; ++r) {
    if ((r & 0xFFFFF) == 0) checkCancel();
    const uint32_t longest = std::max(commonPrefix(r), r + 1 < n ? commonPrefix(r + 1) : 0);
    if (lcp8.empty()) repeat32[sa[r]] = longest; else repeat8[sa[r]] = static_cast<uint8_t>(longest);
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
      setEarlier(sa[below], r < n ? std::max(belowShared, shared) : belowShared);
      shared = std::min(shared, belowShared);
    }
    if (r < n) stack.push_back({r, stack.empty() ? 0 : shared});
  }
}

void RunIndex::discoveryDone() {
  LargeVector<uint32_t>().swap(earlier32);
  LargeVector<uint8_t>().swap(earlier8);
  LargeVector<uint32_t>().swap(repeat32);
  LargeVector<uint8_t>().swap(repeat8);
  LargeVector<uint32_t>().swap(lcp32);
  LargeVector<uint8_t>().swap(lcp8);
}

}  // namespace iterlex
