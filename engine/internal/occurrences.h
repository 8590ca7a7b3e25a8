// The occurrences of one phrase, walked in the order in which the positions
// of its anchor type list their anchor tokens: first those whose anchor token
// begins with a capital, then the others, each in corpus order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/corpus.h"
#include "engine/internal/runindex.h"

namespace iterlex {

// Where a phrase's occurrences are: the ranks of the run index whose runs
// begin with its types, and its anchor.
struct PhraseOccurrences {
  uint32_t firstRank = 0, lastRank = 0;
  uint32_t latestStart = 0;  // the last token an occurrence begins at
  uint32_t length = 0;
  uint32_t anchor = 0;       // index within the phrase of its anchor token
  uint32_t anchorType = 0;

  uint32_t count() const { return lastRank - firstRank + 1; }
};

class OccurrenceWalk {
 public:
  OccurrenceWalk(const Corpus& c, const RunIndex& index) : c(c), index(index) {}

  // Calls visit(start, run) for every occurrence that begins in from .. to - 1,
  // in the order of the anchor type's positions; run is 0 for those whose
  // anchor token begins with a capital (they come first) and 1 for the others.
  // visit returns the first start worth visiting next in the same run (more
  // than start), so that a walk can pass over occurrences it knows to be
  // blocked. Some occurrences before their visit, prefetch(start) is called
  // with their start, for what visit will read there.
  template <class Visit, class Prefetch>
  void forEach(const PhraseOccurrences& o, uint32_t from, uint32_t to, Visit visit, Prefetch prefetch);

  // Whether the token is one of those listed first in its type's positions:
  // those that begin with a capital.
  bool capitalized(uint32_t token) const { return c.capitals[token / 64] >> (token % 64) & 1; }

 private:
  // The first of the sorted values from .. end that is not below value,
  // looked for in steps that double from the start: a walk told to jump
  // ahead mostly jumps over a few positions.
  static const uint32_t* firstNotBelow(const uint32_t* from, const uint32_t* end, uint32_t value) {
    std::ptrdiff_t step = 1;
    const uint32_t* low = from;
    while (end - low > step && low[step - 1] < value) {
      low += step;
      step *= 2;
    }
    return std::lower_bound(low, low + std::min(step, end - low), value);
  }
  // How many positions ahead of the walk their ranks are asked for.
  static constexpr std::ptrdiff_t lookAhead = 16;

  const Corpus& c;
  const RunIndex& index;
  std::vector<uint64_t> scratch;
};

template <class Visit, class Prefetch>
void OccurrenceWalk::forEach(const PhraseOccurrences& o, uint32_t from, uint32_t to, Visit visit,
                             Prefetch prefetch) {
  const type& anchorType = c.types[o.anchorType];
  const bool mixed = anchorType.capitalized > 0 && anchorType.capitalized < anchorType.frequency;
  // Few occurrences, or few among the anchor type's tokens: gather them and
  // sort them by run and start. Else walk the anchor type's positions, where
  // a walk that is told to jump ahead skips what it need not see.
  constexpr uint32_t few = 64;
  if (o.count() <= few || anchorType.frequency / 4 > o.count()) {
    scratch.clear();
    for (uint32_t r = o.firstRank; r <= o.lastRank; ++r) {
      const uint32_t start = index.tokenAt(r);
      if (start < from || start >= to) continue;
      const uint64_t run = mixed && !capitalized(start + o.anchor);
      scratch.push_back(run << 32 | start);
    }
    std::sort(scratch.begin(), scratch.end());
    uint64_t wanted = 0;
    for (size_t i = 0; i < scratch.size(); ++i) {
      if (i + 4 < scratch.size()) prefetch(static_cast<uint32_t>(scratch[i + 4]));
      const uint64_t entry = scratch[i];
      if (entry < wanted) continue;
      const uint32_t run = static_cast<uint32_t>(entry >> 32), start = static_cast<uint32_t>(entry);
      wanted = uint64_t{run} << 32 | visit(start, static_cast<int>(run));
    }
    return;
  }
  const uint32_t* positions = c.positionsOf(anchorType);
  const uint32_t bounds[3] = {0, anchorType.capitalized, anchorType.frequency};
  const uint32_t last = std::min(to, o.latestStart + 1);
  for (int run = 0; run < 2; ++run) {
    const uint32_t* begin = positions + bounds[run];
    const uint32_t* end = positions + bounds[run + 1];
    const uint32_t* at = std::lower_bound(begin, end, from + o.anchor);
    while (at < end) {
      // The ranks of the positions ahead lie anywhere: ask for them early.
      if (end - at > lookAhead) index.prefetchRank(at[lookAhead] - o.anchor);
      if (end - at > lookAhead / 2) {
        // By now the rank of a position half as far ahead is at hand.
        const uint32_t ahead = at[lookAhead / 2] - o.anchor, rank = index.rankOf(ahead);
        if (rank >= o.firstRank && rank <= o.lastRank) prefetch(ahead);
      }
      const uint32_t start = *at - o.anchor;
      if (start >= last) break;
      const uint32_t rank = index.rankOf(start);
      if (rank < o.firstRank || rank > o.lastRank) {
        ++at;
        continue;
      }
      const uint32_t next = visit(start, run);
      at = next > start + 1 ? firstNotBelow(at + 1, end, next + o.anchor) : at + 1;
    }
  }
}

}  // namespace iterlex
