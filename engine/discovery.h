// Phrase discovery: finding the repeated runs of tokens inside the sentence
// ranges, and the occurrence test that the fuzzy match level selects.
#pragma once

#include <cstdint>

#include "corpus.h"

namespace iterlex {

// Searches one range, first .. last inclusive, and hands every phrase found to addPhrase.
using RangeScan = void (*)(token* first, token* last, bool openStart, bool openEnd);
// Whether the occurrence of length tokens at start is acceptable within the
// stretch from .. to (to is one past the stretch's last token). The caller
// guarantees that the occurrence lies within the stretch.
using OccurrenceTest = bool (*)(const token* start, int32_t length, const token* from, const token* to);

extern RangeScan rangeScan;            // findRepeats, or findSentenceRepeats at level 100
extern OccurrenceTest occurrenceTest;  // acceptAny, acceptWholeSentence or acceptFuzzy
extern double fuzzyFactor;             // (100 - level) / level, set with a level strictly between 0 and 100

// Stores the level (0 "no limit" .. 100 "sentence") and selects the strategies.
void setFuzzyLevel(int32_t level);
int32_t getFuzzyLevel();

// Cuts the corpus into ranges at sentence delimiters and file starts, counts the
// sentence delimiters (corpus.sentenceCount and every file's sentences) and
// scans every range with rangeScan.
void scanRanges();

void findRepeats(token* first, token* last, bool openStart, bool openEnd);
void findSentenceRepeats(token* first, token* last, bool openStart, bool openEnd);

// Looks for a second occurrence of the run p .. q (inclusive) through the
// positions of its rarest type, and adds the run as a phrase when one exists.
// Returns the anchor token as a split point when it occurs only once in the
// corpus, else null.
token* searchRepeat(token* p, token* q);

bool acceptAny(const token* start, int32_t length, const token* from, const token* to);
bool acceptWholeSentence(const token* start, int32_t length, const token* from, const token* to);
bool acceptFuzzy(const token* start, int32_t length, const token* from, const token* to);

// The largest number of other tokens that an occurrence of length tokens may
// have in its sentence at the current level: (length + 0.5) * fuzzyFactor,
// truncated toward zero, computed exactly.
int64_t fuzzyAllowance(int32_t length);

// Whether the tokens first .. first + length - 1 all lie in one input file.
bool withinOneFile(const token* first, int32_t length);

}  // namespace iterlex
