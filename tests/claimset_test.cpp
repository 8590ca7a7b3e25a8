#include "engine/internal/claimset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace iterlex {
namespace {

// The claims against a plain flag a token, with stretches of every size at
// every offset within a word, across words and summary words, and up to the
// end of the tokens.
TEST(ClaimSetTest, AnswersAsAFlagATokenWould) {
  std::mt19937 random(3);
  for (uint32_t size : {1u, 63u, 64u, 65u, 4096u, 9000u}) {
    ClaimSet claims(size);
    std::vector<bool> plain(size, false);
    for (int round = 0; round < 40; ++round) {
      const uint32_t from = random() % size;
      const uint32_t length = 1 + random() % (random() % 4 == 0 ? 700 : 40);
      const uint32_t to = std::min(size, from + length);
      claims.claim(from, to);
      for (uint32_t i = from; i < to; ++i) plain[i] = true;
      uint32_t freeCount = 0;
      for (bool claimed : plain) freeCount += !claimed;
      ASSERT_EQ(claims.freeCount(), freeCount);
      for (int query = 0; query < 200; ++query) {
        const uint32_t a = random() % (size + 1);
        const uint32_t b = std::min(size, a + static_cast<uint32_t>(random() % (random() % 3 == 0 ? 2000 : 70)));
        uint32_t firstClaimed = a;
        while (firstClaimed < b && !plain[firstClaimed]) ++firstClaimed;
        ASSERT_EQ(claims.firstClaimed(a, b), firstClaimed) << size << " " << a << " " << b;
        uint32_t firstFree = a;
        while (firstFree < size && plain[firstFree]) ++firstFree;
        ASSERT_EQ(claims.firstFree(a), firstFree) << size << " " << a;
        if (a < size) {
          ASSERT_EQ(claims.claimed(a), plain[a]);
        }
      }
    }
  }
}

}  // namespace
}  // namespace iterlex
