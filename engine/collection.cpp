#include "engine/collection.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/internal/monitor.h"
#include "engine/internal/runindex.h"

namespace iterlex {

namespace {

// Groups with at most this many occurrences count them one by one.
constexpr uint32_t smallGroup = 64;

// A Fenwick tree of counts by rank.
class RankCounts {
 public:
  explicit RankCounts(uint32_t size) : tree(size_t{size} + 1) {
    fillChecked(tree.data(), tree.data() + tree.size(), 0u);
  }
  void add(uint32_t rank) {
    for (uint32_t i = rank + 1; i < tree.size(); i += i & (0 - i)) ++tree[i];
  }
  // Counted ranks below end.
  uint32_t below(uint32_t end) const {
    uint32_t sum = 0;
    for (uint32_t i = end; i > 0; i -= i & (0 - i)) sum += tree[i];
    return sum;
  }

 private:
  LargeVector<uint32_t> tree;
};

// The shortest and longest sentence of every block of 256 ranks, and of every
// run of 2^k blocks (runs[k]), so that those of any stretch of ranks are read
// in two looks however long it is: nested groups would otherwise read the
// same ranks over and over. The blocks at the ends of a stretch count whole,
// so the span read may be wider than the stretch's own.
class SentenceSpans {
 public:
  explicit SentenceSpans(const LargeVector<uint32_t>& sentenceByRank) {
    const size_t n = sentenceByRank.size();
    const size_t blocks = (n >> blockShift) + 1;
    runs.emplace_back(blocks, Span{UINT32_MAX, 0});
    for (size_t r = 0; r < n; ++r) {
      if ((r & 0xFFFF) == 0) checkCancel();
      Span& span = runs[0][r >> blockShift];
      span.first = std::min(span.first, sentenceByRank[r]);
      span.second = std::max(span.second, sentenceByRank[r]);
    }
    for (size_t width = 2; width <= blocks; width *= 2) {
      checkCancel();
      const std::vector<Span>& halves = runs.back();
      std::vector<Span> level(blocks - width + 1);
      for (size_t b = 0; b < level.size(); ++b) level[b] = joined(halves[b], halves[b + width / 2]);
      runs.push_back(std::move(level));
    }
  }

  // The shortest and longest sentence of the ranks first .. last, or a wider span.
  std::pair<uint32_t, uint32_t> around(uint32_t first, uint32_t last) const {
    const size_t a = first >> blockShift, b = last >> blockShift;
    const auto k = static_cast<unsigned>(std::bit_width(b - a + 1)) - 1;
    return joined(runs[k][a], runs[k][b + 1 - (size_t{1} << k)]);
  }

 private:
  using Span = std::pair<uint32_t, uint32_t>;
  static constexpr unsigned blockShift = 8;
  static Span joined(const Span& x, const Span& y) {
    return {std::min(x.first, y.first), std::max(x.second, y.second)};
  }
  std::vector<std::vector<Span>> runs;
};

}  // namespace

int64_t TokenSums::before(uint32_t i) const {
  // From the kept sum nearer to i: the one at the end of i's block, when it
  // is kept, less the terms from i on, or the one at its start plus those
  // before i. Whole numbers: either way the same sum.
  const uint32_t low = i / block * block, high = low + block;
  if (i - low > block / 2 && high <= count) {
    int64_t sum = prefix[high / block];
    for (uint32_t k = i; k < high; ++k) sum -= terms[tokens[k].wordType];
    return sum;
  }
  int64_t sum = prefix[low / block];
  for (uint32_t k = low; k < i; ++k) sum += terms[tokens[k].wordType];
  return sum;
}

int64_t TokenSums::sum(uint32_t from, uint32_t to) const {
  if (to - from > block) {
    // The bounds of one start ask for sums from it again and again.
    if (from != lastFrom) {
      lastFrom = from;
      beforeLastFrom = before(from);
    }
    return before(to) - beforeLastFrom;
  }
  int64_t sum = 0;
  for (uint32_t k = from; k < to; ++k) sum += terms[tokens[k].wordType];
  return sum;
}

// The sum is exact; its conversion to double may round, by a relative
// 2^-53 at most, which the factors below more than cover.
double TokenSums::upper(uint32_t from, uint32_t to) const {
  const double sum = static_cast<double>(this->sum(from, to)) / scale;
  return sum >= 0 ? sum * (1 + 0x1p-50) : sum * (1 - 0x1p-50);
}

double TokenSums::lower(uint32_t from, uint32_t to) const {
  const double sum = static_cast<double>(this->sum(from, to) - (to - from)) / scale;
  return sum >= 0 ? sum * (1 - 0x1p-50) : sum * (1 + 0x1p-50);
}

PhraseRanking::PhraseRanking(const Corpus& c, const RunIndex& index, const LargeVector<PhraseGroup>& groups,
                             const OccurrenceTest& test, const Sentences& sentences, WeightFunction function,
                             bool perFile, uint32_t required)
    : c(c),
      index(index),
      groups(groups),
      test(test),
      sentences(sentences),
      weights(c, function),
      perFile(perFile),
      required(required) {
  if (!test.acceptsEverything()) countLargeGroups();
}

// The sentence lengths by rank; and for every phrase of a large group, the
// occurrences whose sentence is short enough. An occurrence passes the test
// from some length on, since a length plus its tolerance (the longest
// sentence it accepts) only grows with the length: a phrase that accepts
// less than the shortest sentence around its group's occurrences has none,
// one that accepts the longest has them all. The phrases between are counted all
// at once: ranks enter a Fenwick tree in order of their sentence length while
// the phrases are answered in order of the longest sentence they accept.
void PhraseRanking::countLargeGroups() {
  // The length of every rank's sentence, read in rank order by the small
  // groups' counts, which would otherwise look up a token, its sentence and
  // the sentence's bounds for every occurrence.
  const uint32_t n = index.size();
  sentenceByRank.resize(n);
  for (uint32_t r = 0; r < n; ++r) {
    if ((r & 0xFFFF) == 0) checkCancel();
    if (r + 16 < n) sentences.prefetch(index.tokenAt(r + 16));
    sentenceByRank[r] = sentences.lengthAround(index.tokenAt(r));
  }
  struct Query {
    uint64_t longestSentence;
    uint32_t first, last;  // ranks
    uint32_t slot;
  };
  // The first length from from on, up to past, that accepts a sentence of
  // sentence tokens; past when none does.
  auto firstAccepting = [&](uint32_t from, uint32_t past, uint64_t sentence) {
    while (from < past) {
      const uint32_t middle = from + (past - from) / 2;
      if (test.longestSentence(middle) >= sentence)
        past = middle;
      else
        from = middle + 1;
    }
    return from;
  };
  // The lengths of each large group whose phrases are counted one by one,
  // from begin to end; counted first, so that the lists are not copied as
  // they grow: on a text with very many such phrases one copy takes seconds,
  // with no look at the cancel flag.
  struct Between {
    uint32_t group, begin, end;
  };
  std::vector<Between> between;
  const SentenceSpans spans(sentenceByRank);
  size_t phrases = 0;
  for (uint32_t g = 0; g < groups.size(); ++g) {
    const PhraseGroup& group = groups[g];
    if (group.occurrences() <= smallGroup) continue;
    LargeGroup& large = largeGroups[g];
    spendWork(1);
    std::tie(large.shortestSentence, large.longestSentence) = spans.around(group.firstRank, group.lastRank);
    const uint32_t past = group.longest + 1;
    const uint32_t begin = firstAccepting(group.shortest, past, large.shortestSentence);
    const uint32_t end = firstAccepting(begin, past, large.longestSentence);
    if (begin == end) continue;
    between.push_back({g, begin, end});
    for (uint32_t length = begin; length < end; ++length) {
      spendWork(1);
      phrases += group.mayEndAt(c, group.start + length - 1);
    }
  }
  std::vector<Query> queries;
  queries.reserve(phrases);
  largeFrequencies.reserve(phrases);
  for (const Between& b : between) {
    const PhraseGroup& group = groups[b.group];
    largeGroups[b.group].firstSlot = static_cast<uint32_t>(largeFrequencies.size());
    for (uint32_t length = b.begin; length < b.end; ++length) {
      spendWork(1);
      if (!group.mayEndAt(c, group.start + length - 1)) continue;
      queries.push_back({test.longestSentence(length), group.firstRank, group.lastRank,
                         static_cast<uint32_t>(largeFrequencies.size())});
      largeFrequencies.push_back(0);
    }
  }
  if (queries.empty()) return;
  sortChecked(queries.begin(), queries.end(),
              [](const Query& a, const Query& b) { return a.longestSentence < b.longestSentence; });
  // As long as the text: large arrays, filled with a look at the cancel flag.
  LargeVector<uint32_t> byLength(n);  // ranks by the length of their token's sentence
  prefaultChecked(byLength.data(), size_t{n} * sizeof(uint32_t));  // written in no order
  // shorter[L]: the ranks whose sentence is shorter than L tokens.
  LargeVector<uint32_t> shorter(size_t{n} + 2);
  fillChecked(shorter.data(), shorter.data() + shorter.size(), 0u);
  for (uint32_t r = 0; r < n; ++r) {
    if ((r & 0xFFFFF) == 0) checkCancel();
    ++shorter[sentenceByRank[r] + 1];
  }
  for (size_t i = 1; i < shorter.size(); ++i) {
    if ((i & 0xFFFFF) == 0) checkCancel();
    shorter[i] += shorter[i - 1];
  }
  {
    LargeVector<uint32_t> next(size_t{n} + 1);
    for (size_t i = 0; i < next.size(); ++i) {
      if ((i & 0xFFFFF) == 0) checkCancel();
      next[i] = shorter[i];
    }
    for (uint32_t r = 0; r < n; ++r) {
      if ((r & 0xFFFF) == 0) checkCancel();
      byLength[next[sentenceByRank[r]]++] = r;
    }
  }
  RankCounts counts(n);
  uint32_t entered = 0;
  for (const Query& q : queries) {
    spendWork(1);
    // The ranks whose sentence is at most q.longestSentence tokens long.
    const uint32_t accepted = q.longestSentence >= n ? n : shorter[q.longestSentence + 1];
    while (entered < accepted) {
      if ((entered & 0xFFFF) == 0) checkCancel();
      counts.add(byLength[entered++]);
    }
    largeFrequencies[q.slot] = counts.below(q.last + 1) - counts.below(q.first);
  }
}

uint32_t PhraseRanking::frequencyOf(const PhraseGroup& g, uint32_t length, const LargeGroup* large, uint32_t& slot) {
  if (test.acceptsEverything()) return g.occurrences();
  if (large) {
    const uint64_t longest = test.longestSentence(length);
    if (longest < large->shortestSentence) return 0;
    if (longest >= large->longestSentence) return g.occurrences();
    return largeFrequencies[slot++];
  }
  return acceptedAmong(g, length, test.tolerance(length));
}

uint32_t PhraseRanking::acceptedAmong(const PhraseGroup& g, uint32_t length, uint64_t tolerance) const {
  uint32_t accepted = 0;
  for (uint32_t r = g.firstRank; r <= g.lastRank; ++r)
    accepted += OccurrenceTest::accepts(sentenceByRank[r], length, tolerance);
  return accepted;
}

// A phrase's frequency only grows with its length (see countLargeGroups):
// that of the longest phrase walked bounds them all. Over the whole corpus, a
// group whose longest phrase passes fewer than twice has no phrase that can
// claim, and its walk is spared: on text whose sentences are far longer than
// its repeats, that is nearly every group.
uint32_t PhraseRanking::mostFrequent(uint32_t group, uint32_t longest) {
  const PhraseGroup& g = groups[group];
  const uint32_t length = std::min(longest, g.longest);
  if (length < g.shortest) return 0;
  if (g.occurrences() > smallGroup)
    return test.longestSentence(length) < largeGroups.at(group).shortestSentence ? 0 : g.occurrences();
  return acceptedAmong(g, length, test.tolerance(length));
}

template <class Visit>
void PhraseRanking::forEachPhrase(uint32_t first, uint32_t last, const std::vector<PassCounts>& earlierCounts,
                                  uint32_t limit, Visit visit) {
  const uint32_t p = groups[first].start;
  const token* tokens = c.tokens.data() + p;
  WeightCalculator::Sums sums;
  uint32_t anchor = 0;
  uint32_t g = last;
  // Group g when it is large, and the slot of its next phrase among the
  // large groups' frequencies.
  const LargeGroup* large = nullptr;
  uint32_t slot = 0;
  auto firstSlot = [&](uint32_t group) {
    large = nullptr;
    if (largeGroups.empty()) return;
    if (auto it = largeGroups.find(group); it != largeGroups.end()) {
      large = &it->second;
      slot = large->firstSlot;
    }
  };
  firstSlot(g);
  std::vector<double>& chain = scratchChain;
  chain.assign(earlierCounts.size(), 0.0);
  const uint32_t longest = std::min(groups[first].longest, limit);
  // One group: the walk may resume where an earlier walk from the same start
  // passed, with the sums and anchor it had there (the same sums, added in
  // the same order), as long as that is before the group's shortest phrase.
  const bool resumable = first == last;
  if (walkStart != p) {
    walkStart = p;
    walkStops.clear();
  }
  uint32_t j = 0;
  if (resumable) {
    const size_t stop = std::min<size_t>((groups[first].shortest - 1) / walkStep, walkStops.size());
    if (stop > 0) {
      sums = walkStops[stop - 1].sums;
      anchor = walkStops[stop - 1].anchor;
      j = static_cast<uint32_t>(stop * walkStep);
    }
  }
  for (; j < longest; ++j) {
    if ((j & 0xFFF) == 0xFFF) spendWork(0x1000);
    weights.add(sums, tokens[j].wordType);
    if (c.typeOf(tokens[j]).frequency < c.typeOf(tokens[anchor]).frequency) anchor = j;
    const uint32_t length = j + 1;
    if (length % walkStep == 0 && walkStops.size() == length / walkStep - 1) walkStops.push_back({sums, anchor});
    while (length > groups[g].longest) firstSlot(--g);
    const PhraseGroup& group = groups[g];
    if (length < group.shortest || !group.mayEndAt(c, p + j)) continue;
    const uint32_t frequency = frequencyOf(group, length, large, slot);
    if (perFile ? group.occurrences() < required
                : frequency < 2 || group.latestStart - group.earliestStart < length)
      continue;
    // Weights of the earlier passes first: each pass weighs with the counts of the one before.
    uint32_t count = frequency;
    double weight = 0.0;
    for (size_t pass = 0; pass <= earlierCounts.size(); ++pass) {
      if (pass > 0) {
        const auto it = earlierCounts[pass - 1].find(phraseKey(p, length));
        count = it == earlierCounts[pass - 1].end() ? 0 : it->second;
      }
      weight = weights.weight(sums, frequency, count, length, tokens);
      if (pass < earlierCounts.size()) chain[earlierCounts.size() - 1 - pass] = weight;
    }
    RankedPhrase phrase;
    phrase.earlier = 0;
    phrase.weight = weight;
    phrase.anchorType = tokens[anchor].wordType;
    phrase.length = length;
    phrase.group = g;
    phrase.anchor = anchor;
    phrase.frequency = frequency;
    phrase.firstRank = group.firstRank;
    phrase.lastRank = group.lastRank;
    phrase.alone = group.shortest == group.longest;
    visit(phrase, chain);
  }
}

bool PhraseRanking::heavier(const RankedPhrase& a, const double* chainA, const RankedPhrase& b,
                            const double* chainB) const {
  if (a.weight != b.weight) return a.weight > b.weight;
  for (size_t i = 0; i < passesRanked; ++i)
    if (chainA[i] != chainB[i]) return chainA[i] > chainB[i];
  if (a.anchorType != b.anchorType) return a.anchorType < b.anchorType;
  if (a.group != b.group && groups[a.group].start != groups[b.group].start)
    return groups[a.group].start < groups[b.group].start;
  return a.length > b.length;
}

bool PhraseRanking::heavier(const RankedPhrase& a, const RankedPhrase& b) const {
  return heavier(a, earlierWeights.data() + a.earlier, b, earlierWeights.data() + b.earlier);
}

LargeVector<RankedPhrase> PhraseRanking::groupHeads(const std::vector<PassCounts>& earlierCounts) {
  earlierWeights.clear();
  passesRanked = earlierCounts.size();
  LargeVector<RankedPhrase> heads;
  heads.reserve(groups.size());
  for (uint32_t first = 0; first < groups.size();) {
    if ((first & 0xFFF) == 0) checkpoint(static_cast<double>(first) / groups.size());
    uint32_t last = first;
    while (last + 1 < groups.size() && groups[last + 1].start == groups[first].start) ++last;
    // The sentence lengths of the groups ahead lie anywhere: ask for them early.
    if (!sentenceByRank.empty() && last + 16 < groups.size())
      __builtin_prefetch(sentenceByRank.data() + groups[last + 16].firstRank);
    const uint32_t count = last - first + 1;
    const size_t chainLength = earlierCounts.size();
    std::vector<RankedPhrase>& best = scratchBest;
    std::vector<double>& bestChain = scratchChains;  // chainLength weights a group
    std::vector<uint8_t>& found = scratchFound;
    best.resize(count);
    bestChain.resize(count * chainLength);
    found.assign(count, 0);
    forEachPhrase(first, last, earlierCounts, UINT32_MAX,
                  [&](const RankedPhrase& phrase, const std::vector<double>& chain) {
      const uint32_t i = phrase.group - first;
      double* kept = bestChain.data() + i * chainLength;
      if (found[i] && !heavier(phrase, chain.data(), best[i], kept)) return;
      best[i] = phrase;
      std::copy(chain.begin(), chain.end(), kept);
      found[i] = 1;
    });
    for (uint32_t i = 0; i < count; ++i) {
      if (!found[i]) continue;
      best[i].earlier = static_cast<uint32_t>(earlierWeights.size());
      const double* kept = bestChain.data() + i * chainLength;
      earlierWeights.insert(earlierWeights.end(), kept, kept + chainLength);
      heads.push_back(best[i]);
    }
    first = last + 1;
  }
  return heads;
}

std::vector<RankedPhrase> PhraseRanking::groupMembers(uint32_t group, const std::vector<PassCounts>& earlierCounts,
                                                       uint32_t shortest, uint32_t longest) {
  std::vector<RankedPhrase> members;
  if (!perFile && !test.acceptsEverything() && mostFrequent(group, longest) < 2) return members;
  forEachPhrase(group, group, earlierCounts, longest, [&](RankedPhrase phrase, const std::vector<double>& chain) {
    if (phrase.length < shortest) return;
    phrase.earlier = static_cast<uint32_t>(earlierWeights.size());
    earlierWeights.insert(earlierWeights.end(), chain.begin(), chain.end());
    members.push_back(phrase);
  });
  std::sort(members.begin(), members.end(),
            [&](const RankedPhrase& a, const RankedPhrase& b) { return heavier(a, b); });
  return members;
}

void PhraseRanking::boundsDone() {
  boundSums.clear();
  boundsReady = false;
  std::vector<double>().swap(typeTerms);
  std::vector<uint32_t>().swap(typeStamps);
}

bool PhraseRanking::hasBounds(const std::vector<PassCounts>& earlierCounts) const {
  return earlierCounts.empty() &&
         (weights.active() != WeightFunction::probabilisticB || test.acceptsEverything());
}

// The sums that bound the weights of the active function: of ln N - ln F
// (with count and length, the larger part of the probabilistic weight, and
// through ln Q = -(that sum) its share Q), of 1 / F, and of ln(A / F) over the
// words of letters whose A / F exceeds 1.
void PhraseRanking::prepareBounds() {
  boundsReady = true;
  switch (weights.active()) {
    case WeightFunction::probabilistic:
      boundSums.build(c, [&](uint32_t t) { return weights.logTokens() - weights.logOf(t); });
      break;
    case WeightFunction::inverseWordFrequency:
      boundSums.build(c, [&](uint32_t t) { return weights.inverseOf(t); });
      break;
    case WeightFunction::relativeWordFrequency:
      boundSums.build(c, [&](uint32_t t) { return std::max(0.0, std::log(weights.relativeOf(t))); });
      break;
    default:
      break;
  }
}

// Every phrase asked about has from a to b tokens and a count and frequency of at most its occurrences (kmax); in the claims
// over the whole corpus, at least two (kmin) when a fuzzy level counts them
// one by one. Each term of a weight is bounded on its own by where it is
// largest; the margin covers every rounding of the computed weight (each of
// its sums of up to b terms errs by less than b + 16 units of the last place
// of the sum of the terms' sizes).
double PhraseRanking::upperBound(uint32_t group, uint32_t shortest, uint32_t longest) {
  if (!boundsReady) prepareBounds();
  const PhraseGroup& g = groups[group];
  const uint32_t p = g.start, a = shortest, b = longest;
  const uint32_t kmax = g.occurrences();
  const uint32_t kmin = test.acceptsEverything() ? kmax : perFile ? 0 : 2;
  constexpr double eps = std::numeric_limits<double>::epsilon();
  const double relative = (b + 16.0) * 8 * eps + 1e-12;
  const double infinity = std::numeric_limits<double>::infinity();
  switch (weights.active()) {
    case WeightFunction::phraseFrequency: return kmax;
    case WeightFunction::phraseLength: return b;
    case WeightFunction::frequencyTimesLength: return static_cast<double>(uint64_t{kmax} * uint64_t{b});
    case WeightFunction::inverseWordFrequency:
      return kmax * boundSums.upper(p, p + b) * (1 + relative);
    case WeightFunction::relativeWordFrequency: {
      // Every factor A / F below 1 only lowers the product.
      const double product = std::exp(boundSums.upper(p, p + b)) * (1 + 1e-12);
      return kmax * product * b * (1 + relative);
    }
    case WeightFunction::probabilistic: {
      const double n = weights.tokens();
      const double G = weights.logFactorialOf(kmax);
      // The sum C only grows with the count and shrinks with the length; its
      // terms are never negative, so its first terms bound it from below.
      const double C = weights.sumOfLogs(std::min<uint32_t>(kmin, 64), b);
      const double E = kmax * boundSums.upper(p, p + b);  // -E = k (L ln N - sum of ln F)
      // -R = (N - k L) (-ln(1 - Q)) grows with Q, which only shrinks with the length.
      double R = 0.0;
      if (n > static_cast<double>(kmin) * a) {
        const double share = std::exp(-boundSums.lower(p, p + a)) * (1 + (a + 16.0) * 8 * eps) + eps;
        if (share >= 1.0) return infinity;
        R = (n - static_cast<double>(kmin) * a) * -std::log1p(-share) * (1 + 1e-12);
      }
      const double size = G + C + E + R + 2.0 * kmax * b * weights.logTokens() + 1;
      return G - C + E + R + size * relative;
    }
    case WeightFunction::probabilisticB: return probabilisticBBound(p, a, b, kmax);
  }
  return infinity;
}

// probabilistic-b with count k (every occurrence counts) and length L is
//   ln k! - sum over i of ln(N - iL + 1) + sum over the words j of t(F_j)
//         - sum over i of (N - iL) ln(1 - Q_i),
// where t(F) = k ln N - ln(F! / (F - min(k, F))!) is never negative, since
// no factor of F! / (F - m)! exceeds N, and Q_i, the product over the words
// with F_j > i of (F_j - i) / N, only shrinks as words are added. So for
// lengths a to b: the first sum at most that of b, the words' sum at most
// that of b's words, and the last at most that of a's words (where Q_i of a
// is 1 while a longer phrase's may not be, -ln(1 - Q) <= ln N, as such a Q is
// at most (N - 1) / N).
double PhraseRanking::probabilisticBBound(uint32_t p, uint32_t a, uint32_t b, uint32_t k) {
  constexpr double eps = std::numeric_limits<double>::epsilon();
  const double n = weights.tokens(), logN = weights.logTokens();
  const token* tokens = c.tokens.data() + p;
  const double G = weights.logFactorialOf(k);
  const double C = weights.sumOfLogs(std::min<uint32_t>(k, 64), b);
  // t(F) by type, for this k.
  ++boundStamp;
  if (typeTerms.size() < c.types.size()) {
    typeTerms.resize(c.types.size());
    typeStamps.resize(c.types.size(), 0);
  }
  auto termOf = [&](uint32_t type) {
    if (typeStamps[type] != boundStamp) {
      typeStamps[type] = boundStamp;
      const double F = c.types[type].frequency;
      const double m = std::min<double>(k, F);
      typeTerms[type] = k * logN - (std::lgamma(F + 1) - std::lgamma(F - m + 1));
    }
    return typeTerms[type];
  };
  double T = 0.0;
  for (uint32_t j = 0; j < b; ++j) T += std::max(0.0, termOf(tokens[j].wordType));
  spendWork(b);
  // The words of the first a tokens, each type once with its count.
  wordCounts.clear();
  for (uint32_t j = 0; j < a; ++j) wordCounts.push_back(uint64_t{c.typeOf(tokens[j]).frequency} << 32 | 1);
  std::sort(wordCounts.begin(), wordCounts.end());
  size_t kinds = 0;
  for (size_t j = 0; j < wordCounts.size(); ++j) {
    if (kinds > 0 && wordCounts[kinds - 1] >> 32 == wordCounts[j] >> 32)
      ++wordCounts[kinds - 1];
    else
      wordCounts[kinds++] = wordCounts[j];
  }
  wordCounts.resize(kinds);
  const double largestLog = logN + 1e-6;
  double R = 0.0;
  for (uint32_t i = 1; i <= k && n > static_cast<double>(i) * a; ++i) {
    double logQ = 0.0;
    bool someAbove = false;
    for (uint64_t entry : wordCounts) {
      const double F = static_cast<double>(entry >> 32);
      if (F <= i) continue;
      someAbove = true;
      logQ += static_cast<double>(entry & 0xFFFFFFFF) * std::log((F - i) / n);
    }
    double term = largestLog;
    if (someAbove) {
      const double share = std::exp(logQ * (1 - 1e-12)) * (1 + (a + 16.0) * 8 * eps) + eps;
      if (share < 1.0) term = std::min(term, -std::log1p(-share) * (1 + 1e-12));
    }
    R += (n - static_cast<double>(i) * a) * term;
  }
  spendWork(uint64_t{k} * kinds / 8 + 1);
  // Each partial sum of the computed weight errs by at most eps times the sum
  // of the sizes of all its terms; there are k (b + 3) of them.
  const double sizes = G + C + k * b * logN + T + R + k * (n + static_cast<double>(k) * b) * (logN + 1) + 1;
  const double margin = ((static_cast<double>(k) * (b + 3) + 64) * 2 * eps + 1e-12) * sizes;
  return G - C + T + R + margin;
}

}  // namespace iterlex
