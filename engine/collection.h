// The phrase store: every distinct phrase once, on the list of its anchor
// token's type, gathered into the phrase table; and occurrence counting.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/corpus.h"
#include "engine/discovery.h"

namespace iterlex {

// Adds the phrase whose representative occurrence is the length tokens from
// start, anchored at start[anchor] whose type is anchorType, unless that type's
// list already holds a phrase with the same anchor, length and word types.
// Called by discovery, inside collectPhrases. Returns whether it added one.
bool addPhrase(type* anchorType, token* start, int32_t anchor, int32_t length);

// Discovers the phrases of the corpus and builds a new phrase table (empty
// when nothing repeats). Returns the number of phrases. scan, when given,
// replaces the range scan that the fuzzy match level selects.
uint32_t collectPhrases(RangeScan scan = nullptr);

// Sets frequency and count of every phrase to its number of occurrences that
// pass the occurrence test, overlapping ones included, and records every
// phrase's matches (see phrase::firstMatch), which the claims need. Returns the total.
uint64_t countPhrases();

// Appends the matches of p (see phrase::firstMatch) to out, in the order of the
// anchor type's positions: through the run index while the corpus has one,
// else by walking the positions.
void findMatches(const phrase* p, std::vector<uint32_t>& out);

// Counts the phrases on one type's list; returns the total of their frequencies.
uint64_t countOccurrences(type* anchorType);

}  // namespace iterlex
