// A plain, slow and obviously right analysis run, written from the rules and
// sharing no code with the program: it reads the input files' bytes through
// its own byte classes, builds its own tokens and word types, and then finds,
// counts, weighs and selects the phrases step by step: every candidate run
// looked up through the positions of its rarest type, every phrase kept once
// on its anchor type's list, every occurrence counted and claimed by walking
// positions, the table sorted by weight at every pass. The differential tests
// and the run fuzzer compare the program with it.
//
// Where the rules leave a choice open, it makes the program's documented one:
// an occurrence lies within one file; phrases of equal weight keep the order
// of the pass before; tokens are ranked by case in corpus order before they
// are sorted, and the types then tested for letters in type order; a case
// sensitive analysis groups tokens whose bytes are equal, ordered by folded
// text and then by bytes; the similarity of a name beyond the corpus's files
// (the Morphs task) is 0.0.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "tests/reference_corpus.h"

namespace iterlex::reference {

enum class Weight {
  phraseFrequency,
  phraseLength,
  frequencyTimesLength,
  inverseWordFrequency,
  relativeWordFrequency,
  probabilistic,
  probabilisticB,
};

struct Settings {
  bool versionComparison = false;
  bool caseSensitive = false;
  int32_t fuzzyLevel = 0;
  int32_t minWords = 2;
  int32_t maxWords = -1;  // 0 or less: no limit
  int32_t passes = 1;
  Weight weight = Weight::probabilistic;
};

struct Input {
  std::vector<std::string> files;  // the bytes of every input file, in order
  ByteClasses classes = defaultByteClasses();
  Settings settings;
  bool morphs = false;
  bool utf8 = true;  // the program-wide decoder flag before the run
};

struct Phrase {
  std::vector<std::string> words;  // the texts of its word types
  uint32_t start = 0;              // first token of its representative occurrence
  int32_t anchor = 0;
  int32_t length = 0;
  uint32_t frequency = 0;
  uint32_t count = 0;
  double weight = 1.0;
  int32_t textAfter = 0;           // listed phrases only
  double repetitivenessSoFar = 0.0;  // listed phrases only
};

struct Result {
  Corpus corpus;           // the corpus analysed: in the Morphs task, that of the word list
  std::string wordList;    // the Morphs task's "words.txt"
  bool utf8 = true;        // the decoder flag after the run
  std::vector<Phrase> table;     // every phrase, in the order of the last pass
  std::vector<uint8_t> claims;   // every token's claim state after the final marking
  uint32_t sentenceCount = 0;
  std::vector<int32_t> fileSentences, fileUnmatched;  // per file, after the final marking
  uint32_t unmatchedTokens = 0;  // after the final marking
  uint32_t fiducialTextLength = 0, reducedTextLength = 0;
  int32_t wordTokenCount = 0;
  double repetitiveness = 1.0;
  std::vector<double> similarities;  // one per input file
  double fitIntercept = 0.0, fitSlope = 0.0;  // as at program start when no fit is made
  std::vector<std::tuple<double, double, int>> chart;  // x, y, series
};

Result analyse(const Input& input);

}  // namespace iterlex::reference
