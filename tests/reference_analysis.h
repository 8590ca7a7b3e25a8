// A plain, slow and obviously right analysis of the corpus that has been
// read, step by step as the rules describe it: every candidate run looked up
// through the positions of its rarest type, every phrase kept once on its
// anchor type's list, every occurrence counted and claimed by walking
// positions, the table sorted by weight at every pass. The differential tests
// compare the engine with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

namespace iterlex::test {

struct ReferencePhrase {
  uint32_t start = 0;  // first token of its representative occurrence
  int32_t anchor = 0;
  int32_t length = 0;
  uint32_t frequency = 0;
  uint32_t count = 0;
  double weight = 1.0;
  int32_t textAfter = 0;
  double repetitivenessSoFar = 0.0;
};

struct ReferenceResult {
  std::vector<ReferencePhrase> table;  // every phrase, in the order of the last pass
  std::vector<uint8_t> claims;         // the claim state of every token after the final marking
  uint32_t sentenceCount = 0;
  std::vector<int32_t> fileSentences;
  uint32_t unmatchedTokens = 0;        // after the final marking
  uint32_t fiducialTextLength = 0, reducedTextLength = 0;
  double repetitiveness = 1.0;
  std::vector<double> similarities;    // one per name of the run
  bool fitted = false;                 // the fit was made (two phrases or more)
  double fitIntercept = 0.0, fitSlope = 0.0;
  std::vector<std::tuple<double, double, int>> chart;  // x, y, series
};

// Analyses the global corpus, which readCorpus filled, with the settings and
// the input filter in force; names is the number of names the run was given.
ReferenceResult referenceAnalysis(size_t names);

}  // namespace iterlex::test
