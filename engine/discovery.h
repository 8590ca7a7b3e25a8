// Phrase discovery: finding the repeated runs of tokens inside the sentence
// ranges, and the occurrence test that the fuzzy match level selects.
#pragma once

#include <cstdint>

#include "engine/corpus.h"

namespace iterlex {

// Searches one range, first .. last inclusive, and hands every phrase found to addPhrase.
using RangeScan = void (*)(token* first, token* last, bool openStart, bool openEnd);

// The range scan of a fuzzy match level: findSentenceRepeats at 100, else findRepeats.
RangeScan rangeScanFor(int32_t level);

// Which occurrences of a phrase count at a fuzzy match level: every one at 0
// (acceptAny), whole sentences at 100 (acceptWholeSentence), and at a level in
// between those that leave at most allowance(length) other tokens in their
// sentence (acceptFuzzy).
class OccurrenceTest {
 public:
  explicit OccurrenceTest(int32_t level);

  // Whether the occurrence of length tokens at start is acceptable within the
  // stretch from .. to (to is one past the stretch's last token). The caller
  // guarantees that the occurrence lies within the stretch.
  bool operator()(const token* start, int32_t length, const token* from, const token* to) const;

  // The largest number of other tokens that an occurrence of length tokens may
  // have in its sentence: (length + 0.5) * (100 - level) / level, truncated
  // toward zero, computed exactly. Only for a level strictly between 0 and 100.
  int64_t allowance(int32_t length) const;

 private:
  enum Kind : uint8_t { Any, WholeSentence, Fuzzy };
  Kind kind = Any;
  double fuzzyFactor = 0.0;  // (100 - level) / level, rounded once
};

// Cuts the corpus into ranges at sentence delimiters and file starts, counts the
// sentence delimiters (corpus.sentenceCount and every file's sentences) and
// scans every range with scan.
void scanRanges(RangeScan scan);

void findRepeats(token* first, token* last, bool openStart, bool openEnd);
void findSentenceRepeats(token* first, token* last, bool openStart, bool openEnd);

// Looks for a second occurrence of the run p .. q (inclusive) through the
// positions of its rarest type, and adds the run as a phrase when one exists.
// Returns the anchor token as a split point when it occurs only once in the
// corpus, else null.
token* searchRepeat(token* p, token* q);

// Whether the tokens first .. first + length - 1 all lie in one input file.
bool withinOneFile(const token* first, int32_t length);

}  // namespace iterlex
