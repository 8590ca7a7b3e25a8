// The phrases of a run as the passes see them: every phrase of every group
// with its frequency (its occurrences that pass the occurrence test) and its
// place in the order of a pass.
//
// A pass orders all phrases by weight, heaviest first; phrases of equal
// weight keep the order of the pass before, and in the first pass the order
// in which they were collected: by the type of their anchor (their rarest
// word, the leftmost of equals), then in the order of discovery.
#pragma once

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/corpus.h"
#include "engine/discovery.h"
#include "engine/internal/monitor.h"
#include "engine/weights.h"

namespace iterlex {

class RunIndex;

// Sums of one quantity of the tokens' types over any stretch of tokens, in
// constant time: every term is rounded up to a multiple of 2^-24 and summed
// exactly, so that upper() is never below the sum of the terms and lower()
// never above it. The sums read the corpus's tokens, which must outlive them.
class TokenSums {
 public:
  template <class Term>
  void build(const Corpus& c, Term term);
  double upper(uint32_t from, uint32_t to) const;
  double lower(uint32_t from, uint32_t to) const;
  void clear() {
    lastFrom = UINT32_MAX;
    LargeVector<int64_t>().swap(prefix);
    std::vector<int64_t>().swap(terms);
  }

 private:
  static constexpr double scale = 16777216.0;
  // A token's term depends on its type alone, so the terms are kept by type
  // and the sums only for every block-th token: a sixteenth of the memory of
  // a sum for every token, for at most block / 2 terms added to or taken
  // from a kept sum at each end of a stretch.
  static constexpr uint32_t block = 16;
  int64_t sum(uint32_t from, uint32_t to) const;
  int64_t before(uint32_t i) const;
  const token* tokens = nullptr;
  uint32_t count = 0;  // tokens
  // The last start of a long sum, and the sum before it.
  mutable uint32_t lastFrom = UINT32_MAX;
  mutable int64_t beforeLastFrom = 0;
  std::vector<int64_t> terms;   // by type: its rounded term
  LargeVector<int64_t> prefix;  // the sum of the rounded terms before token k * block
};

template <class Term>
void TokenSums::build(const Corpus& c, Term term) {
  tokens = c.tokens.data();
  lastFrom = UINT32_MAX;
  terms.resize(c.typeCount);
  for (uint32_t t = 0; t < c.typeCount; ++t) terms[t] = static_cast<int64_t>(std::ceil(term(t) * scale));
  const uint32_t n = c.tokenCount;
  count = n;
  prefix.resize(size_t{n} / block + 1);
  int64_t sum = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if ((i & 0xFFFF) == 0) checkCancel();
    if (i % block == 0) prefix[i / block] = sum;
    sum += terms[tokens[i].wordType];
  }
  if (n % block == 0) prefix[n / block] = sum;
}

// One phrase and where it stands in a pass.
struct RankedPhrase {
  double weight = 0.0;      // in the pass being ordered
  uint32_t earlier = 0;     // where its weights in the earlier passes are kept
  uint32_t anchorType = 0;  // the type of its anchor
  uint32_t length = 0;
  uint32_t group = 0;
  uint32_t anchor = 0;      // index of the anchor within the phrase
  uint32_t frequency = 0;
  uint32_t firstRank = 0, lastRank = 0;  // its group's, kept here to spare a look-up
  uint32_t rest = UINT32_MAX;            // where a pass keeps its group's further phrases, if it does
  bool alone = false;                    // its group has no other phrase
};

// The counts each phrase claimed in one pass, by start and length; phrases
// that claimed nothing are absent.
using PassCounts = std::unordered_map<uint64_t, uint32_t>;
inline uint64_t phraseKey(uint32_t start, uint32_t length) { return uint64_t{start} << 32 | length; }

class PhraseRanking {
 public:
  // The phrases of the groups. In the claims over the whole corpus a phrase
  // can claim text only when at least two of its occurrences pass the
  // occurrence test and two of its occurrences do not overlap; in the claims
  // file by file (perFile) only when it occurs at least `required` times.
  // Other phrases are left out of every order, since they could never claim
  // anything.
  PhraseRanking(const Corpus& c, const RunIndex& index, const LargeVector<PhraseGroup>& groups,
                const OccurrenceTest& test, const Sentences& sentences, WeightFunction function, bool perFile,
                uint32_t required);

  // The heaviest phrase of every group that has one that can claim, for the
  // pass after the passes whose counts are given (none for the first pass).
  LargeVector<RankedPhrase> groupHeads(const std::vector<PassCounts>& earlierCounts);
  // The phrases of one group that can claim and have from shortest to
  // longest tokens, heaviest first.
  std::vector<RankedPhrase> groupMembers(uint32_t group, const std::vector<PassCounts>& earlierCounts,
                                         uint32_t shortest, uint32_t longest);
  // Whether the pass after the passes whose counts are given can order the
  // groups by upperBound before it weighs their phrases.
  bool hasBounds(const std::vector<PassCounts>& earlierCounts) const;
  // A weight that no phrase of the group with from shortest to longest
  // tokens exceeds, in the first pass: at least the weight that
  // WeightCalculator gives any of them, to the last bit.
  double upperBound(uint32_t group, uint32_t shortest, uint32_t longest);
  // Frees what the bounds needed, once the pass that orders by them is done.
  void boundsDone();
  // Whether a goes before b in the order of the pass they were ranked for.
  bool heavier(const RankedPhrase& a, const RankedPhrase& b) const;

 private:
  // Calls visit(phrase) for every phrase of the groups first .. last (which
  // share their start) that can claim, in ascending order of length.
  // Lengths beyond limit are left out.
  template <class Visit>
  void forEachPhrase(uint32_t first, uint32_t last, const std::vector<PassCounts>& earlierCounts, uint32_t limit,
                     Visit visit);
  struct LargeGroup;
  // The frequency of the phrase of g with length tokens; for a large group,
  // its record, and the slot of its next phrase counted one by one, which the
  // call moves on when it uses it.
  uint32_t frequencyOf(const PhraseGroup& g, uint32_t length, const LargeGroup* large, uint32_t& slot);
  // A frequency that no phrase of group with at most longest tokens exceeds.
  uint32_t mostFrequent(uint32_t group, uint32_t longest);
  // How many occurrences of g pass the test at length tokens, counted one by one.
  uint32_t acceptedAmong(const PhraseGroup& g, uint32_t length, uint64_t tolerance) const;
  bool heavier(const RankedPhrase& a, const double* chainA, const RankedPhrase& b, const double* chainB) const;
  void countLargeGroups();
  void prepareBounds();
  double probabilisticBBound(uint32_t start, uint32_t shortest, uint32_t longest, uint32_t count);

  const Corpus& c;
  const RunIndex& index;
  const LargeVector<PhraseGroup>& groups;
  const OccurrenceTest& test;
  const Sentences& sentences;
  WeightCalculator weights;
  const bool perFile;
  const uint32_t required;
  // When the occurrence test is not trivial, for every group of more than 64
  // occurrences: a span of sentence lengths that holds those around them, and
  // where its phrases between those (see countLargeGroups) find their
  // frequencies, all counted at once, in length order.
  struct LargeGroup {
    uint32_t shortestSentence = 0, longestSentence = 0;
    uint32_t firstSlot = 0;
  };
  std::unordered_map<uint32_t, LargeGroup> largeGroups;
  std::vector<uint32_t> largeFrequencies;
  // With an occurrence test: by rank, the length of the sentence around the
  // token of the rank.
  LargeVector<uint32_t> sentenceByRank;
  std::vector<double> earlierWeights;  // RankedPhrase::earlier points here
  // Reused while walking the phrases of one start.
  std::vector<double> scratchChain, scratchChains;
  std::vector<RankedPhrase> scratchBest;
  std::vector<uint8_t> scratchFound;
  size_t passesRanked = 0;             // earlier weights per phrase
  // Where walks from one start have passed: the sums and anchor after every
  // walkStep tokens from walkStart.
  static constexpr uint32_t walkStep = 256;
  struct WalkStop {
    WeightCalculator::Sums sums;
    uint32_t anchor;
  };
  uint32_t walkStart = UINT32_MAX;
  std::vector<WalkStop> walkStops;
  // For the bounds: sums over stretches of tokens, by the terms the active
  // weight function adds up (see prepareBounds).
  TokenSums boundSums;
  bool boundsReady = false;
  // Scratch of the probabilistic-b bound.
  std::vector<double> typeTerms;
  std::vector<uint32_t> typeStamps;
  uint32_t boundStamp = 0;
  std::vector<uint64_t> wordCounts;
};

}  // namespace iterlex
