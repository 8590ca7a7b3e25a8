// One file's side of a pair of files: what the pair table and the ways of
// comparing a pair give for each of its two files.
#pragma once

#include <cstdint>

namespace iterlex {

// One file's side of a pair: its word tokens (tokens that are not sentence
// delimiters) and how many of them lie in the occurrences that the phrases
// shared with the other file claimed. similarity is shared / words, 0.0 for
// a file without word tokens.
struct PairSide {
  uint32_t words = 0;
  uint32_t shared = 0;
  double similarity = 0.0;
};

// Whether the share reaches percent (0 to 100), compared exactly on the
// counts: shared / words >= percent / 100. A file without words has the share 0.
inline bool shareReaches(const PairSide& side, double percent) {
  if (side.words == 0) return percent <= 0.0;
  return side.shared * 100.0 >= percent * side.words;
}

}  // namespace iterlex
