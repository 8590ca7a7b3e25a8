#include "engine/selection.h"

#include <algorithm>
#include <queue>

#include "engine/collection.h"
#include "engine/internal/claimset.h"
#include "engine/internal/monitor.h"
#include "engine/internal/monotonequeue.h"
#include "engine/internal/occurrences.h"
#include "engine/internal/runindex.h"
#include "engine/settings.h"

namespace iterlex {

namespace {

// A group with at most this many occurrences is looked at occurrence by
// occurrence before its phrases walk them in order.
constexpr uint32_t fewOccurrences = 64;

// The files a phrase must occur in to keep claims in the Version comparison
// task: those up to the last file with tokens (the walk over the files ends
// at the first whose first token is the end of the corpus).
uint32_t filesToVisit(const Corpus& c) {
  uint32_t f = 0;
  while (c.files[f].firstToken != c.tokensEnd) ++f;
  return f;
}

uint32_t fileStart(const Corpus& c, uint32_t f) { return c.indexOf(c.files[f].firstToken); }

// Whether every file that ends before the corpus does ends its last sentence
// with a sentence delimiter, so that no sentence runs from one file into the
// next.
bool sentencesWithinFiles(const Corpus& c) {
  for (uint32_t f = 1; f < c.fileCount; ++f) {
    const uint32_t start = fileStart(c, f);
    if (start > 0 && start < c.tokenCount && !isSentenceDelimiter(c.tokens[start - 1])) return false;
  }
  return true;
}

// The file that holds token i.
uint32_t fileOf(const Corpus& c, uint32_t i) {
  uint32_t lo = 0, hi = c.fileCount;  // the answer is the last file whose start is at or before i
  while (hi - lo > 1) {
    const uint32_t mid = (lo + hi) / 2;
    if (fileStart(c, mid) <= i) lo = mid; else hi = mid;
  }
  while (lo + 1 < c.fileCount && fileStart(c, lo + 1) <= i) ++lo;
  return lo;
}

// Claims occurrences of one phrase after another on the tokens left free.
class Claimer {
 public:
  Claimer(const Corpus& c, const RunIndex& index, const Sentences& sentences, const OccurrenceTest& test)
      : c(c),
        index(index),
        sentences(sentences),
        test(test),
        walk(c, index),
        claims(c.tokenCount),
        claimedInFile(c.fileCount, 0) {}

  // Appends to taken the occurrences that begin in from .. to - 1 and that
  // the phrase could claim now, in the order it would claim them: each passes
  // the occurrence test (with its sentence cut off at from and to when
  // withinStretch is set), and its tokens are neither claimed nor in an
  // occurrence taken before it.
  void findFree(const PhraseOccurrences& o, uint32_t from, uint32_t to, bool withinStretch,
                std::vector<uint32_t>& taken);
  // Claims the taken occurrences for good.
  void commit(const std::vector<uint32_t>& taken, uint32_t length);
  bool claimed(uint32_t token) const { return claims.claimed(token); }
  [[gnu::always_inline]] void prefetch(uint32_t token) const { claims.prefetch(token); }
  uint32_t firstClaimed(uint32_t from, uint32_t to) const { return claims.firstClaimed(from, to); }
  uint32_t claimedIn(uint32_t file) const { return claimedInFile[file]; }
  uint32_t freeCount() const { return claims.freeCount(); }
  // Calls visit(start) for every free token from from on that begins an
  // occurrence of the ranks first .. last, in corpus order, while visit
  // returns true.
  template <class Visit>
  void forEachFreeStart(uint32_t first, uint32_t last, uint32_t from, uint32_t to, Visit visit) const {
    for (uint32_t t = claims.firstFree(from); t < to; t = claims.firstFree(t + 1)) {
      const uint32_t rank = index.rankOf(t);
      if (rank >= first && rank <= last && !visit(t)) return;
    }
  }

 private:
  const Corpus& c;
  const RunIndex& index;
  const Sentences& sentences;
  const OccurrenceTest& test;
  OccurrenceWalk walk;
  ClaimSet claims;
  std::vector<uint32_t> claimedInFile;
  std::vector<uint64_t> scratch;
};

void Claimer::findFree(const PhraseOccurrences& o, uint32_t from, uint32_t to, bool withinStretch,
                       std::vector<uint32_t>& taken) {
  spendWork(1 + std::min(o.count(), claims.freeCount()));
  const size_t begin = taken.size();
  size_t firstRunEnd = begin;
  int currentRun = -1;
  uint32_t takenEnd = 0;  // past the last occurrence taken in this run
  const uint32_t length = o.length;
  const uint64_t tolerance = test.tolerance(length);
  auto visit = [&](uint32_t start, int run) -> uint32_t {
    if (run != currentRun) {
      if (currentRun == 0) firstRunEnd = taken.size();
      currentRun = run;
      takenEnd = 0;
    }
    if (start < takenEnd) return takenEnd;
    const uint32_t blocked = claims.firstClaimed(start, start + length);
    if (blocked < start + length) return claims.firstFree(blocked);
    if (!test.acceptsEverything()) {
      const uint32_t sentence =
          withinStretch ? sentences.lengthAround(start, from, to) : sentences.lengthAround(start);
      if (!OccurrenceTest::accepts(sentence, length, tolerance)) return start + 1;
    }
    if (run == 1) {
      // The first run's occurrences lie anywhere; look for one that overlaps.
      const auto first = taken.begin() + static_cast<std::ptrdiff_t>(begin);
      const auto end = taken.begin() + static_cast<std::ptrdiff_t>(firstRunEnd);
      const auto near = std::lower_bound(first, end, start >= length ? start - length + 1 : 0);
      if (near != end && *near < start + length) return start + 1;
    }
    taken.push_back(start);
    takenEnd = start + length;
    return takenEnd;
  };
  if (claims.freeCount() >= o.count()) {
    walk.forEach(o, from, to, visit, [&](uint32_t start) { claims.prefetch(start); });
    return;
  }
  // Fewer free tokens than occurrences: only those that begin at a free token
  // can be taken, and visiting no other changes what is taken.
  const type& anchorType = c.types[o.anchorType];
  const bool mixed = anchorType.capitalized > 0 && anchorType.capitalized < anchorType.frequency;
  scratch.clear();
  forEachFreeStart(o.firstRank, o.lastRank, from, to, [&](uint32_t start) {
    const uint64_t run = mixed && !walk.capitalized(start + o.anchor);
    scratch.push_back(run << 32 | start);
    return true;
  });
  std::sort(scratch.begin(), scratch.end());
  uint64_t wanted = 0;
  for (size_t i = 0; i < scratch.size(); ++i) {
    if (i + 4 < scratch.size()) claims.prefetch(static_cast<uint32_t>(scratch[i + 4]));
    const uint64_t entry = scratch[i];
    if (entry < wanted) continue;
    const uint32_t run = static_cast<uint32_t>(entry >> 32), start = static_cast<uint32_t>(entry);
    wanted = uint64_t{run} << 32 | visit(start, static_cast<int>(run));
  }
}

void Claimer::commit(const std::vector<uint32_t>& taken, uint32_t length) {
  for (uint32_t start : taken) {
    claims.claim(start, start + length);
    claimedInFile[fileOf(c, start)] += length;
  }
}

PhraseOccurrences occurrencesOf(const PhraseGroup& g, const RankedPhrase& p) {
  PhraseOccurrences o;
  o.firstRank = g.firstRank;
  o.lastRank = g.lastRank;
  o.latestStart = g.latestStart;
  o.length = p.length;
  o.anchor = p.anchor;
  o.anchorType = p.anchorType;
  return o;
}

// One pass: the phrases in order, each claiming on what the heavier ones left.
class Pass {
 public:
  Pass(const Corpus& c, const RunIndex& index, const LargeVector<PhraseGroup>& groups, PhraseRanking& ranking,
       const Sentences& sentences, const OccurrenceTest& test, bool perFile)
      : c(c),
        index(index),
        groups(groups),
        ranking(ranking),
        claimer(c, index, sentences, test),
        perFile(perFile),
        visitedFiles(filesToVisit(c)),
        needsTwo(!perFile || visitedFiles >= 2),
        runsByFile(c.fileCount, 0),
        runStamp(c.fileCount, 0) {}

  // A phrase that claimed, with what the figures and the next pass keep of it.
  struct Claim {
    double weight;
    uint32_t group, length, anchor, frequency;
    uint32_t count;
    uint32_t firstClaimed;  // where its occurrences begin in claimedStarts
  };
  // The starts of the occurrences the phrases claimed, phrase after phrase.
  MappedVector<uint32_t> claimedStarts;
  // Runs the pass; returns the phrases that claimed, in order.
  MappedVector<Claim> run(const std::vector<PassCounts>& earlierCounts);
  void leaveUnmatched() const;

 private:
  uint32_t claim(const RankedPhrase& p);
  // The longest phrase of the group that may still claim: a phrase claims
  // only where its tokens are all free, and it needs two such occurrences,
  // or in the claims file by file one in every file. 0 when none may
  // (shorter than the group's shortest).
  uint32_t longestClaimable(const PhraseGroup& g) const;
  void queueNext(const RankedPhrase& p, const std::vector<PassCounts>& earlierCounts);

  // The further phrases of a group, weighed and sorted, from next on.
  struct Rest {
    std::vector<RankedPhrase> phrases;
    size_t next = 0;
  };
  uint32_t keepRest(std::vector<RankedPhrase>&& phrases, size_t next);
  // The rest of a phrase that had its turn after the other phrases of its
  // part of the group: it has none left.
  static constexpr uint32_t noRest = UINT32_MAX - 1;
  void dropRest(uint32_t slot);
  // A group and a bound of its phrases' weights.
  struct GroupBound {
    double weight;
    uint32_t group;
    // When it takes two occurrences to claim and the group has two, their
    // starts, which tell without a look at the group whether the claims left
    // it any; else pairStart is none.
    uint32_t pairStart, pairEnd;
    uint32_t longest;  // the longest phrase the bound covers
  };
  // A bound lowered to what the claims left of its group, with the times it was.
  struct LoweredBound {
    GroupBound bound;
    uint32_t tightened;
  };
  // The order of bounds: the higher weight first, of equal ones the earlier group.
  static QueueKey orderOf(const GroupBound& bound) { return {descendingBits(bound.weight), bound.group}; }
  struct LoweredOrder {
    QueueKey operator()(const LoweredBound& lowered) const { return orderOf(lowered.bound); }
  };
  // The longest phrase of the group of the bound that may still claim.
  uint32_t longestClaimable(const GroupBound& bound) const;
  // Asks the memory for what the bounds after next will look at: their
  // groups lie anywhere, and so do the claims and the runs they read.
  [[gnu::always_inline]] void prefetchBounds(const std::vector<GroupBound>& bounds, size_t next) const {
    const size_t end = bounds.size();
    if (next + 8 < end) __builtin_prefetch(&groups[bounds[next + 8].group]);
    if (next + 4 < end) {
      const GroupBound& ahead = bounds[next + 4];
      if (ahead.pairStart == none) index.prefetchToken(groups[ahead.group].firstRank);
      else prefetchPair(ahead);
    }
  }
  [[gnu::always_inline]] void prefetchPair(const GroupBound& bound) const {
    if (bound.pairStart == none) return;
    claimer.prefetch(bound.pairStart);
    claimer.prefetch(bound.pairEnd);
  }
  // What the first pass keeps of a bound until its share is sorted: the rest
  // of it comes from its group (see boundOf). Twelve bytes, without padding.
  struct [[gnu::packed, gnu::aligned(4)]] BoundKey {
    double weight;
    uint32_t group;
  };
  static_assert(sizeof(BoundKey) == 12);
  GroupBound boundOf(const BoundKey& key) const {
    const PhraseGroup& g = groups[key.group];
    GroupBound bound{key.weight, key.group, none, none, g.longest};
    if (g.occurrences() == 2 && needsTwo) {
      bound.pairStart = g.earliestStart;
      bound.pairEnd = g.latestStart;
    }
    return bound;
  }
  // Puts the bounds in shares of about 32 each (more where many weigh the
  // same), the shares in the order of their bounds, highest first, the
  // bounds within each in no order yet: shareOrder gets the bounds' places
  // share after share, and shareStarts where each share begins in it, and
  // one past the last.
  void spreadBounds(const LargeVector<BoundKey>& bounds);
  LargeVector<uint32_t> shareOrder;
  std::vector<size_t> shareStarts;
  static constexpr uint32_t none = UINT32_MAX;
  // How often a group's bound may be lowered before its phrases are weighed.
  static constexpr uint32_t maxTightenings = 8;
  struct Lighter {
    const PhraseRanking* ranking;
    bool operator()(const RankedPhrase& a, const RankedPhrase& b) const { return ranking->heavier(b, a); }
  };

  const Corpus& c;
  const RunIndex& index;
  const LargeVector<PhraseGroup>& groups;
  PhraseRanking& ranking;
  Claimer claimer;
  const bool perFile;
  const uint32_t visitedFiles;
  // A phrase claims with two occurrences or more (else one in every file).
  const bool needsTwo;
  std::vector<uint32_t> taken;
  // Scratch of longestClaimable: by file, the longest free run, valid where
  // runStamp holds the current stamp.
  mutable std::vector<uint32_t> runsByFile, runStamp;
  mutable uint32_t stamp = 0;
  // Phrases whose turn is to come, heaviest on top.
  std::priority_queue<RankedPhrase, std::vector<RankedPhrase>, Lighter> waiting{Lighter{&ranking}};
  std::vector<Rest> rests;
  std::vector<uint32_t> freeRests;
  // Bounds lowered at their turn, to have a later one. A bound is lowered
  // below the one whose turn it is, which comes after every bound taken
  // before it, so their order never goes back.
  MonotoneQueue<LoweredBound, LoweredOrder> lowered;
};

uint32_t Pass::claim(const RankedPhrase& p) {
  // Most phrases find their text taken: a look at a few occurrences in any
  // order tells whether enough of them are free before the walk in order.
  // (The walk over many occurrences passes over claimed stretches itself.)
  const uint32_t needed = perFile ? visitedFiles : 2;
  if (p.lastRank - p.firstRank < fewOccurrences) {
    uint32_t free = 0;
    for (uint32_t r = p.firstRank; r <= p.lastRank && free < needed; ++r) {
      if (r + 4 <= p.lastRank) claimer.prefetch(index.tokenAt(r + 4));
      const uint32_t start = index.tokenAt(r);
      free += claimer.firstClaimed(start, start + p.length) == start + p.length;
    }
    if (free < needed) return 0;
  }
  const PhraseOccurrences o = occurrencesOf(groups[p.group], p);
  taken.clear();
  if (!perFile) {
    claimer.findFree(o, 0, c.tokenCount, false, taken);
    if (taken.size() < 2) return 0;
  } else {
    for (uint32_t f = 0; f < visitedFiles; ++f) {
      const size_t before = taken.size();
      claimer.findFree(o, fileStart(c, f), fileStart(c, f + 1), true, taken);
      if (taken.size() == before) return 0;
    }
  }
  claimer.commit(taken, p.length);
  return static_cast<uint32_t>(taken.size());
}

uint32_t Pass::longestClaimable(const PhraseGroup& g) const {
  spendWork(1 + std::min(g.occurrences(), claimer.freeCount()));
  const uint32_t cap = g.longest;
  // The free run at each occurrence's start, up to cap; visit returns false
  // once the answer is known. With fewer free tokens than occurrences, only
  // the occurrences that begin at a free token are looked at.
  auto forEachRun = [&](auto visit) {
    auto at = [&](uint32_t start) {
      return claimer.claimed(start) || visit(start, claimer.firstClaimed(start, start + cap) - start);
    };
    if (claimer.freeCount() < g.occurrences()) {
      claimer.forEachFreeStart(g.firstRank, g.lastRank, 0, c.tokenCount, at);
    } else {
      for (uint32_t r = g.firstRank; r <= g.lastRank; ++r) {
        if (r + 4 <= g.lastRank) claimer.prefetch(index.tokenAt(r + 4));
        if (!at(index.tokenAt(r))) return;
      }
    }
  };
  uint32_t longest = 0;
  if (perFile) {
    // Each file needs an occurrence whose run of that many tokens is free:
    // the least, over the files, of the longest free run in the file.
    ++stamp;
    uint32_t filesWithRun = 0, filesAtCap = 0;
    forEachRun([&](uint32_t start, uint32_t run) {
      const uint32_t f = fileOf(c, start);
      if (runStamp[f] != stamp) {
        runStamp[f] = stamp;
        runsByFile[f] = 0;
        ++filesWithRun;
      }
      if (run == cap && runsByFile[f] < cap) ++filesAtCap;
      runsByFile[f] = std::max(runsByFile[f], run);
      return filesAtCap < visitedFiles;
    });
    if (filesWithRun < visitedFiles) return 0;
    longest = UINT32_MAX;
    for (uint32_t f = 0; f < visitedFiles; ++f) longest = std::min(longest, runsByFile[f]);
  } else {
    // Of the free runs from the occurrences' starts, the second longest.
    uint32_t best[2] = {0, 0};
    forEachRun([&](uint32_t, uint32_t run) {
      if (run > best[0]) {
        best[1] = best[0];
        best[0] = run;
      } else if (run > best[1]) {
        best[1] = run;
      }
      return best[1] < cap;
    });
    longest = best[1];
  }
  return longest < g.shortest ? 0 : longest;
}

uint32_t Pass::keepRest(std::vector<RankedPhrase>&& phrases, size_t next) {
  uint32_t slot;
  if (freeRests.empty()) {
    slot = static_cast<uint32_t>(rests.size());
    rests.emplace_back();
  } else {
    slot = freeRests.back();
    freeRests.pop_back();
  }
  rests[slot].phrases = std::move(phrases);
  rests[slot].next = next;
  return slot;
}

void Pass::dropRest(uint32_t slot) {
  std::vector<RankedPhrase>().swap(rests[slot].phrases);
  freeRests.push_back(slot);
}

// The next phrase of the group of p that may claim, after p has had its turn:
// the heaviest of those lighter than p and not longer than what the claims
// leave free. The group's phrases that may claim are weighed once, when the
// group first needs them, and dropped once none is left.
void Pass::queueNext(const RankedPhrase& p, const std::vector<PassCounts>& earlierCounts) {
  if (p.alone || p.rest == noRest) return;
  const uint32_t longest = longestClaimable(groups[p.group]);
  uint32_t slot = p.rest;
  if (longest == 0) {
    if (slot != UINT32_MAX) dropRest(slot);
    return;
  }
  if (slot == UINT32_MAX) {
    std::vector<RankedPhrase> phrases = ranking.groupMembers(p.group, earlierCounts, 0, longest);
    size_t next = 0;
    while (next < phrases.size() && !ranking.heavier(p, phrases[next])) ++next;
    slot = keepRest(std::move(phrases), next);
  }
  Rest& r = rests[slot];
  while (r.next < r.phrases.size() && r.phrases[r.next].length > longest) ++r.next;
  if (r.next == r.phrases.size()) {
    dropRest(slot);
    return;
  }
  RankedPhrase next = r.phrases[r.next++];
  next.rest = slot;
  waiting.push(next);
}

MappedVector<Pass::Claim> Pass::run(const std::vector<PassCounts>& earlierCounts) {
  // In the first pass the groups take their turns by a bound of their
  // weights, and only those whose text is still free when their turn comes
  // are weighed: a group's turn comes before any phrase lighter than its
  // bound, and every phrase that claimed before it was heavier than the
  // bound, so none of its phrases would have had a turn earlier. Later
  // passes weigh the heaviest phrase of every group first.
  LargeVector<RankedPhrase> heads;
  LargeVector<BoundKey> bounds;
  {
    const ProgressSpan weighing(0.0, 0.4);
    if (ranking.hasBounds(earlierCounts)) {
      bool pairs = false;
      bounds.reserve(groups.size());
      for (uint32_t g = 0; g < groups.size(); ++g) {
        if ((g & 0xFFFF) == 0) checkpoint(static_cast<double>(g) / groups.size());
        const PhraseGroup& group = groups[g];
        // Groups none of whose phrases can ever claim: too few occurrences
        // for the files, or occurrences that all overlap each other.
        if (perFile ? group.occurrences() < visitedFiles : group.latestStart - group.earliestStart < group.shortest)
          continue;
        if (group.occurrences() == 2 && needsTwo) {
          // In the claims file by file, two occurrences in one file can never claim.
          if (perFile && fileOf(c, group.earliestStart) == fileOf(c, group.latestStart)) continue;
          pairs = true;
        }
        bounds.push_back({ranking.upperBound(g, group.shortest, group.longest), g});
      }
      spreadBounds(bounds);
      // Only the bounds of groups of two are lowered later on.
      if (!pairs) ranking.boundsDone();
    } else {
      heads = ranking.groupHeads(earlierCounts);
    }
  }
  const ProgressSpan claiming(0.4, 1.0);
  auto heavier = [&](const RankedPhrase& a, const RankedPhrase& b) { return ranking.heavier(a, b); };
  sortChecked(heads.begin(), heads.end(), heavier);

  MappedVector<Claim> claims;
  size_t nextHead = 0, nextBound = 0;
  // sorted[nextBound ..] are the next bounds, in order; the bounds of the
  // next share are those of shareOrder[shareStarts[share] ..].
  std::vector<GroupBound> sorted;
  size_t share = 0;
  // Whether there is a next bound: when the sorted ones are used up, the
  // next share is sorted, without the bounds of two occurrences one of which
  // begins at a claimed token. Claims only grow, so at their turn those
  // would claim nothing and change nothing; most bounds of a text are such.
  auto haveBound = [&]() {
    while (nextBound == sorted.size()) {
      if (share + 1 >= shareStarts.size()) return false;
      const size_t begin = shareStarts[share], end = shareStarts[share + 1];
      ++share;
      spendWork(end - begin);
      sorted.clear();
      for (size_t i = begin; i < end; ++i) {
        if (i + 12 < end) __builtin_prefetch(&bounds[shareOrder[i + 12]]);
        if (i + 8 < end) __builtin_prefetch(&groups[bounds[shareOrder[i + 8]].group]);
        if (i + 4 < end) prefetchPair(boundOf(bounds[shareOrder[i + 4]]));
        const GroupBound b = boundOf(bounds[shareOrder[i]]);
        if (b.pairStart == none || !(claimer.claimed(b.pairStart) || claimer.claimed(b.pairEnd))) sorted.push_back(b);
      }
      std::sort(sorted.begin(), sorted.end(), [](const GroupBound& a, const GroupBound& b) {
        return a.weight != b.weight ? a.weight > b.weight : a.group < b.group;
      });
      nextBound = 0;
    }
    return true;
  };
  const size_t turns = heads.size() + bounds.size() + 1;
  uint64_t done = 0;
  while (nextHead < heads.size() || haveBound() || !lowered.empty() || !waiting.empty()) {
    if ((++done & 0x3FF) == 0)
      checkpoint(static_cast<double>(nextHead + (share > 0 ? shareStarts[share - 1] + nextBound : 0)) / turns);
    spendWork(1);
    // The heaviest bound, of those sorted up front and those lowered since.
    const bool fromLowered =
        !lowered.empty() && (!haveBound() || lowered.topKey() < orderOf(sorted[nextBound]));
    const GroupBound* top =
        fromLowered ? &lowered.top().bound : haveBound() ? &sorted[nextBound] : nullptr;
    prefetchBounds(sorted, nextBound);
    // A bound goes before a phrase of the same weight: its phrases may tie.
    if (top && (waiting.empty() || top->weight >= waiting.top().weight)) {
      GroupBound bound = *top;
      uint32_t tightened = 0;
      if (fromLowered) {
        tightened = lowered.top().tightened;
        lowered.pop();
      } else {
        ++nextBound;
      }
      const uint32_t group = bound.group;
      const uint32_t longest = longestClaimable(bound);
      if (longest == 0) continue;
      // The claims left less of the group than its bound covers: a bound of
      // what is left may be lower, and the group's turn later. Claims only
      // grow, so no phrase of the group that may still claim is heavier.
      if (bound.pairStart != none && longest < bound.longest && tightened < maxTightenings) {
        const double lower = ranking.upperBound(group, groups[group].shortest, longest);
        if (lower < bound.weight) {
          bound.weight = lower;
          bound.longest = longest;
          lowered.push({bound, tightened + 1});
          continue;
        }
      }
      std::vector<RankedPhrase> phrases = ranking.groupMembers(group, earlierCounts, 0, longest);
      if (phrases.empty()) continue;
      RankedPhrase first = phrases.front();
      first.rest = phrases.size() > 1 ? keepRest(std::move(phrases), 1) : noRest;
      waiting.push(first);
      continue;
    }
    RankedPhrase p;
    if (waiting.empty() || (nextHead < heads.size() && heavier(heads[nextHead], waiting.top()))) {
      p = heads[nextHead++];
    } else {
      p = waiting.top();
      waiting.pop();
    }
    const auto firstClaimed = static_cast<uint32_t>(claimedStarts.size());
    if (const uint32_t count = claim(p)) {
      roomToAppend(claims, 1);
      claims.push_back({p.weight, p.group, p.length, p.anchor, p.frequency, count, firstClaimed});
      roomToAppend(claimedStarts, taken.size());
      claimedStarts.insert(claimedStarts.end(), taken.begin(), taken.end());
    }
    queueNext(p, earlierCounts);
  }
  ranking.boundsDone();
  return claims;
}

void Pass::spreadBounds(const LargeVector<BoundKey>& bounds) {
  shareStarts.assign(1, 0);
  if (bounds.empty()) return;
  // A share is a stretch of the bounds' keys: their order is that of the
  // bounds, and equal weights have equal keys.
  uint64_t least = UINT64_MAX, most = 0;
  for (const BoundKey& b : bounds) {
    const uint64_t key = descendingBits(b.weight);
    least = std::min(least, key);
    most = std::max(most, key);
  }
  const uint64_t wanted = bounds.size() / 32 + 1;
  unsigned shift = 0;
  auto shifted = [&](uint64_t key) { return shift < 64 ? key >> shift : 0; };
  while (shifted(most - least) >= wanted) ++shift;
  const size_t shares = static_cast<size_t>(shifted(most - least)) + 1;
  auto shareOf = [&](const BoundKey& b) { return static_cast<size_t>(shifted(descendingBits(b.weight) - least)); };
  shareStarts.assign(shares + 1, 0);
  for (const BoundKey& b : bounds) ++shareStarts[shareOf(b) + 1];
  for (size_t i = 1; i <= shares; ++i) shareStarts[i] += shareStarts[i - 1];
  std::vector<size_t> next(shareStarts.begin(), shareStarts.end() - 1);
  shareOrder.resize(bounds.size());
  for (uint32_t i = 0; i < bounds.size(); ++i) {
    if ((i & 0xFFFF) == 0) checkCancel();
    shareOrder[next[shareOf(bounds[i])]++] = i;
  }
}

uint32_t Pass::longestClaimable(const GroupBound& bound) const {
  if (bound.pairStart == none) return longestClaimable(groups[bound.group]);
  // The shorter of the two free runs, found without the group.
  const uint32_t first = claimer.firstClaimed(bound.pairStart, bound.pairStart + bound.longest) - bound.pairStart;
  if (first == 0) return 0;
  const uint32_t longest =
      std::min(first, claimer.firstClaimed(bound.pairEnd, bound.pairEnd + first) - bound.pairEnd);
  return longest < groups[bound.group].shortest ? 0 : longest;
}

void Pass::leaveUnmatched() const {
  corpus.unmatchedTokens = 0;
  for (uint32_t f = 0; f < c.fileCount; ++f) {
    filedata& file = corpus.files[f];
    const uint32_t tokens = fileStart(c, f + 1) - fileStart(c, f);
    file.unmatched = static_cast<int32_t>(tokens - claimer.claimedIn(f));
    corpus.unmatchedTokens += static_cast<uint32_t>(file.unmatched);
    file.unmatched -= file.sentences;
  }
  corpus.unmatchedTokens -= corpus.sentenceCount;
}

// Makes every token's claim state free, a million at a time with a look at
// the cancel flag between: on a long text the array takes its memory afresh.
void freeEveryClaim() {
  corpus.claims.clear();
  corpus.claims.resize(corpus.tokenCount);
  fillChecked(corpus.claims.data(), corpus.claims.data() + corpus.tokenCount, uint8_t{ClaimFree});
}

}  // namespace

SelectedPhrases selectPhrases(const RunIndex& index, const LargeVector<PhraseGroup>& groups) {
  corpus.phrases.clear();
  SelectedPhrases selected;
  if (!corpus.hasPhraseTable) return selected;
  if (groups.empty()) {  // nothing can claim: every pass leaves every token free
    freeEveryClaim();
    if (settings.passes > 0) countUnmatched();
    return selected;
  }
  const Corpus& c = corpus;
  const OccurrenceTest test(settings.fuzzyLevel);
  const Sentences sentences(c, test);
  const bool perFile = settings.versionComparison;
  const uint32_t visitedFiles = filesToVisit(c);
  PhraseRanking ranking(c, index, groups, test, sentences, settings.weightFunction, perFile, visitedFiles);
  // The final marking takes again what the last pass claimed when the pass
  // claimed over the whole corpus. File by file it does too when every
  // phrase that claimed took two or more occurrences (two files or more) and
  // every occurrence's sentence is the same whether cut off at its file's
  // bounds or not: the final marking then visits each file's occurrences in
  // the same order, on the same free tokens, with the same test.
  const bool finalTakesLastPass =
      !perFile || (visitedFiles >= 2 && (test.acceptsEverything() || sentencesWithinFiles(c)));
  enterStage(RunStage::Selecting);
  std::vector<PassCounts> counts;
  for (int32_t pass = 0; pass < settings.passes; ++pass) {
    const ProgressSpan passSpan(static_cast<double>(pass) / settings.passes,
                                static_cast<double>(pass + 1) / settings.passes);
    Pass current(c, index, groups, ranking, sentences, test, perFile);
    const MappedVector<Pass::Claim> claims = current.run(counts);
    releaseLargeBlocks();  // what the pass freed, its bounds above all, is not held on
    if (finalTakesLastPass && pass + 1 == settings.passes) {
      selected.claimed = std::move(current.claimedStarts);
      for (const Pass::Claim& claim : claims) selected.claimedFrom.push_back(claim.firstClaimed);
      selected.claimedFrom.push_back(static_cast<uint32_t>(selected.claimed.size()));
    }
    current.leaveUnmatched();
    if (pass + 1 < settings.passes) {
      // The next pass weighs with the counts of this one.
      PassCounts passCounts;
      for (const Pass::Claim& claim : claims)
        passCounts[phraseKey(groups[claim.group].start, claim.length)] = claim.count;
      counts.push_back(std::move(passCounts));
      continue;
    }
    corpus.phrases.reserve(claims.size());
    selected.groupOfPhrase.reserve(claims.size());
    for (const Pass::Claim& claim : claims) {
      selected.groupOfPhrase.push_back(claim.group);
      phrase& p = corpus.phrases.emplace_back();
      p.tokens = &corpus.tokens[groups[claim.group].start];
      p.anchor = static_cast<int32_t>(claim.anchor);
      p.length = static_cast<int32_t>(claim.length);
      p.frequency = claim.frequency;
      p.count = claim.count;
      p.weight = claim.weight;
    }
  }
  return selected;
}

namespace {

void markClaimed(uint32_t start, int32_t length) {
  uint8_t* claim = &corpus.claims[start];
  claim[0] = ClaimFirst;
  for (int32_t i = 1; i < length - 1; ++i) claim[i] = ClaimInner;
  claim[length - 1] |= ClaimLastBit;
}

}  // namespace

void markFinal(const RunIndex& index, const LargeVector<PhraseGroup>& groups, const SelectedPhrases& selected) {
  freeEveryClaim();
  if (!selected.claimedFrom.empty()) {
    for (size_t i = 0; i < corpus.phrases.size(); ++i) {
      if (corpus.phrases[i].count <= 1) continue;
      // Marking an occurrence writes a byte a token.
      const uint64_t length = static_cast<uint64_t>(corpus.phrases[i].length);
      const uint64_t steps = std::min<uint64_t>(1 + length / 64, workBudget);
      for (uint32_t k = selected.claimedFrom[i]; k < selected.claimedFrom[i + 1]; ++k) {
        spendWork(steps);
        markClaimed(selected.claimed[k], corpus.phrases[i].length);
      }
    }
    countUnmatched();
    return;
  }
  const OccurrenceTest test(settings.fuzzyLevel);
  const Sentences sentences(corpus, test);
  Claimer claimer(corpus, index, sentences, test);
  std::vector<uint32_t> taken;
  for (size_t i = 0; i < corpus.phrases.size(); ++i) {
    if ((i & 0xFFF) == 0) checkpoint(static_cast<double>(i) / corpus.phrases.size());
    const phrase& p = corpus.phrases[i];
    if (p.count <= 1) continue;
    const PhraseGroup& g = groups[selected.groupOfPhrase[i]];
    PhraseOccurrences o;
    o.firstRank = g.firstRank;
    o.lastRank = g.lastRank;
    o.latestStart = g.latestStart;
    o.length = static_cast<uint32_t>(p.length);
    o.anchor = static_cast<uint32_t>(p.anchor);
    o.anchorType = p.tokens[p.anchor].wordType;
    taken.clear();
    claimer.findFree(o, 0, corpus.tokenCount, false, taken);
    claimer.commit(taken, o.length);
    for (uint32_t s : taken) markClaimed(s, p.length);
  }
  countUnmatched();
}

void countUnmatched() {
  corpus.unmatchedTokens = 0;
  for (uint32_t f = 0; f < corpus.fileCount; ++f) {
    filedata& file = corpus.files[f];
    file.unmatched = 0;
    for (const token* t = file.firstToken; t < corpus.files[f + 1].firstToken; ++t) {
      if ((corpus.indexOf(t) & 0xFFFFF) == 0) checkCancel();
      if (corpus.claimOf(*t) == ClaimFree) ++file.unmatched;
    }
    corpus.unmatchedTokens += static_cast<uint32_t>(file.unmatched);
    file.unmatched -= file.sentences;
  }
  corpus.unmatchedTokens -= corpus.sentenceCount;
}

}  // namespace iterlex
