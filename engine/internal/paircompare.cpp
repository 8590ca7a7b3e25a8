#include "engine/internal/paircompare.h"

#include <algorithm>

#include "engine/settings.h"

namespace iterlex {

namespace {

constexpr uint32_t none = UINT32_MAX;

// How much a pair may cost this way before it is left to its own run, which
// takes time in proportion to its tokens whatever they share: groups and
// phrases a token, and occurrences looked at a token over all passes.
constexpr uint64_t groupsPerToken = 2, phrasesPerToken = 4, looksPerToken = 64;
constexpr uint64_t leeway = 1024;

}  // namespace

PairComparer::PairComparer(const PairIndex& index)
    : index(index),
      function(settings.weightFunction),
      test(settings.fuzzyLevel),
      fuzzy(settings.fuzzyLevel != 0),
      passes(static_cast<uint32_t>(settings.passes)),
      frequencies(index.typeCount(), 0) {}

void PairComparer::beginRow(uint32_t row) {
  const std::vector<PairIndex::File>& files = index.files();
  for (const auto& [type, count] : files[a].typeCounts) frequencies[type] = 0;
  a = row;
  for (const auto& [type, count] : files[a].typeCounts) frequencies[type] = count;
  buckets.resize(files.size());
  overflowing.assign(files.size(), 0);
  for (auto& bucket : buckets) bucket.clear();
  const std::vector<PairIndex::Share>& shares = index.shares();
  for (const uint32_t s : files[a].shares) {
    const PairIndex::Group& g = index.groups()[shares[s].group];
    for (uint32_t t = g.firstShare; t < g.firstShare + g.shareCount; ++t) {
      const uint32_t b = shares[t].file;
      if (b <= a || overflowing[b]) continue;
      if (buckets[b].size() >= groupsPerToken * (files[a].tokens + files[b].tokens) + leeway) {
        overflowing[b] = 1;
        std::vector<Entry>().swap(buckets[b]);
        continue;
      }
      buckets[b].push_back({s, t});
    }
  }
}

bool PairComparer::compare(uint32_t b, PairSide& first, PairSide& second) {
  const std::vector<PairIndex::File>& files = index.files();
  const PairIndex::File& A = files[a];
  const PairIndex::File& B = files[b];
  first = PairSide{A.tokens - A.sentences, 0, 0.0};
  second = PairSide{B.tokens - B.sentences, 0, 0.0};
  // Without tokens in the first file no phrase can claim in it, so none claims.
  if (A.tokens == 0) return true;
  if (B.tokens == 0 || A.unsure || B.unsure || overflowing[b]) return false;

  uint32_t types = static_cast<uint32_t>(A.typeCounts.size());
  for (const auto& [type, count] : B.typeCounts) {
    types += frequencies[type] == 0;
    frequencies[type] += count;
  }
  tokens = A.tokens + B.tokens;
  sides[0] = Side{&A, 0, PairIndex::Capital};
  // A run that met invalid UTF-8 at the start of a token of the first file
  // ranks the capitals of the second byte by byte.
  sides[1] = Side{&B, A.tokens, A.decoderOff ? PairIndex::CapitalBytewise : PairIndex::Capital};
  weights.reset(function, tokens, types);
  work = 0;
  workLimit = looksPerToken * tokens + leeway;
  bool done = collectPhrases(b);
  for (uint32_t pass = 0; done && pass < passes; ++pass) {
    if (pass > 0) {
      for (Phrase& p : phrases) p.weight = weigh(p, p.count);
      std::stable_sort(phrases.begin(), phrases.end(),
                       [](const Phrase& x, const Phrase& y) { return x.weight > y.weight; });
    }
    done = runPass();
  }
  for (const auto& [type, count] : B.typeCounts) frequencies[type] -= count;
  if (!done) return false;
  for (int side = 0; side < 2; ++side) {
    PairSide& figures = side == 0 ? first : second;
    figures.shared = claimedIn[side];
    if (figures.words > 0) figures.similarity = static_cast<double>(claimedIn[side]) / figures.words;
  }
  return true;
}

// ---- The phrases --------------------------------------------------------------

bool PairComparer::collectPhrases(uint32_t b) {
  entries = &buckets[b];
  phrases.clear();
  sortedFrom.assign(entries->size() * 2, none);
  sortedPool.clear();
  // The phrases the shared groups give at most, and the occurrences the
  // passes would look at with all of them: a pair that shares more than this
  // way is quick for is left to its run before any phrase is weighed.
  uint64_t most = 0, looks = 0;
  for (const Entry& entry : *entries) {
    const PairIndex::Share& shareA = index.shares()[entry.shareA];
    const PairIndex::Share& shareB = index.shares()[entry.shareB];
    const PairIndex::Group& group = index.groups()[shareA.group];
    const uint64_t lengths = group.longest - group.shortest + 1;
    most += lengths;
    looks += lengths * ((shareA.to - shareA.from) + (shareB.to - shareB.from));
  }
  if (most > phrasesPerToken * tokens + leeway || looks * passes > workLimit) return false;
  for (uint32_t e = 0; e < entries->size(); ++e) addPhrasesOf(e);
  // The order of the first pass: by weight, then as discovery first
  // collects them, by anchor type, first start and length from the longest.
  std::sort(phrases.begin(), phrases.end(), [](const Phrase& x, const Phrase& y) {
    if (x.weight != y.weight) return x.weight > y.weight;
    if (x.anchorType != y.anchorType) return x.anchorType < y.anchorType;
    if (x.start != y.start) return x.start < y.start;
    return x.length > y.length;
  });
  return true;
}

// The phrases of one shared group: its lengths from the shortest to the
// longest, each with its words walked once from a representative occurrence.
void PairComparer::addPhrasesOf(uint32_t e) {
  const PairIndex::Share& shareA = index.shares()[(*entries)[e].shareA];
  const PairIndex::Share& shareB = index.shares()[(*entries)[e].shareB];
  const PairIndex::Group& group = index.groups()[shareA.group];
  const uint32_t occurrences = (shareA.to - shareA.from) + (shareB.to - shareB.from);
  const uint32_t rep = sides[0].file->first + sides[0].file->byRank[shareA.from];
  const bool firstLetters = index.flagsOf(rep) & PairIndex::Letters;
  const bool sums = weights.readsSums();
  wordFrequencies.resize(group.longest);
  PairWeights::Sums running;
  uint32_t anchor = 0;
  for (uint32_t j = 0; j < group.longest; ++j) {
    const uint32_t F = frequencies[index.typeOf(rep + j)];
    const bool letters = index.flagsOf(rep + j) & PairIndex::Letters;
    wordFrequencies[j] = F;
    if (sums) weights.add(running, F, letters);
    if (F < wordFrequencies[anchor]) anchor = j;
    const uint32_t length = j + 1;
    if (length < group.shortest) continue;
    const uint32_t start = firstStart(e, length, firstLetters && letters);
    if (start == none) continue;
    const uint32_t frequency = fuzzy ? acceptedInPair(e, length) : occurrences;
    Phrase p{0.0, index.typeOf(rep + anchor), start, length, e, anchor, frequency, 0};
    p.weight = weights.weight(running, frequency, frequency, length, wordFrequencies.data());
    phrases.push_back(p);
  }
  work += group.longest + occurrences;
}

// The first start in the pair's token order at which discovery may record
// the run: one that may begin and end a phrase within a searched sentence.
// A run of two or more words of letters only may stand anywhere.
uint32_t PairComparer::firstStart(uint32_t e, uint32_t length, bool letters) {
  const PairIndex::Share* shares[2] = {&index.shares()[(*entries)[e].shareA], &index.shares()[(*entries)[e].shareB]};
  for (int s = 0; s < 2; ++s) {
    const Side& side = sides[s];
    const PairIndex::Share& share = *shares[s];
    uint32_t best = none;
    for (uint32_t k = share.from; k < share.to; ++k) {
      const uint32_t p = side.file->byRank[k];
      if (p < best && (length >= 2 && letters ? true : allowed(side, p, length))) best = p;
    }
    work += share.to - share.from;
    if (best != none) return side.offset + best;
  }
  return none;
}

bool PairComparer::allowed(const Side& side, uint32_t p, uint32_t length) const {
  const uint32_t t = side.file->first + p;
  const uint8_t first = index.flagsOf(t);
  if (length == 1) {
    // A sentence of one token at the end of the first file is searched when
    // the second begins with a sentence delimiter.
    const bool searched = (first & PairIndex::Searched) ||
                          (side.offset == 0 && side.file->loneTail && p + 1 == side.file->tokens &&
                           sides[1].file->startsWithDelimiter);
    return searched && ((first & PairIndex::Letters) || ((first & PairIndex::RangeStart) && (first & PairIndex::RangeEnd)));
  }
  const uint8_t last = index.flagsOf(t + length - 1);
  return (first & (PairIndex::Letters | PairIndex::RangeStart)) && (last & (PairIndex::Letters | PairIndex::RangeEnd));
}

// The sentence around p when the two files are read as one text: the first
// file's last sentence runs on into the second file's first.
uint32_t PairComparer::sentenceInPair(const Side& side, uint32_t p) const {
  const uint32_t own = index.sentenceOf(side.file->first + p);
  if (side.offset == 0)
    return p + side.file->tailSentence >= side.file->tokens ? own + sides[1].file->headSentence : own;
  return p < side.file->headSentence ? own + sides[0].file->tailSentence : own;
}

uint32_t PairComparer::acceptedInPair(uint32_t e, uint32_t length) const {
  const uint64_t tolerance = test.tolerance(length);
  uint32_t accepted = 0;
  const uint32_t shareIndex[2] = {(*entries)[e].shareA, (*entries)[e].shareB};
  for (int s = 0; s < 2; ++s) {
    const PairIndex::Share& share = index.shares()[shareIndex[s]];
    for (uint32_t k = share.from; k < share.to; ++k)
      accepted += OccurrenceTest::accepts(sentenceInPair(sides[s], sides[s].file->byRank[k]), length, tolerance);
  }
  return accepted;
}

double PairComparer::weigh(const Phrase& p, uint32_t count) {
  const PairIndex::Share& shareA = index.shares()[(*entries)[p.entry].shareA];
  const uint32_t rep = sides[0].file->first + sides[0].file->byRank[shareA.from];
  PairWeights::Sums sums;
  wordFrequencies.resize(p.length);
  for (uint32_t j = 0; j < p.length; ++j) {
    const uint32_t F = frequencies[index.typeOf(rep + j)];
    wordFrequencies[j] = F;
    if (weights.readsSums()) weights.add(sums, F, index.flagsOf(rep + j) & PairIndex::Letters);
  }
  return weights.weight(sums, p.frequency, count, p.length, wordFrequencies.data());
}

// ---- The claims -------------------------------------------------------------------

// One pass: each phrase in turn claims its free occurrences in the first
// file and then in the second, and keeps them only when both gave one.
bool PairComparer::runPass() {
  claimed.assign((tokens + 63) / 64 + 1, 0);
  claimedIn[0] = claimedIn[1] = 0;
  for (Phrase& p : phrases) {
    p.count = 0;
    const Entry& entry = (*entries)[p.entry];
    const PairIndex::Share& shareA = index.shares()[entry.shareA];
    const PairIndex::Share& shareB = index.shares()[entry.shareB];
    work += (shareA.to - shareA.from) + (shareB.to - shareB.from);
    if (work > workLimit) return false;
    takenScratch.clear();
    const uint32_t inA = take(p, sides[0], sortedOccurrences(p.entry, false), shareA.to - shareA.from);
    if (inA == 0) continue;
    const size_t takenInA = takenScratch.size();
    const uint32_t inB = take(p, sides[1], sortedOccurrences(p.entry, true), shareB.to - shareB.from);
    if (inB == 0) {
      for (size_t k = 0; k < takenInA; ++k) mark(takenScratch[k], p.length, false);
      continue;
    }
    p.count = inA + inB;
    claimedIn[0] += inA * p.length;
    claimedIn[1] += inB * p.length;
  }
  return true;
}

// A run's positions list the tokens that begin with a capital first, then
// the others, each in text order: the occurrences come in that order of
// their anchor tokens. Each taken occurrence is marked at once, so that a
// later one overlapping it is not free.
uint32_t PairComparer::take(const Phrase& p, const Side& side, const uint32_t* sorted, uint32_t count) {
  const uint64_t tolerance = fuzzy ? test.tolerance(p.length) : 0;
  const uint32_t first = side.file->first;
  bool capitals = false;
  for (uint32_t k = 0; k < count && !capitals; ++k)
    capitals = index.flagsOf(first + sorted[k] + p.anchor) & side.capitalFlag;
  uint32_t taken = 0;
  for (int run = capitals ? 0 : 1; run < 2; ++run) {
    for (uint32_t k = 0; k < count; ++k) {
      const uint32_t pos = sorted[k];
      if (capitals && static_cast<bool>(index.flagsOf(first + pos + p.anchor) & side.capitalFlag) != (run == 0))
        continue;
      if (fuzzy && !OccurrenceTest::accepts(index.sentenceOf(first + pos), p.length, tolerance)) continue;
      const uint32_t at = side.offset + pos;
      if (anyClaimed(at, p.length)) continue;
      mark(at, p.length, true);
      takenScratch.push_back(at);
      ++taken;
    }
  }
  return taken;
}

const uint32_t* PairComparer::sortedOccurrences(uint32_t e, bool sideB) {
  uint32_t& from = sortedFrom[2 * e + sideB];
  const PairIndex::Share& share = index.shares()[sideB ? (*entries)[e].shareB : (*entries)[e].shareA];
  if (from == none) {
    from = static_cast<uint32_t>(sortedPool.size());
    const std::vector<uint32_t>& byRank = sides[sideB].file->byRank;
    sortedPool.insert(sortedPool.end(), byRank.begin() + share.from, byRank.begin() + share.to);
    std::sort(sortedPool.begin() + from, sortedPool.end());
  }
  return sortedPool.data() + from;
}

bool PairComparer::anyClaimed(uint32_t from, uint32_t length) const {
  uint32_t i = from;
  const uint32_t end = from + length;
  while (i < end) {
    const uint32_t word = i / 64, bit = i % 64;
    const uint32_t span = std::min(64 - bit, end - i);
    const uint64_t mask = (span == 64 ? ~uint64_t{0} : ((uint64_t{1} << span) - 1)) << bit;
    if (claimed[word] & mask) return true;
    i += span;
  }
  return false;
}

void PairComparer::mark(uint32_t from, uint32_t length, bool on) {
  for (uint32_t i = from; i < from + length; ++i) {
    const uint64_t bit = uint64_t{1} << (i % 64);
    if (on)
      claimed[i / 64] |= bit;
    else
      claimed[i / 64] &= ~bit;
  }
}

}  // namespace iterlex
