// An index of the runs of word types in the corpus, built once per run for
// phrase discovery and counting, so that neither walks the positions of a
// type for runs that cannot repeat.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/corpus.h"

namespace iterlex {

class RunIndex {
 public:
  // Indexes the corpus as it is now; the index must not outlive the corpus's tokens.
  explicit RunIndex(const Corpus& c);

  // Tokens in the longest run from token i whose word types also occur at
  // another start, with that other occurrence inside one file.
  uint32_t longestRepeat(uint32_t i) const { return longest[i]; }

  // The first token at or after i whose type occurs once; the token count if none.
  uint32_t nextOnce(uint32_t i) const { return once[i]; }

  // A hash of the word types of the n tokens from i; equal runs hash alike.
  uint64_t runHash(uint32_t i, uint32_t n) const;

  // Appends the start of every run with the word types of the n tokens from i
  // (i itself included) that lies inside one file, ordered by where the token
  // `anchor` places after each start stands in corpus.positions.
  void occurrences(uint32_t i, uint32_t n, uint32_t anchor, std::vector<uint32_t>& out) const;

 private:
  std::vector<uint32_t> longest, once, positionOf;
  std::vector<uint64_t> prefixHash, powers;
  std::vector<uint32_t> sa, lcp, rankOfToken, tokenAt;  // tokenAt: by suffix array position
};

// runHash computed from the tokens directly, without an index.
uint64_t runHash(const Corpus& c, const token* first, uint32_t n);

}  // namespace iterlex
