/*
 * Checks the phrase weights, the logarithm of the factorial and the choice of the current weight
 * function. The weights read word frequencies and totals from the global corpus, so the fixture
 * builds a tiny one by hand, lets each test fill in its numbers through shape, and clears it
 * afterwards.
 */
#include "engine/weights.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/corpus.h"

namespace iterlex {
namespace {

// A phrase of two tokens whose word types have the given frequencies, in a
// corpus of n tokens with an average word frequency of a.
class WeightsTest : public ::testing::Test {
 protected:
  // The phrase points straight into corpus.tokens. The vector must not be resized after this, and
  // shape only changes numbers.
  void SetUp() override {
    corpus = Corpus{};
    corpus.types.resize(2);
    corpus.tokens.resize(3);
    for (uint32_t j = 0; j < 2; ++j) corpus.tokens[j].wordType = j;
    p.tokens = corpus.tokens.data();
    p.length = 2;
  }
  void TearDown() override { corpus = Corpus{}; }
  void shape(uint32_t n, double a, uint32_t f0, uint32_t f1, uint32_t frequency, uint32_t count) {
    corpus.tokenCount = n;
    corpus.averageFrequency = a;
    corpus.types[0].frequency = f0;
    corpus.types[1].frequency = f1;
    p.frequency = frequency;
    p.count = count;
  }
  phrase p;
};

TEST_F(WeightsTest, WorkedExample) {
  shape(100, 2.0, 4, 2, 2, 2);
  EXPECT_EQ(phraseWeight(WeightFunction::phraseFrequency, p), 2.0);
  EXPECT_EQ(phraseWeight(WeightFunction::phraseLength, p), 2.0);
  EXPECT_EQ(phraseWeight(WeightFunction::frequencyTimesLength, p), 4.0);
  EXPECT_DOUBLE_EQ(phraseWeight(WeightFunction::inverseWordFrequency, p), 1.5);
  EXPECT_DOUBLE_EQ(phraseWeight(WeightFunction::relativeWordFrequency, p), 2.0);
  EXPECT_NEAR(phraseWeight(WeightFunction::probabilistic, p), 5.861945, 5e-7);
  EXPECT_NEAR(phraseWeight(WeightFunction::probabilisticB, p), 8.734808, 5e-7);
}

TEST_F(WeightsTest, RelativeFrequencySkipsWordsThatAreNotAllLetters) {
  shape(100, 2.0, 4, 2, 3, 3);
  // shape does not touch these flags, so they are cleared separately.
  corpus.types[0].allLetters = corpus.types[1].allLetters = 0;
  EXPECT_EQ(phraseWeight(WeightFunction::relativeWordFrequency, p), 6.0);
}

TEST_F(WeightsTest, ProbabilisticEdges) {
  shape(100, 2.0, 4, 2, 2, 0);  // nothing claimed: -N ln(1 - Q)
  // The word frequencies 4 and 2 in 100 tokens give Q = 0.04 * 0.02 = 0.0008, a weight of about
  // 0.08.
  EXPECT_DOUBLE_EQ(phraseWeight(WeightFunction::probabilistic, p), -100 * std::log(1 - 0.04 * 0.02));

  // Here 80 occurrences of two tokens would claim 160 of 100 tokens, leaving a negative remainder
  // that must not reach a logarithm.
  shape(100, 2.0, 90, 80, 80, 80);  // overlapping occurrences: k * L exceeds N
  for (WeightFunction f : {WeightFunction::probabilistic, WeightFunction::probabilisticB})
    EXPECT_TRUE(std::isfinite(phraseWeight(f, p)));

  // Q is about 6e-20, too small to change 1 in a double, so ln(1 - Q) is exactly 0.
  shape(4000000000u, 2.0, 1, 1, 0, 0);  // every term vanishes: the weight is +0, never -0
  for (WeightFunction f : {WeightFunction::probabilistic, WeightFunction::probabilisticB}) {
    const double w = phraseWeight(f, p);
    EXPECT_EQ(w, 0.0);
    // The comparison above also accepts -0, so the sign needs its own check.
    EXPECT_FALSE(std::signbit(w));
  }
}

// The product 1e10 does not fit in 32 bits. The length far exceeds the three tokens present, so
// only a weight that does not read the words can be asked here.
TEST_F(WeightsTest, LargeProductsDoNotWrap) {
  p.frequency = 100000;
  p.length = 100000;
  EXPECT_EQ(phraseWeight(WeightFunction::frequencyTimesLength, p), 1e10);
}

TEST(LogFactorialTest, TableAndBeyond) {
  EXPECT_EQ(logFactorial(0), 0.0);
  EXPECT_DOUBLE_EQ(logFactorial(5), std::log(120.0));
  EXPECT_EQ(logFactorial(1000), logFactorial(999) + std::log(1000.0));
  // lgamma(n + 1) is ln n!, which gives an independent value; the tolerance leaves room for
  // rounding over many additions.
  EXPECT_NEAR(logFactorial(2000), std::lgamma(2001.0), 1e-6);
}

TEST(WeightFunctionTest, SelectionAndTexts) {
  for (WeightFunction f : allWeightFunctions) {
    setWeightFunction(f);
    // Choosing one function must deselect all the others, so each pair is tried.
    for (WeightFunction g : allWeightFunctions) EXPECT_EQ(isWeightFunction(g), f == g);
  }
  setWeightFunction(WeightFunction::probabilistic);
  EXPECT_STREQ(weightDescription(WeightFunction::probabilistic), "Information-theoretical optimal ranking");
  EXPECT_STREQ(weightSentence(WeightFunction::probabilisticB), "weight = 2005b");
}

}  // namespace
}  // namespace iterlex
