/*
 * Checks the repetitiveness, text lengths, line fit and chart points derived from a phrase table.
 * Some tests write the table by hand over a twelve-word text, so that each expected number can be
 * worked out on paper; the others run a whole analysis and read the results. A recording sink,
 * registered before each test, keeps the points that the fit sends to the chart.
 */
#include "engine/figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "tests/analysis_support.h"

namespace iterlex {
namespace {

struct Point {
  double x, y;
  int series;
  bool operator==(const Point&) const = default;
};

class RecordingChart : public PhraseChartSink {
 public:
  // Each fit starts by clearing, so the points hold the latest fit alone, even when a test fits
  // several tables.
  void clearPhraseChart() override { points.clear(); }
  void addPhraseChartPoint(double x, double y, int series) override { points.push_back({x, y, series}); }
  std::vector<Point> points;
};

class FiguresTest : public test::AnalysisTest {
 protected:
  void SetUp() override {
    test::AnalysisTest::SetUp();
    setPhraseChartSink(&chart);
  }
  // Twelve word tokens and a phrase table of the given (length, count) pairs.
  void handMade(std::vector<std::pair<int32_t, uint32_t>> table, uint32_t unmatched) {
    test::readText(dir, "a b c d e f g h i j k l");
    corpus.phrases.clear();
    for (auto [length, count] : table) {
      phrase& p = corpus.phrases.emplace_back();
      // Every phrase starts at the first token: these tests rely on lengths and counts, not on
      // which words a phrase holds.
      p.tokens = corpus.tokens.data();
      p.length = length;
      p.count = count;
    }
    corpus.phraseCount = table.size();
    corpus.hasPhraseTable = true;
    corpus.unmatchedTokens = unmatched;
  }
  RecordingChart chart;
};

TEST_F(FiguresTest, WorkedExample) {
  handMade({{3, 2}, {2, 2}}, 2);
  // Each phrase is kept once beside the unmatched tokens: 3 + 2 + 2 = 7 of 12.
  EXPECT_DOUBLE_EQ(computeRepetitiveness(), 12.0 / 7.0);
  EXPECT_EQ(getReducedTextLength(), 7u);
  EXPECT_EQ(getFiducialTextLength(), 12u);
  fitAndAccumulate();
  EXPECT_EQ(getFiducialTextLength(), 12u);
  // The later phrase claims 2 * 2 = 4 tokens; nothing follows the last one.
  EXPECT_EQ(corpus.phrases[0].textAfter, 4);
  EXPECT_EQ(corpus.phrases[1].textAfter, 0);
  // Collapsing the first phrase alone saves 3 tokens, 12 - 3 = 9; the second saves 2 more, which
  // leaves 7.
  EXPECT_DOUBLE_EQ(corpus.phrases[0].repetitivenessSoFar, 12.0 / 9.0);
  EXPECT_DOUBLE_EQ(corpus.phrases[1].repetitivenessSoFar, 12.0 / 7.0);
  // One phrase of three or more tokens: a single point, an undetermined slope.
  EXPECT_EQ(results.fitSlope, 1e31);
  EXPECT_EQ(results.fitIntercept, 3.0);
  // Series 0 holds the phrases, series 1 the two ends of the fitted line: at x = 0 and where it
  // reaches length 2, x = (2 - intercept) / slope.
  EXPECT_EQ(chart.points, (std::vector<Point>{{0, 3, 0}, {0, 3, 1}, {(2 - 3) / 1e31, 2, 1}}));
}

TEST_F(FiguresTest, FitWithoutPointsAndFlatFit) {
  handMade({{2, 2}, {2, 3}}, 0);
  fitAndAccumulate();
  EXPECT_EQ(results.fitIntercept, 1e31);
  EXPECT_EQ(results.fitSlope, 1e31);
  EXPECT_EQ(chart.points, (std::vector<Point>{{0, 1e31, 1}, {(2 - 1e31) / 1e31, 2, 1}}));

  handMade({{4, 2}, {4, 2}, {5, 1}}, 0);  // the unlisted phrase takes no number
  fitAndAccumulate();
  EXPECT_EQ(results.fitSlope, 0.0);
  EXPECT_EQ(results.fitIntercept, 4.0);
  // x is the natural logarithm of the phrase's rank, from log 1 = 0. A flat line never reaches
  // length 2, so its end is put at x = 1.
  EXPECT_EQ(chart.points, (std::vector<Point>{{0, 4, 0}, {std::log(2.0), 4, 0}, {0, 4, 1}, {1, 2, 1}}));

  handMade({{4, 2}}, 0);  // one phrase: the fit of the previous run stays
  fitAndAccumulate();
  EXPECT_EQ(results.fitIntercept, 4.0);
  EXPECT_EQ(chart.points, (std::vector<Point>{{0, 4, 0}}));
}

TEST_F(FiguresTest, TextWithoutRepetition) {
  analyse({"one two three. four five."});
  EXPECT_EQ(results.repetitiveness, 1.0);
  EXPECT_EQ(getWordTokenCount(), 5);
  EXPECT_EQ(getUnmatchedTokens(), 5u);
  EXPECT_EQ(getReducedTextLength(), 5u);
  EXPECT_EQ(getFiducialTextLength(), 5u);
  // Five words and the full stop, which is a type but no word token.
  EXPECT_EQ(getTypeCount(), 6u);
}

TEST_F(FiguresTest, PassageWrittenTwice) {
  const std::string passage = "the quick brown fox jumps over the lazy dog. ";
  analyse({passage + passage});
  EXPECT_DOUBLE_EQ(results.repetitiveness, 2.0);
  const phrase* last = nullptr;
  for (const phrase& p : corpus.phrases)
    if (p.count >= 2) last = &p;
  ASSERT_NE(last, nullptr);
  EXPECT_DOUBLE_EQ(last->repetitivenessSoFar, double(getWordTokenCount()) / getReducedTextLength());
}

TEST_F(FiguresTest, FileSimilarities) {
  analyse({"a b c.", "a b c. d.", ". ."});
  // Shares of word tokens: all 3, then 3 of 4 because d occurs nowhere else, and 0 for a file
  // without words.
  EXPECT_EQ(similarities, (std::vector<double>{1.0, 0.75, 0.0}));
  analyse({"ab ab.", "cd."}, true);  // Morphs: one analysed file, the other entries hold 0
  EXPECT_EQ(similarities[1], 0.0);
}

}  // namespace
}  // namespace iterlex
