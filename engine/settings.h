// The options of an analysis run. They persist while the program runs; a run
// only reads them, and every change takes effect at the next run.
#pragma once

#include <cstdint>

namespace iterlex {

// The selectable weight functions, in the order the user interface lists them.
enum class WeightFunction {
  phraseFrequency,
  phraseLength,
  frequencyTimesLength,
  inverseWordFrequency,
  relativeWordFrequency,
  probabilistic,
  probabilisticB,
};

// Everything that decides how a run analyses its input, besides the input
// filter table and the program-wide decoder state. The fuzzy match level is
// held here and nowhere else: what it selects (the range scan and the
// occurrence test) is derived from it when a run starts.
struct AnalysisSettings {
  bool versionComparison = false;  // task Version comparison (else Repetitiveness or Morphs)
  bool caseSensitive = false;      // tokens share a type only when byte-identical
  int32_t fuzzyLevel = 0;          // 0 "no limit" .. 100 "sentence"
  int32_t minWords = 2;            // fewest tokens in a phrase, at least 1
  int32_t maxWords = -1;           // most tokens in a phrase; 0 or less: no limit
  int32_t passes = 1;              // weight and selection passes
  WeightFunction weightFunction = WeightFunction::probabilistic;
};

extern AnalysisSettings settings;

void setPasses(int32_t count);
// maxWords = -1 when unlimited is set, else count.
void setMaxWordsOrUnlimited(bool unlimited, int32_t count);
void setMaxWords(int32_t count);
void setMinWords(int32_t count);
// The fuzzy match level: 0 accepts every occurrence, 100 only whole sentences,
// a level in between the occurrences that cover at least that share of their
// sentence.
void setFuzzyLevel(int32_t level);
int32_t getFuzzyLevel();

}  // namespace iterlex
