#include "engine/discovery.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/corpus.h"
#include "engine/reader.h"
#include "engine/settings.h"
#include "tests/analysis_support.h"
#include "tests/test_support.h"

namespace iterlex {
namespace {

using test::EngineTest;
using test::readText;

// "prefix" n "suffix", built by appending (gcc 12 warns falsely on chained + here).
std::string numbered(const char* prefix, long n, const char* suffix) {
  std::string out(prefix);
  out.append(std::to_string(n)).append(suffix);
  return out;
}

class DiscoveryTest : public EngineTest {
 protected:
  std::vector<std::string> phraseList(const std::vector<std::string>& files) {
    std::vector<std::string> names;
    for (size_t i = 0; i < files.size(); ++i) names.push_back(dir.write(numbered("f", static_cast<long>(i), ".txt"), files[i]));
    EXPECT_TRUE(readCorpus(names).ok());
    std::vector<std::string> out;
    for (auto [start, length] : listPhrases()) out.push_back(test::words(&corpus.tokens[start], static_cast<int32_t>(length)));
    return out;
  }
  std::set<std::string> phrasesOfFiles(const std::vector<std::string>& files) {
    const std::vector<std::string> list = phraseList(files);
    return std::set<std::string>(list.begin(), list.end());
  }
  std::set<std::string> phrasesOf(const std::string& text) { return phrasesOfFiles({text}); }
};

TEST_F(DiscoveryTest, RepeatedRunsWithinSentences) {
  struct Case {
    std::string text;
    int32_t minWords, maxWords;
    std::set<std::string> want;
  } cases[] = {
      {"x y x y x.", 2, -1, {"x y", "y x", "x y x"}},
      {"a b c. d a b c.", 2, -1, {"a b", "b c", "a b c"}},
      {"a b c. d a b c.", 2, 2, {"a b", "b c"}},
      {"a b c. d a b c.", 3, 2, {}},          // maximum below the minimum
      {"a. a.", 2, -1, {}},                   // one-word sentences
      {"a. a.", 1, -1, {"a"}},
      {"1957 was. 1957 was.", 2, -1, {"1957 was"}},       // the number opens its sentences
      {"a 1957 was. b 1957 was.", 2, -1, {}},             // and here it never does
      {"b 1 b. 1", 1, -1, {"b"}},             // a lone word after the last delimiter is not searched
      {"b 1 b. 1.", 1, -1, {"b", "1"}},       // but a one-word sentence is
      {"p q r s. p q z s.", 2, -1, {"p q"}},  // z occurs once: the runs through it split
      {"x 1 y. x 1 y. q x 1", 2, -1, {"x 1 y", "x 1"}},  // a number ends (or begins) a run only at a range's bound
  };
  for (const Case& c : cases) {
    settings.minWords = c.minWords;
    settings.maxWords = c.maxWords;
    EXPECT_EQ(phrasesOf(c.text), c.want) << c.text << " min " << c.minWords << " max " << c.maxWords;
  }
}

// Phrases come in the order in which they are first found: by start, and
// from the longest down at each start; each only once.
TEST_F(DiscoveryTest, FoundOnceInOrderOfDiscovery) {
  EXPECT_EQ(phraseList({"x y x. x y x."}), (std::vector<std::string>{"x y x", "x y", "y x"}));
  EXPECT_EQ(phraseList({"w w w w w."}), (std::vector<std::string>{"w w w w", "w w w", "w w"}));
}

TEST_F(DiscoveryTest, FilesEndRangesAndOccurrencesStayInOneFile) {
  // Both files end without a delimiter; "q r" would only recur across the file boundary.
  EXPECT_EQ(phrasesOfFiles({"p q", "r s. p q r s."}), (std::set<std::string>{"p q", "r s"}));
  EXPECT_EQ(phrasesOfFiles({"u v", "u v"}), std::set<std::string>{"u v"});
  // A file of one word is no range of its own, so the word is found where it recurs.
  settings.minWords = 1;
  EXPECT_EQ(phrasesOfFiles({"o", "ne o"}), std::set<std::string>{"o"});
}

TEST_F(DiscoveryTest, SentenceCounts) {
  phrasesOfFiles({"a. b", "", ". c. d", "e"});
  EXPECT_EQ(corpus.sentenceCount, 3u);
  EXPECT_EQ(corpus.files[0].sentences, 1);
  EXPECT_EQ(corpus.files[1].sentences, 0);
  EXPECT_EQ(corpus.files[2].sentences, 2);  // a file that begins with a delimiter counts it
  EXPECT_EQ(corpus.files[3].sentences, 0);
}

TEST_F(DiscoveryTest, SentenceLevelNeedsWholeSentences) {
  setFuzzyLevel(100);
  EXPECT_EQ(phrasesOf("a b. a b."), std::set<std::string>{"a b"});
  EXPECT_EQ(phrasesOf("a b c. a b d."), std::set<std::string>{});
  EXPECT_EQ(phrasesOf("a b. x a b y."), std::set<std::string>{});
  EXPECT_EQ(phrasesOf("a 1. a 1."), std::set<std::string>{"a 1"});  // whatever its first and last words
}

TEST(FuzzyLevelTest, Tolerances) {
  struct Case {
    int32_t level;
    uint64_t want[7];  // n = 1, 2, 3, 5, 10, 20, 50
  } cases[] = {
      {95, {0, 0, 0, 0, 0, 1, 2}},
      {85, {0, 0, 0, 0, 1, 3, 8}},
      {75, {0, 0, 1, 1, 3, 6, 16}},
      {50, {1, 2, 3, 5, 10, 20, 50}},
      {60, {0, 1, 2, 3, 6, 13, 33}},  // 1.5 * 2/3 is 1 exactly, but the stored factor is just below 2/3
      {100, {0, 0, 0, 0, 0, 0, 0}},
  };
  const uint32_t lengths[7] = {1, 2, 3, 5, 10, 20, 50};
  for (const Case& c : cases) {
    const OccurrenceTest test(c.level);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(test.tolerance(lengths[i]), c.want[i]) << c.level << " n=" << lengths[i];
  }
  EXPECT_TRUE(OccurrenceTest(0).acceptsEverything());
  EXPECT_TRUE(OccurrenceTest(0).accepts(1000000, 1));
}

TEST_F(DiscoveryTest, OccurrencesAreJudgedByTheirSentence) {
  readText(dir, "a b c d. a b c d e. x");
  const Sentences sentences(corpus, OccurrenceTest(50));
  EXPECT_EQ(sentences.lengthAround(0), 4u);
  EXPECT_EQ(sentences.lengthAround(7), 5u);
  EXPECT_EQ(sentences.lengthAround(11), 1u);
  EXPECT_EQ(sentences.lengthAround(7, 6, 11), 4u);  // cut off at the bounds of a stretch
  const OccurrenceTest fuzzy(50), sentence(100);
  EXPECT_TRUE(fuzzy.accepts(4, 2));   // 2 of 4: tolerance 2
  EXPECT_FALSE(fuzzy.accepts(5, 2));  // 2 of 5
  EXPECT_TRUE(fuzzy.accepts(5, 3));   // 3 of 5: tolerance 3
  EXPECT_TRUE(sentence.accepts(4, 4));
  EXPECT_FALSE(sentence.accepts(4, 3));
}

TEST_F(DiscoveryTest, LongSentenceOfOnceOccurringWords) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += numbered("w", i, " a ");
  EXPECT_EQ(phrasesOf(text), std::set<std::string>{});
}

}  // namespace
}  // namespace iterlex
