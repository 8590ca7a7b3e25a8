#include <gtest/gtest.h>

#include "engine/settings.h"
#include "engine/weights.h"
#include "tests/analysis_support.h"

namespace iterlex {
namespace {

using test::findPhrase;

using CollectionTest = test::AnalysisTest;

TEST_F(CollectionTest, CountsOverlappingOccurrences) {
  setWeightFunction(WeightFunction::phraseFrequency);
  analyse({"w w w w w."});
  const phrase* p = findPhrase("w w");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->frequency, 4u);  // every occurrence, overlapping ones included
  EXPECT_EQ(p->count, 2u);      // but it claims two
  EXPECT_EQ(corpus.phraseCount, 3u);  // w w, w w w, w w w w
}

TEST_F(CollectionTest, FuzzyLevelCountsOnlyOccurrencesThatCoverTheirSentence) {
  setFuzzyLevel(50);
  setWeightFunction(WeightFunction::phraseFrequency);
  analyse({"a b c. a b c d e f g. a b c d."});  // accepted in sentences of at most 6 tokens
  const phrase* p = findPhrase("a b c");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->frequency, 2u);
}

TEST_F(CollectionTest, NothingRepeats) {
  analyse({"one two three."});
  EXPECT_TRUE(corpus.hasPhraseTable);
  EXPECT_EQ(corpus.phraseCount, 0u);
  EXPECT_TRUE(corpus.phrases.empty());
}

}  // namespace
}  // namespace iterlex
