// Word types: grouping the tokens of the corpus into distinct word forms.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/corpus.h"

namespace iterlex {

// What orders one token among the others: its text, whether its text begins
// with a capital (caseRank 0) or not (1), and its index in the corpus.
struct TokenSortKey {
  const char* text;
  uint32_t index;
  uint8_t caseRank;
};

// caseRank of a text: 0 when its first character, read by utf8First with the
// program-wide decoder state, is upper case; 1 otherwise.
uint8_t caseRankOf(const char* text);

// The order of the tokens: by text under full case folding, then (only when
// the analysis is case sensitive) by the raw bytes, then by caseRank, then by
// index. A strict weak ordering; negative when a goes first, positive when b
// does, 0 only for the same token.
int compareTokens(const TokenSortKey& a, const TokenSortKey& b);

// Groups the tokens of c (their texts in c.textBuffer, each beginning where
// c.textStarts says when it is filled) into word types.
// Tokens share a type when their texts are equal under full case folding, or,
// when the analysis is case sensitive, byte for byte.
//
// Types are in the order of compareTokens; each type's tokens will lie
// together in c.positions in that order (see buildPositions); a type's text is
// that of its last token there. Sets every token's wordType and sets
// typeCount and averageFrequency (0.0 without types). When dropTexts (a
// reading for a run, which makes the claim states itself) drops the token
// texts once the types have theirs; else frees every claim (ClaimFree).
// Reads the program-wide decoder state and may clear it: first while ranking
// the tokens in corpus order, then while testing the types' texts for letters
// in type order.
void buildTypes(Corpus& c, bool dropTexts = false);

// Lists every type's tokens in c.positions from the types' counts and the
// tokens' capitals, as buildTypes leaves them.
void buildPositions(Corpus& c);

// 1 when every character of text, as utf8Next decodes it with the program-wide
// state, is a letter (also for the empty text); else 0.
uint8_t allLettersOf(const char* text);

}  // namespace iterlex
