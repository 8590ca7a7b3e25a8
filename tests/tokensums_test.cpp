#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/collection.h"
#include "engine/corpus.h"
#include "tests/analysis_support.h"

namespace iterlex {
namespace {

using TokenSumsTest = test::AnalysisTest;

// Every stretch of a text whose length is no multiple of the kept sums'
// spacing, against the terms added one by one: the upper sum is never below
// the true sum and the lower never above it, and both are within the
// rounding of the terms.
TEST_F(TokenSumsTest, BoundEveryStretchLikeTheTermsAddedOneByOne) {
  std::mt19937 random(5);
  std::string text;
  for (int i = 0; i < 203; ++i) text += std::string(1, static_cast<char>('a' + random() % 7)) + " ";
  analyse({text});
  ASSERT_GT(corpus.tokenCount, 200u);
  auto term = [](uint32_t type) { return 0.1 + 1.0 / (type + 3); };
  TokenSums sums;
  sums.build(corpus, term);
  for (uint32_t from = 0; from <= corpus.tokenCount; ++from) {
    double plain = 0;
    for (uint32_t to = from; to <= corpus.tokenCount; ++to) {
      if (to > from) plain += term(corpus.tokens[to - 1].wordType);
      const double slack = 1e-12 * plain + (to - from) * 0x1p-23;
      ASSERT_GE(sums.upper(from, to), plain) << from << " " << to;
      ASSERT_LE(sums.upper(from, to), plain + slack) << from << " " << to;
      ASSERT_LE(sums.lower(from, to), plain) << from << " " << to;
      ASSERT_GE(sums.lower(from, to), plain - slack) << from << " " << to;
    }
  }
}

}  // namespace
}  // namespace iterlex
