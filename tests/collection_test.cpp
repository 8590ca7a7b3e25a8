#include "engine/collection.h"
#include "engine/settings.h"

#include <gtest/gtest.h>

#include "tests/analysis_support.h"
#include "engine/discovery.h"
#include "engine/reader.h"

namespace iterlex {
namespace {

using test::findPhrase;
using test::words;

class CollectionTest : public test::EngineTest {
 protected:
  void collect(const std::string& text) {
    test::readText(dir, text);
    collectPhrases();
    countPhrases();
  }
};

TEST_F(CollectionTest, EachPhraseStoredOnceOnItsAnchorTypesList) {
  collect("a b c. d a b.");
  ASSERT_EQ(corpus.phraseCount(), 1u);
  EXPECT_EQ(words(corpus.PhraseTable[0]), "a b");
  EXPECT_EQ(corpus.PhraseTable[0]->frequency, 2u);

  collect("x y x. x y x.");
  std::vector<std::string> table;
  for (const phrase* p : corpus.PhraseTable) table.push_back(words(p));
  EXPECT_EQ(table, (std::vector<std::string>{"x y x", "x y", "y x"}));  // in order of discovery
  for (const phrase* p : corpus.PhraseTable) {
    EXPECT_STREQ(typeText(p->tokens[p->anchor].wordType), "y") << words(p);  // the rarer word
    EXPECT_EQ(p->weight, 1.0);
  }
}

TEST_F(CollectionTest, CountsOverlappingOccurrences) {
  collect("w w w w w.");
  EXPECT_EQ(findPhrase("w w")->frequency, 4u);
  EXPECT_EQ(findPhrase("w w w")->frequency, 3u);
  EXPECT_EQ(findPhrase("w w w w")->frequency, 2u);
  EXPECT_EQ(findPhrase("w w")->count, 4u);
  EXPECT_EQ(findPhrase("w w w w w"), nullptr);
}

TEST_F(CollectionTest, FuzzyLevelCanLeaveAPhraseWithoutOccurrences) {
  setFuzzyLevel(95);
  collect("a b c d e f. g a b h i j.");
  const phrase* p = findPhrase("a b");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->frequency, 0u);
}

TEST_F(CollectionTest, NothingRepeats) {
  collect("one two three.");
  EXPECT_TRUE(corpus.hasPhraseTable);
  EXPECT_EQ(corpus.phraseCount(), 0u);
}

}  // namespace
}  // namespace iterlex
