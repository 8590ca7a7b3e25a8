#include "engine/selection.h"

#include <gtest/gtest.h>

#include "tests/analysis_support.h"
#include "engine/figures.h"
#include "engine/settings.h"
#include "engine/weights.h"

namespace iterlex {
namespace {

using test::claims;
using test::countOf;

using SelectionTest = test::AnalysisTest;

TEST_F(SelectionTest, HeavierPhraseTakesTheTextAndASingleLeftoverIsGivenBack) {
  setWeightFunction(WeightFunction::phraseLength);
  analyse({"x y z. x y z. y z."});
  EXPECT_EQ(countOf("x y z"), 2u);
  EXPECT_EQ(countOf("x y"), 0u);
  EXPECT_EQ(countOf("y z"), 0u);  // its one free occurrence is given back
  EXPECT_EQ(claims(), (std::vector<int>{2, 8, 0x11, 1, 2, 8, 0x11, 1, 1, 1, 1}));
  EXPECT_EQ(getUnmatchedTokens(), 2u);
  EXPECT_DOUBLE_EQ(results.repetitiveness, 8.0 / 5.0);
}

TEST_F(SelectionTest, OverlappingOccurrencesClaimInPositionOrder) {
  settings.maxWords = 2;
  analyse({"x x x x."});
  EXPECT_EQ(countOf("x x"), 2u);
  EXPECT_EQ(claims(), (std::vector<int>{2, 0x11, 2, 0x11, 1}));
}

TEST_F(SelectionTest, TwoPassesWithCountBlindWeightsClaimAlike) {
  setWeightFunction(WeightFunction::phraseLength);
  const std::string text = "a b c d. b c d e. a b c. c d e. a b c d e.";
  analyse({text});
  const std::vector<int> once = claims();
  setPasses(2);
  analyse({text});
  EXPECT_EQ(claims(), once);
}

TEST_F(SelectionTest, VersionComparisonNeedsEveryFile) {
  settings.versionComparison = true;
  analyse({"p q r.", "p q s.", "t u v."});
  EXPECT_EQ(countOf("p q"), 0u);
  for (int c : claims()) EXPECT_EQ(c, 1);
  EXPECT_EQ(similarities, (std::vector<double>{0.0, 0.0, 0.0}));

  analyse({"p q. p q.", "p q.", "p q."});
  EXPECT_EQ(countOf("p q"), 4u);
  EXPECT_EQ(similarities, (std::vector<double>{1.0, 1.0, 1.0}));
  EXPECT_EQ(claims(), (std::vector<int>{2, 0x11, 1, 2, 0x11, 1, 2, 0x11, 1, 2, 0x11, 1}));
}

TEST_F(SelectionTest, VersionComparisonAndEmptyFiles) {
  settings.versionComparison = true;
  analyse({"a b.", "", "a b."});  // nothing can claim in the empty file
  EXPECT_EQ(countOf("a b"), 0u);
  analyse({"a b.", "a b.", ""});  // trailing empty files are not visited
  EXPECT_EQ(countOf("a b"), 2u);
}

TEST_F(SelectionTest, VersionComparisonMarksWithTheWholeSentenceAcrossFiles) {
  settings.versionComparison = true;
  settings.fuzzyLevel = 100;
  analyse({"a b.", "a b."});
  EXPECT_EQ(countOf("a b"), 2u);
  EXPECT_EQ(claims(), (std::vector<int>{2, 0x11, 1, 2, 0x11, 1}));
  // With no full stop the first file's last sentence runs on into the
  // second: the claims file by file cut it off at the file's start and take
  // "a b" there, the final marking sees the whole sentence and leaves it.
  analyse({"a b. c a b", "a b.", "a b."});
  EXPECT_EQ(countOf("a b"), 3u);
  EXPECT_EQ(claims(), (std::vector<int>{2, 0x11, 1, 1, 1, 1, 1, 1, 1, 2, 0x11, 1}));
}

TEST_F(SelectionTest, VersionComparisonWithOneFileKeepsASingleOccurrenceUnmarked) {
  settings.versionComparison = true;
  setWeightFunction(WeightFunction::phraseLength);
  analyse({"a b c. a b c. b c."});
  EXPECT_EQ(countOf("a b c"), 2u);
  EXPECT_EQ(countOf("b c"), 1u);
  EXPECT_DOUBLE_EQ(results.repetitiveness, 8.0 / 5.0);  // the last pass's claims count it
  EXPECT_EQ(similarities, std::vector<double>{1.0});
  EXPECT_EQ(claims(), (std::vector<int>{2, 8, 0x11, 1, 2, 8, 0x11, 1, 1, 1, 1}));  // the final marking does not
}

}  // namespace
}  // namespace iterlex
