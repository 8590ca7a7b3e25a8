#include "engine/discovery.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_set>

#include "engine/charclass.h"
#include "engine/internal/monitor.h"
#include "engine/internal/runindex.h"
#include "engine/settings.h"

namespace iterlex {

OccurrenceTest::OccurrenceTest(int32_t level) {
  if (level == 100) {
    kind = WholeSentence;
  } else if (level != 0) {
    kind = Fuzzy;
    fuzzyFactor = static_cast<double>(100 - level) / level;
  }
}

uint64_t OccurrenceTest::tolerance(uint32_t length) const {
  if (kind == Any) return UINT64_MAX;
  if (kind == WholeSentence) return 0;
  // The exact product x * f is p + err; truncating it differs from truncating
  // p only where p is a whole number and err points back toward zero.
  const double x = length + 0.5;
  const double p = x * fuzzyFactor;
  const double err = std::fma(x, fuzzyFactor, -p);
  double whole = std::trunc(p);
  if (whole == p && p > 0 && err < 0) whole -= 1;
  return whole > 0 ? static_cast<uint64_t>(whole) : 0;
}

Sentences::Sentences(const Corpus& c, const OccurrenceTest& test) {
  if (test.acceptsEverything()) return;
  sentenceOf.resize(c.tokenCount);
  starts.push_back(0);
  for (uint32_t i = 0; i < c.tokenCount; ++i) {
    if ((i & 0xFFFFF) == 0) checkCancel();
    sentenceOf[i] = static_cast<uint32_t>(starts.size() - 1);
    if (!isSentenceDelimiter(c.tokens[i])) continue;
    ends.push_back(i);
    starts.push_back(i + 1);
  }
  ends.push_back(c.tokenCount);
}

namespace {

// A range of tokens searched for phrases, first .. last inclusive; an open
// start (end) lets a phrase begin (end) at the range's bound whatever its type.
struct Range {
  uint32_t first, last;
  bool openStart, openEnd;
};

class Discovery {
 public:
  explicit Discovery(const RunIndex& index)
      : index(index),
        c(corpus),
        minWords(static_cast<uint32_t>(std::max(settings.minWords, 1))),
        maxWords(settings.maxWords > 0 ? static_cast<uint32_t>(settings.maxWords) : 0),
        sentenceLevel(settings.fuzzyLevel == 100) {}

  FoundPhrases run();

 private:
  void scanRange(uint32_t first, uint32_t last);
  void findRepeats(Range r);
  // How far the ends of a range have been looked at: the farthest end allowed
  // from a start never moves back as the start moves on, so the last allowed
  // end seen holds for every later start of the range and of what follows a
  // split in it (the same last token).
  struct EndScan {
    uint32_t scanned;
    uint32_t lastAllowed = UINT32_MAX;
  };
  // Tries the starts from `from` on; returns the type that occurs once and
  // splits the range, with the start it was met from, or nothing.
  bool sweepStarts(const Range& r, uint32_t from, EndScan& ends, uint32_t* split, uint32_t* splitStart);
  void recordPhrasesFrom(const Range& r, uint32_t p, uint32_t q1);
  void findSentenceRepeat(uint32_t first, uint32_t last);

  // What discovery asks of every token, one byte a token.
  enum Flag : uint8_t { Letters = 1, Once = 2, Delimiter = 4 };
  bool allLetters(uint32_t i) const { return flags[i] & Letters; }
  bool occursOnce(uint32_t i) const { return flags[i] & Once; }
  bool mayBegin(const Range& r, uint32_t p) const { return (p == r.first && r.openStart) || allLetters(p); }
  bool mayEnd(const Range& r, uint32_t q) const { return (q == r.last && r.openEnd) || allLetters(q); }
  // The first token at or after i whose type occurs once; tokenCount if none.
  uint32_t nextOnce(uint32_t i);
  // The words of letters only among the tokens from .. to - 1: how many, and
  // the first of them.
  uint32_t lettersBetween(uint32_t from, uint32_t to) const;
  uint32_t firstLetters(uint32_t from) const;
  // Counts work done, handing it to the run's count now and then.
  void spend(uint64_t work) {
    budget += work;
    if (budget >= 4096) {
      spendWork(budget);
      budget = 0;
    }
  }
  // Whether the phrase of the interval at this length was found before; records it.
  bool seenBefore(const RunInterval& interval, uint32_t length);

  const RunIndex& index;
  const Corpus& c;
  const uint32_t minWords, maxWords;
  const bool sentenceLevel;
  FoundPhrases found;
  LargeVector<uint8_t> flags;
  // A bit a token: its type is all letters; and by word of 64 tokens, the
  // words of letters before it.
  LargeVector<uint64_t> letterBits;
  LargeVector<uint32_t> lettersBefore;
  uint64_t budget = 0;
  uint32_t onceAt = 0;  // the answer of the last nextOnce call, never decreasing
  // Phrases that may begin or end with a token that is not a word of letters,
  // by first rank and length: only they can occur before their first start.
  std::unordered_set<uint64_t> boundPhrases;
};

uint32_t Discovery::nextOnce(uint32_t i) {
  if (onceAt < i) onceAt = i;
  while (onceAt < c.tokenCount && !occursOnce(onceAt)) ++onceAt;
  return onceAt;
}

uint32_t Discovery::lettersBetween(uint32_t from, uint32_t to) const {
  auto below = [&](uint32_t i) {
    const uint64_t mask = (uint64_t{1} << (i % 64)) - 1;
    return lettersBefore[i / 64] + static_cast<uint32_t>(std::popcount(letterBits[i / 64] & mask));
  };
  return below(to) - below(from);
}

uint32_t Discovery::firstLetters(uint32_t from) const {
  size_t w = from / 64;
  uint64_t word = letterBits[w] & (~uint64_t{0} << (from % 64));
  while (!word) word = letterBits[++w];
  return static_cast<uint32_t>(w * 64 + std::countr_zero(word));
}

bool Discovery::seenBefore(const RunInterval& interval, uint32_t length) {
  return !boundPhrases.insert(uint64_t{interval.first()} << 32 | length).second;
}

FoundPhrases Discovery::run() {
  corpus.sentenceCount = 0;
  for (filedata& f : corpus.files) f.sentences = 0;
  if (c.tokenCount == 0) return found;
  flags.resize(c.tokenCount);
  letterBits.assign(size_t{c.tokenCount} / 64 + 2, 0);
  // A token's flags are its type's.
  std::vector<uint8_t> typeFlags(c.typeCount);
  for (uint32_t t = 0; t < c.typeCount; ++t) {
    const type& ty = c.types[t];
    const bool delimiter = charClassOf(static_cast<unsigned char>(typeText(ty)[0])) == SentenceDelimiter;
    typeFlags[t] = static_cast<uint8_t>((ty.allLetters ? Letters : 0) | (ty.frequency == 1 ? Once : 0) |
                                        (delimiter ? Delimiter : 0));
  }
  for (uint32_t t = 0; t < c.tokenCount; ++t) {
    if ((t & 0xFFFFF) == 0) checkCancel();
    flags[t] = typeFlags[c.tokens[t].wordType];
    if (flags[t] & Letters) letterBits[t / 64] |= uint64_t{1} << (t % 64);
  }
  lettersBefore.resize(letterBits.size());
  for (uint32_t w = 0, sum = 0; w < letterBits.size(); ++w) {
    lettersBefore[w] = sum;
    sum += static_cast<uint32_t>(std::popcount(letterBits[w]));
  }
  // Room for about as many groups as there are starts of a run that repeats
  // and did not occur before (a few more than are found, on most texts; none
  // without an index, when no word occurs twice): growing a step at a time
  // would copy them and clear new memory each time, while room never used is
  // never touched.
  size_t newRuns = 0;
  for (uint32_t t = 0; t < index.size(); ++t) {
    if ((t & 0xFFFFF) == 0) checkCancel();
    const uint32_t repeat = index.longestRepeat(t);
    newRuns += repeat >= minWords && index.longestEarlier(t) < repeat;
  }
  found.groups.reserve(newRuns);
  uint32_t rangeStart = 0;
  uint32_t file = 0;
  for (uint32_t t = 0; t < c.tokenCount; ++t) {
    if ((t & 0xFFFF) == 0) checkpoint(static_cast<double>(t) / c.tokenCount);
    const bool delimiter = flags[t] & Delimiter;
    bool enteredFile = false;
    while (&c.tokens[t] >= c.files[file + 1].firstToken) {
      ++file;
      enteredFile = true;
    }
    if (enteredFile && !delimiter) {
      if (t - rangeStart >= 2) scanRange(rangeStart, t - 1);
      rangeStart = t;
    }
    if (delimiter) {
      if (t > rangeStart) scanRange(rangeStart, t - 1);
      rangeStart = t + 1;
      ++corpus.sentenceCount;
      ++corpus.files[file].sentences;
    }
  }
  if (c.tokenCount - rangeStart >= 2) scanRange(rangeStart, c.tokenCount - 1);
  return std::move(found);
}

void Discovery::scanRange(uint32_t first, uint32_t last) {
  if (sentenceLevel)
    findSentenceRepeat(first, last);
  else
    findRepeats(Range{first, last, true, true});
}

// A type that occurs once splits the range: the part before it is searched
// again with the split as its closed end, from the start the split was met
// at (the starts before it gave all they can), and the search goes on after
// it in a loop, so that no input can make the nesting deep.
void Discovery::findRepeats(Range r) {
  uint32_t from = r.first;
  EndScan ends{r.first};
  for (;;) {
    uint32_t split = 0, splitStart = 0;
    if (!sweepStarts(r, from, ends, &split, &splitStart)) return;
    if (split > r.first) {
      EndScan leftEnds{splitStart};
      sweepStarts(Range{r.first, split - 1, r.openStart, false}, splitStart, leftEnds, &split, &splitStart);
    }
    if (split >= r.last) return;
    r = Range{split + 1, r.last, false, r.openEnd};
    from = r.first;
  }
}

bool Discovery::sweepStarts(const Range& r, uint32_t from, EndScan& ends, uint32_t* split, uint32_t* splitStart) {
  for (uint32_t p = from; p + minWords - 1 <= r.last; ++p) {
    spend(1);
    // The runs of the starts ahead rank anywhere: ask for them early.
    index.prefetchRunAt(p + 16);
    if (!mayBegin(r, p)) continue;
    const uint32_t qmax = (maxWords > 0 && r.last - p > maxWords - 1) ? p + (maxWords - 1) : r.last;
    for (; ends.scanned <= qmax; ++ends.scanned)
      if (mayEnd(r, ends.scanned)) ends.lastAllowed = ends.scanned;
    if (ends.lastAllowed == UINT32_MAX || ends.lastAllowed < p + minWords - 1) continue;
    const uint32_t q1 = ends.lastAllowed;
    // A run from p up to q1 that holds a type occurring once splits the range there.
    const uint32_t once = nextOnce(p);
    if (once <= q1) {
      *split = once;
      *splitStart = p;
      return true;
    }
    recordPhrasesFrom(r, p, q1);
  }
  return false;
}

// Records the runs from p that are found first here: the allowed ends from
// the longest repeating one down, until one that was found before (every
// shorter allowed run was found with it). A run of words of letters only was
// found before exactly when its types occur at an earlier start; a run that
// begins or ends at a range bound with another token may have occurred
// earlier where it was not allowed, so those are looked up.
void Discovery::recordPhrasesFrom(const Range& r, uint32_t p, uint32_t q1) {
  const uint32_t earlier = index.longestEarlier(p);
  // Every run from p up to q1 of two or more words of letters occurred
  // before, where it was found. A single word may have occurred only as a
  // file's lone token, which is no range, so it is looked up as below.
  if (q1 > p && earlier >= q1 - p + 1 && allLetters(p) && allLetters(q1)) return;
  const uint32_t repeat = index.longestRepeat(p);
  if (repeat < minWords) return;
  const uint32_t top = std::min(q1, p + repeat - 1);
  RunInterval interval(index, index.rankOf(p));
  PhraseGroup* group = nullptr;
  const uint32_t openEnd = r.openEnd ? r.last : UINT32_MAX;
  // From one allowed end to the next the interval grows only where a common
  // prefix of its neighbours allows: the ends above that length, of words of
  // letters only from a start of one, are phrases of the same group, all
  // found here for the first time as long as they are longer than earlier.
  for (int64_t q = top; q + 1 >= int64_t{p} + minWords && q >= p; --q) {
    spend(1);
    if (!mayEnd(r, static_cast<uint32_t>(q))) continue;
    const uint32_t length = static_cast<uint32_t>(q) - p + 1;
    const bool plain = length >= 2 && allLetters(p) && allLetters(static_cast<uint32_t>(q));
    if (plain && length <= earlier) return;
    interval.shrinkTo(length);
    if (!plain && seenBefore(interval, length)) return;
    ++found.count;
    if (group && group->firstRank == interval.first() && group->lastRank == interval.last()) {
      group->shortest = length;
    } else {
      group = &found.groups.emplace_back();
      group->start = p;
      group->shortest = group->longest = length;
      group->firstRank = interval.first();
      group->lastRank = interval.last();
      group->earliestStart = interval.earliestStart();
      group->latestStart = interval.latestStart();
      group->openEnd = openEnd;
    }
    if (!allLetters(p)) continue;
    const uint32_t floor = std::max({interval.growsAt(), earlier, minWords - 1, 1u});
    if (floor + 1 >= length) continue;
    // The ends p + floor .. q - 1, lengths floor + 1 .. length - 1.
    const uint32_t from = p + floor;
    if (const uint32_t ends = lettersBetween(from, static_cast<uint32_t>(q))) {
      found.count += ends;
      group->shortest = firstLetters(from) - p + 1;
    }
    q = from;
  }
}

// At level 100 a phrase is a whole range of two or more tokens whose types
// occur again as a whole sentence inside one file.
void Discovery::findSentenceRepeat(uint32_t first, uint32_t last) {
  if (last - first < 1) return;
  spend(last - first + 1);
  for (uint32_t t = first; t <= last; ++t)
    if (occursOnce(t)) return;
  const uint32_t length = last - first + 1;
  RunInterval interval(index, index.rankOf(first));
  interval.shrinkTo(length);
  bool again = false;
  for (uint32_t r = interval.first(); r <= interval.last() && !again; ++r) {
    spend(1);
    const uint32_t s = index.tokenAt(r);
    const bool begins = s == 0 || isSentenceDelimiter(c.tokens[s - 1]);
    const bool ends = s + length == c.tokenCount || isSentenceDelimiter(c.tokens[s + length]);
    again = s != first && begins && ends;
  }
  if (!again || seenBefore(interval, length)) return;
  ++found.count;
  PhraseGroup& group = found.groups.emplace_back();
  group.start = first;
  group.shortest = group.longest = length;
  group.firstRank = interval.first();
  group.lastRank = interval.last();
  group.earliestStart = interval.earliestStart();
  group.latestStart = interval.latestStart();
  group.openEnd = last;
}

}  // namespace

FoundPhrases findPhrases(const RunIndex& index) { return Discovery(index).run(); }

uint32_t longestPossiblePhrase(const Corpus& c) {
  std::vector<uint8_t> delimiter(c.typeCount, 0);
  for (uint32_t t = 0; t < c.typeCount; ++t)
    delimiter[t] = charClassOf(static_cast<unsigned char>(typeText(c.types[t])[0])) == SentenceDelimiter;
  uint32_t longest = 0;
  for (uint32_t f = 0; f < c.fileCount; ++f) {
    uint32_t run = 0;
    for (const token* t = c.files[f].firstToken; t < c.files[f + 1].firstToken; ++t) {
      if (((t - c.tokens.data()) & 0xFFFFF) == 0) checkCancel();
      run = delimiter[t->wordType] ? 0 : run + 1;
      longest = std::max(longest, run);
    }
  }
  if (settings.maxWords > 0) longest = std::min(longest, static_cast<uint32_t>(settings.maxWords));
  return std::max(longest, 1u);
}

std::vector<std::pair<uint32_t, uint32_t>> listPhrases() {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  if (corpus.tokenCount == 0) return out;
  const RunIndex index(corpus, longestPossiblePhrase(corpus));
  for (const PhraseGroup& g : findPhrases(index).groups)
    for (uint32_t length = g.longest; length >= g.shortest; --length)
      if (g.mayEndAt(corpus, g.start + length - 1)) out.push_back({g.start, length});
  return out;
}

}  // namespace iterlex
