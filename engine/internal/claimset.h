// The tokens claimed so far in a claim sweep: a bit per token, with a bit per
// word of 64 tokens that says whether the word holds any claimed token and
// one that says whether it holds only claimed tokens, so that long stretches
// are passed over a word at a time.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "engine/largevector.h"

namespace iterlex {

class ClaimSet {
 public:
  explicit ClaimSet(uint32_t tokens);

  bool claimed(uint32_t i) const { return bits[i / 64] >> (i % 64) & 1; }
  // Asks the memory for the word that holds token i's bit.
  [[gnu::always_inline]] void prefetch(uint32_t i) const { __builtin_prefetch(bits.data() + i / 64); }
  // The first claimed token in from .. to - 1, or to when there is none.
  uint32_t firstClaimed(uint32_t from, uint32_t to) const {
    // Most stretches asked about end within the word they begin in.
    if (from >= to) return to;
    const uint64_t word = bits[from / 64] >> (from % 64);
    if (word) return std::min<uint32_t>(to, from + static_cast<uint32_t>(std::countr_zero(word)));
    if (to - from <= 64 - from % 64) return to;
    return firstClaimedLater(from, to);
  }
  // The first token at or after from that is not claimed (at most the token count).
  uint32_t firstFree(uint32_t from) const;
  // Claims the tokens from .. to - 1.
  void claim(uint32_t from, uint32_t to);
  // Tokens not claimed.
  uint32_t freeCount() const { return size - claimedCount; }

 private:
  // firstClaimed, past the word that holds from.
  uint32_t firstClaimedLater(uint32_t from, uint32_t to) const;

  uint32_t size;
  uint32_t claimedCount = 0;
  LargeVector<uint64_t> bits;
  std::vector<uint64_t> someClaimed;  // by word: the word holds a claimed token
  std::vector<uint64_t> allClaimed;   // by word: every token of the word is claimed
};

}  // namespace iterlex
