#include "engine/selection.h"

#include <algorithm>
#include <queue>
#include <unordered_map>

#include "engine/collection.h"
#include "engine/internal/claimset.h"
#include "engine/internal/monitor.h"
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
      : c(c), sentences(sentences), test(test), walk(c, index), claims(c.tokenCount), claimedInFile(c.fileCount, 0) {}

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
  uint32_t firstClaimed(uint32_t from, uint32_t to) const { return claims.firstClaimed(from, to); }
  uint32_t claimedIn(uint32_t file) const { return claimedInFile[file]; }

 private:
  const Corpus& c;
  const Sentences& sentences;
  const OccurrenceTest& test;
  OccurrenceWalk walk;
  ClaimSet claims;
  std::vector<uint32_t> claimedInFile;
};

void Claimer::findFree(const PhraseOccurrences& o, uint32_t from, uint32_t to, bool withinStretch,
                       std::vector<uint32_t>& taken) {
  const size_t begin = taken.size();
  size_t firstRunEnd = begin;
  int currentRun = -1;
  uint32_t takenEnd = 0;  // past the last occurrence taken in this run
  const uint32_t length = o.length;
  const uint64_t tolerance = test.tolerance(length);
  walk.forEach(o, from, to, [&](uint32_t start, int run) -> uint32_t {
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
  });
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
        visitedFiles(filesToVisit(c)) {}

  struct Claim {
    RankedPhrase phrase;
    uint32_t count;
  };
  // Runs the pass; returns the phrases that claimed, in order.
  std::vector<Claim> run(const std::vector<PassCounts>& earlierCounts);
  void leaveUnmatched() const;

 private:
  uint32_t claim(const RankedPhrase& p);
  // The longest phrase of the group that may still claim: a phrase claims
  // only where its tokens are all free, and it needs some number of such
  // occurrences. 0 when none may (shorter than the group's shortest).
  uint32_t longestClaimable(const PhraseGroup& g) const;

  const Corpus& c;
  const RunIndex& index;
  const LargeVector<PhraseGroup>& groups;
  PhraseRanking& ranking;
  Claimer claimer;
  const bool perFile;
  const uint32_t visitedFiles;
  std::vector<uint32_t> taken;
};

uint32_t Pass::claim(const RankedPhrase& p) {
  // Most phrases find their text taken: a look at a few occurrences in any
  // order tells whether enough of them are free before the walk in order.
  // (The walk over many occurrences passes over claimed stretches itself.)
  const uint32_t needed = perFile ? visitedFiles : 2;
  if (p.lastRank - p.firstRank < fewOccurrences) {
    uint32_t free = 0;
    for (uint32_t r = p.firstRank; r <= p.lastRank && free < needed; ++r) {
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
  const uint32_t needed = perFile ? visitedFiles : 2;
  // Of the free runs from the occurrences' starts, the needed-th longest.
  uint32_t best[2] = {0, 0};
  if (g.occurrences() > fewOccurrences) return g.longest;  // too many to look at each time
  if (needed > 2) {
    uint32_t free = 0;
    for (uint32_t r = g.firstRank; r <= g.lastRank && free < needed; ++r) free += !claimer.claimed(index.tokenAt(r));
    return free < needed ? 0 : g.longest;
  }
  for (uint32_t r = g.firstRank; r <= g.lastRank; ++r) {
    const uint32_t start = index.tokenAt(r);
    const uint32_t run = claimer.firstClaimed(start, start + g.longest) - start;
    if (run > best[0]) {
      best[1] = best[0];
      best[0] = run;
    } else if (run > best[1]) {
      best[1] = run;
    }
  }
  const uint32_t longest = best[needed - 1];
  return longest < g.shortest ? 0 : longest;
}

std::vector<Pass::Claim> Pass::run(const std::vector<PassCounts>& earlierCounts) {
  LargeVector<RankedPhrase> heads = ranking.groupHeads(earlierCounts);
  auto heavier = [&](const RankedPhrase& a, const RankedPhrase& b) { return ranking.heavier(a, b); };
  std::sort(heads.begin(), heads.end(), heavier);
  // Further phrases of groups that may still claim wait here for their turn.
  auto lighter = [&](const RankedPhrase& a, const RankedPhrase& b) { return ranking.heavier(b, a); };
  std::priority_queue<RankedPhrase, std::vector<RankedPhrase>, decltype(lighter)> waiting(lighter);
  struct Rest {
    std::vector<RankedPhrase> phrases;
    size_t next = 0;
  };
  std::unordered_map<uint32_t, Rest> rests;  // by group, once its first phrase has claimed

  std::vector<Claim> claims;
  size_t nextHead = 0;
  uint64_t done = 0;
  while (nextHead < heads.size() || !waiting.empty()) {
    if ((++done & 0xFFF) == 0) checkpoint(static_cast<double>(nextHead) / (heads.size() + 1));
    RankedPhrase p;
    if (waiting.empty() || (nextHead < heads.size() && heavier(heads[nextHead], waiting.top()))) {
      p = heads[nextHead++];
    } else {
      p = waiting.top();
      waiting.pop();
    }
    if (const uint32_t count = claim(p)) claims.push_back({p, count});

    if (p.alone) continue;
    const PhraseGroup& g = groups[p.group];
    const uint32_t longest = longestClaimable(g);
    if (longest == 0) continue;
    auto [rest, fresh] = rests.try_emplace(p.group);
    if (fresh) {
      rest->second.phrases = ranking.groupMembers(p.group, earlierCounts);
      rest->second.next = 1;  // the first is the group's head, just claimed
    }
    Rest& r = rest->second;
    while (r.next < r.phrases.size() && r.phrases[r.next].length > longest) ++r.next;
    if (r.next < r.phrases.size()) waiting.push(r.phrases[r.next++]);
  }
  return claims;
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

}  // namespace

std::vector<uint32_t> selectPhrases(const RunIndex& index, const LargeVector<PhraseGroup>& groups) {
  corpus.phrases.clear();
  std::vector<uint32_t> groupOfPhrase;
  if (!corpus.hasPhraseTable) return groupOfPhrase;
  if (groups.empty()) {  // nothing can claim: every pass leaves every token free
    if (settings.passes > 0) countUnmatched();
    return groupOfPhrase;
  }
  const Corpus& c = corpus;
  const OccurrenceTest test(settings.fuzzyLevel);
  const Sentences sentences(c, test);
  const bool perFile = settings.versionComparison;
  PhraseRanking ranking(c, index, groups, test, sentences, settings.weightFunction, perFile, filesToVisit(c));
  enterStage(RunStage::Selecting);
  std::vector<PassCounts> counts;
  for (int32_t pass = 0; pass < settings.passes; ++pass) {
    Pass current(c, index, groups, ranking, sentences, test, perFile);
    const std::vector<Pass::Claim> claims = current.run(counts);
    current.leaveUnmatched();
    PassCounts passCounts;
    for (const Pass::Claim& claim : claims)
      passCounts[phraseKey(groups[claim.phrase.group].start, claim.phrase.length)] = claim.count;
    counts.push_back(std::move(passCounts));
    if (pass + 1 < settings.passes) continue;
    corpus.phrases.reserve(claims.size());
    for (const Pass::Claim& claim : claims) {
      groupOfPhrase.push_back(claim.phrase.group);
      phrase& p = corpus.phrases.emplace_back();
      p.tokens = &corpus.tokens[groups[claim.phrase.group].start];
      p.anchor = static_cast<int32_t>(claim.phrase.anchor);
      p.length = static_cast<int32_t>(claim.phrase.length);
      p.frequency = claim.phrase.frequency;
      p.count = claim.count;
      p.weight = claim.phrase.weight;
    }
  }
  return groupOfPhrase;
}

void markFinal(const RunIndex& index, const LargeVector<PhraseGroup>& groups,
               const std::vector<uint32_t>& groupOfPhrase) {
  for (token& t : corpus.tokens) t.claim = ClaimFree;
  const OccurrenceTest test(settings.fuzzyLevel);
  const Sentences sentences(corpus, test);
  Claimer claimer(corpus, index, sentences, test);
  std::vector<uint32_t> taken;
  for (size_t i = 0; i < corpus.phrases.size(); ++i) {
    const phrase& p = corpus.phrases[i];
    if (p.count <= 1) continue;
    const PhraseGroup& g = groups[groupOfPhrase[i]];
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
    for (uint32_t s : taken) {
      token* t = &corpus.tokens[s];
      t[0].claim = ClaimFirst;
      for (int32_t i = 1; i < p.length - 1; ++i) t[i].claim = ClaimInner;
      t[p.length - 1].claim |= ClaimLastBit;
    }
  }
  countUnmatched();
}

void countUnmatched() {
  corpus.unmatchedTokens = 0;
  for (uint32_t f = 0; f < corpus.fileCount; ++f) {
    filedata& file = corpus.files[f];
    file.unmatched = 0;
    for (const token* t = file.firstToken; t < corpus.files[f + 1].firstToken; ++t)
      if (t->claim == ClaimFree) ++file.unmatched;
    corpus.unmatchedTokens += static_cast<uint32_t>(file.unmatched);
    file.unmatched -= file.sentences;
  }
  corpus.unmatchedTokens -= corpus.sentenceCount;
}

}  // namespace iterlex
