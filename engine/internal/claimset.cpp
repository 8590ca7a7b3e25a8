#include "engine/internal/claimset.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace iterlex {

namespace {

// The first set bit at or after bit `from` of a bit vector, or `end` (a bit
// count) when there is none; summary has a bit per word of words.
template <class Words>
uint32_t firstSet(const Words& words, const std::vector<uint64_t>& summary, uint32_t from,
                  uint32_t end) {
  if (from >= end) return end;
  size_t w = from / 64;
  uint64_t word = words[w] & (~uint64_t{0} << (from % 64));
  if (word) return std::min<uint32_t>(end, static_cast<uint32_t>(w * 64 + std::countr_zero(word)));
  // The next word with a set bit, through the summary.
  size_t s = (w + 1) / 64;
  if (s >= summary.size()) return end;
  uint64_t mask = summary[s] & (~uint64_t{0} << ((w + 1) % 64));
  while (!mask) {
    if (++s >= summary.size() || s * 64 * 64 >= end) return end;
    mask = summary[s];
  }
  w = s * 64 + std::countr_zero(mask);
  if (w * 64 >= end) return end;
  return std::min<uint32_t>(end, static_cast<uint32_t>(w * 64 + std::countr_zero(words[w])));
}

}  // namespace

ClaimSet::ClaimSet(uint32_t tokens)
    : size(tokens),
      bits((size_t{tokens} + 63) / 64 + 1, 0),
      someClaimed(bits.size() / 64 + 1, 0),
      allClaimed(bits.size() / 64 + 1, 0) {}

uint32_t ClaimSet::firstClaimedLater(uint32_t from, uint32_t to) const {
  return firstSet(bits, someClaimed, from, to);
}

uint32_t ClaimSet::firstFree(uint32_t from) const {
  while (from < size) {
    const size_t w = from / 64;
    const uint64_t free = ~bits[w] & (~uint64_t{0} << (from % 64));
    if (free) return std::min(size, static_cast<uint32_t>(w * 64 + std::countr_zero(free)));
    // Pass over the words that are wholly claimed, through their summary.
    size_t next = w + 1;
    while (next < bits.size() && (allClaimed[next / 64] >> (next % 64) & 1)) {
      if (next % 64 == 0 && allClaimed[next / 64] == ~uint64_t{0}) {
        next += 64;
        continue;
      }
      ++next;
    }
    from = static_cast<uint32_t>(std::min<size_t>(next * 64, size));
  }
  return size;
}

void ClaimSet::claim(uint32_t from, uint32_t to) {
  for (uint32_t i = from; i < to;) {
    const size_t w = i / 64;
    const uint32_t wordEnd = static_cast<uint32_t>(std::min<size_t>((w + 1) * 64, to));
    const uint32_t span = wordEnd - i;
    const uint64_t mask = span == 64 ? ~uint64_t{0} : ((uint64_t{1} << span) - 1) << (i % 64);
    claimedCount += static_cast<uint32_t>(std::popcount(mask & ~bits[w]));
    bits[w] |= mask;
    someClaimed[w / 64] |= uint64_t{1} << (w % 64);
    if (bits[w] == ~uint64_t{0}) allClaimed[w / 64] |= uint64_t{1} << (w % 64);
    i = wordEnd;
  }
}

}  // namespace iterlex
