// Phrase selection: the phrases, heaviest first, claim the occurrences whose
// tokens are all still free.
#pragma once

#include <cstdint>

#include "engine/corpus.h"

namespace iterlex {

// Sorts the phrase table by weight, heaviest first (stable), then runs the claim
// sweep of the task. Does nothing before the first run has made a phrase table.
void selectPass();

// 1 when b is heavier than a, -1 when lighter, 0 when equal.
int byWeightDescending(const phrase* a, const phrase* b);

// Claim sweep of the Repetitiveness and Morphs tasks. Returns the total count.
uint64_t claimAll();
// Claim sweep of the Version comparison task. Returns the total count.
uint64_t claimPerFile();

// One phrase claims its free occurrences in the corpus from `from` on; keeps
// them only when it gets two or more. With counting set, count is recomputed.
uint32_t claimOccurrences(phrase* p, token* from, bool counting);
// Tentative claims of one phrase within one file (from .. to); first resets count.
uint32_t claimInFile(phrase* p, bool first, token* from, token* to);
// Turns the phrase's tentative claims in the file into claims.
void confirmInFile(phrase* p, token* from, token* to);
// Gives back the phrase's tentative claims in the file; returns their number.
uint32_t releaseInFile(phrase* p, token* from, token* to);

// After the last pass: every phrase with count above 1 claims again, in table
// order, on a freed corpus, so the claims left are those the reports show.
void markFinal();

// Recounts corpus.unmatchedTokens and every file's unmatched: free word tokens.
void countUnmatched();

}  // namespace iterlex
