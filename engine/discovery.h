// Phrase discovery: cutting the corpus into sentence ranges and finding the
// repeated runs of tokens inside them; and the occurrence test that the fuzzy
// match level selects.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/corpus.h"

namespace iterlex {

class RunIndex;

// Which occurrences of a phrase count at a fuzzy match level: every one at 0,
// whole sentences at 100, and at a level in between those that leave at most
// allowance(length) other tokens in their sentence.
//
// An occurrence's sentence is the run of tokens without a sentence delimiter
// around it, cut off at the bounds of the stretch the caller works in (the
// whole corpus, or one file in the version comparison claims).
class OccurrenceTest {
 public:
  explicit OccurrenceTest(int32_t level);

  // Whether an occurrence of length tokens whose sentence holds sentenceLength
  // tokens is acceptable; tolerance is that of its length.
  static bool accepts(uint32_t sentenceLength, uint32_t length, uint64_t tolerance) {
    return sentenceLength <= length || sentenceLength - length <= tolerance;
  }
  bool accepts(uint32_t sentenceLength, uint32_t length) const {
    return accepts(sentenceLength, length, tolerance(length));
  }
  // The largest number of other tokens an occurrence of length tokens may
  // have in its sentence: 0 at level 100, (length + 0.5) * (100 - level) /
  // level truncated toward zero (computed exactly) at a level in between, no
  // limit at level 0.
  uint64_t tolerance(uint32_t length) const;
  // The longest sentence in which an occurrence of length tokens is
  // acceptable; it only grows with the length. For a test that does not
  // accept everything.
  uint64_t longestSentence(uint32_t length) const { return length + tolerance(length); }
  bool acceptsEverything() const { return kind == Any; }

 private:
  enum Kind : uint8_t { Any, WholeSentence, Fuzzy };
  Kind kind = Any;
  double fuzzyFactor = 0.0;  // (100 - level) / level, rounded once
};

// The tokens of the sentence around token i: the run without a sentence
// delimiter that holds it, cut off at from and to (token indices, to one past
// the end). i must not be a sentence delimiter.
class Sentences {
 public:
  // Sentences for test: none when it accepts every occurrence, since then
  // nobody asks.
  Sentences(const Corpus& c, const OccurrenceTest& test);
  uint32_t lengthAround(uint32_t i, uint32_t from, uint32_t to) const {
    const uint32_t s = sentenceOf[i];
    return std::min(ends[s], to) - std::max(starts[s], from);
  }
  uint32_t lengthAround(uint32_t i) const {
    const uint32_t s = sentenceOf[i];
    return ends[s] - starts[s];
  }
  // Asks the memory for what lengthAround(i) reads first.
  [[gnu::always_inline]] void prefetch(uint32_t i) const { __builtin_prefetch(sentenceOf.data() + i); }

 private:
  LargeVector<uint32_t> sentenceOf;  // by token: its sentence (a delimiter: the one it ends)
  std::vector<uint32_t> starts, ends;  // by sentence: its first token, and the delimiter (or end) after it
};

// The phrases found at one start that occur at the same starts: the runs of
// `shortest` to `longest` tokens from token `start` that may end a phrase,
// all of which begin at exactly the tokens of one interval of the run index.
// Every phrase of a run is in exactly one group; a phrase is found first at
// its group's start.
struct PhraseGroup {
  uint32_t start = 0;
  uint32_t shortest = 0, longest = 0;
  uint32_t firstRank = 0, lastRank = 0;          // the interval: every occurrence's rank
  uint32_t earliestStart = 0, latestStart = 0;   // the first and last token an occurrence begins at
  // A token that may end a phrase whatever its type (the open end of the
  // range), or UINT32_MAX. Other ends must be words of letters only.
  uint32_t openEnd = UINT32_MAX;

  uint32_t occurrences() const { return lastRank - firstRank + 1; }
  bool mayEndAt(const Corpus& c, uint32_t q) const { return q == openEnd || c.typeOf(c.tokens[q]).allLetters; }
};

// Cuts the corpus into ranges at sentence delimiters and file starts, counts
// the sentence delimiters (corpus.sentenceCount and every file's sentences)
// and finds the repeated phrases of every range with the settings in force:
// a run of minWords to maxWords tokens inside a range, starting and ending
// with words of letters only (or at the range's bounds), without a word that
// occurs once, whose types occur again elsewhere in one file; at fuzzy level
// 100 instead every range of two tokens or more that occurs again as a whole
// sentence.
//
// Returns the groups of all phrases in the order in which they are first
// found: by start, and at each start from the longest run down.
struct FoundPhrases {
  LargeVector<PhraseGroup> groups;
  uint64_t count = 0;  // phrases in all groups
};
FoundPhrases findPhrases(const RunIndex& index);

// The most tokens a phrase of the corpus can have: what the settings allow,
// and no more than the longest range discovery searches (a stretch of tokens
// without a sentence delimiter inside one file); at least 1. A run index
// needs to tell common prefixes apart only up to this length.
uint32_t longestPossiblePhrase(const Corpus& c);

// The phrases of the corpus, as (first token, length) pairs in the order in
// which they are first found. Builds its own run index.
std::vector<std::pair<uint32_t, uint32_t>> listPhrases();

}  // namespace iterlex
