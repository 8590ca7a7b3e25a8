// Suffix sorting, ranks and common prefixes against plain definitions: the
// suffixes sorted by comparing them symbol by symbol, and their common
// prefixes counted symbol by symbol, on random sequences of several shapes.
#include "engine/internal/suffixarray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "tests/test_support.h"

namespace iterlex {
namespace {

// A random sequence of one of the shapes that exercise the sorting: few or
// many distinct symbols, long repeats of a short pattern (the names of the
// LMS substrings then repeat and the sorting recurses several levels deep),
// and files each closed by a symbol of its own above all others, as the run
// index builds them.
std::vector<uint32_t> randomSequence(std::mt19937& random, int shape, uint32_t& alphabetSize) {
  std::vector<uint32_t> s;
  const uint32_t length = random() % 400;
  switch (shape) {
    case 0: {  // uniform over a small or a large alphabet
      alphabetSize = std::vector<uint32_t>{1, 2, 3, 7, 1000}[random() % 5];
      for (uint32_t i = 0; i < length; ++i) s.push_back(random() % alphabetSize);
      break;
    }
    case 1: {  // a short pattern repeated, now and then changed in one place
      alphabetSize = 2 + random() % 4;
      std::vector<uint32_t> pattern(1 + random() % 6);
      for (uint32_t& c : pattern) c = random() % alphabetSize;
      for (uint32_t i = 0; i < length; ++i)
        s.push_back(random() % 50 == 0 ? random() % alphabetSize : pattern[i % pattern.size()]);
      break;
    }
    default: {  // files over a skewed alphabet, each closed by its own symbol
      const uint32_t types = 1 + random() % 20, files = 1 + random() % 6;
      alphabetSize = types + files;
      for (uint32_t f = 0; f < files; ++f) {
        for (uint32_t i = random() % (length / files + 1); i > 0; --i)
          s.push_back(std::min<uint32_t>(random() % types, random() % types));
        s.push_back(types + f);
      }
      break;
    }
  }
  return s;
}

TEST(SuffixArrayTest, AgreesWithPlainSortingAndCounting) {
  std::mt19937 random(test::differentialSeed(5));
  for (int round = 0; round < test::differentialRounds(3000); ++round) {
    uint32_t alphabetSize = 0;
    const std::vector<uint32_t> plain = randomSequence(random, round % 3, alphabetSize);
    const uint32_t n = static_cast<uint32_t>(plain.size());
    std::vector<uint32_t> expected(n);
    std::iota(expected.begin(), expected.end(), 0u);
    std::sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
      return std::lexicographical_compare(plain.begin() + a, plain.end(), plain.begin() + b, plain.end());
    });
    const LargeVector<uint32_t> s(plain.begin(), plain.end());
    const LargeVector<uint32_t> sa = suffixArray(s, alphabetSize);
    ASSERT_EQ(std::vector<uint32_t>(sa.begin(), sa.end()), expected) << "round " << round;

    LargeVector<uint32_t> rank(n);
    for (uint32_t r = 0; r < n; ++r) rank[sa[r]] = r;
    const LargeVector<uint32_t> lcp = commonPrefixes<uint32_t>(s, sa, rank, UINT32_MAX);
    const LargeVector<uint8_t> capped = commonPrefixes<uint8_t>(s, sa, rank, 3);
    LargeVector<uint32_t> fusedRank;
    const LargeVector<uint16_t> fused = ranksAndCommonPrefixes<uint16_t>(s, sa, fusedRank, 5);
    ASSERT_EQ(fusedRank, rank);
    ASSERT_EQ(lcp.size(), n);
    ASSERT_EQ(capped.size(), n);
    ASSERT_EQ(fused.size(), n);
    for (uint32_t r = 0; r < n; ++r) {
      uint32_t h = 0;
      if (r > 0)
        while (std::max(sa[r - 1], sa[r]) + h < n && s[sa[r - 1] + h] == s[sa[r] + h]) ++h;
      ASSERT_EQ(lcp[r], h) << "round " << round << ", rank " << r;
      ASSERT_EQ(capped[r], std::min(h, 3u)) << "round " << round << ", rank " << r;
      ASSERT_EQ(fused[r], std::min(h, 5u)) << "round " << round << ", rank " << r;
    }
  }
}

}  // namespace
}  // namespace iterlex
