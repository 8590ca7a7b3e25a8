#include "engine/discovery.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "engine/collection.h"
#include "engine/corpus.h"
#include "engine/reader.h"
#include "engine/settings.h"
#include "tests/analysis_support.h"
#include "tests/test_support.h"

namespace iterlex {
namespace {

using test::EngineTest;
using test::readText;
using test::words;

// "prefix" n "suffix", built by appending (gcc 12 warns falsely on chained + here).
std::string numbered(const char* prefix, long n, const char* suffix) {
  std::string out(prefix);
  out.append(std::to_string(n)).append(suffix);
  return out;
}

std::set<std::string> phraseWords() {
  std::set<std::string> out;
  for (const phrase* p : corpus.PhraseTable) out.insert(words(p));
  return out;
}

class DiscoveryTest : public EngineTest {
 protected:
  std::set<std::string> phrasesOfFiles(const std::vector<std::string>& files) {
    std::vector<std::string> names;
    for (size_t i = 0; i < files.size(); ++i) names.push_back(dir.write(numbered("f", static_cast<long>(i), ".txt"), files[i]));
    EXPECT_TRUE(readCorpus(names).ok());
    collectPhrases();
    return phraseWords();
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
  };
  for (const Case& c : cases) {
    settings.minWords = c.minWords;
    settings.maxWords = c.maxWords;
    EXPECT_EQ(phrasesOf(c.text), c.want) << c.text << " min " << c.minWords << " max " << c.maxWords;
  }
}

TEST_F(DiscoveryTest, FilesEndRangesAndOccurrencesStayInOneFile) {
  // Both files end without a delimiter; "q r" would only recur across the file boundary.
  EXPECT_EQ(phrasesOfFiles({"p q", "r s. p q r s."}), (std::set<std::string>{"p q", "r s"}));
  EXPECT_EQ(phrasesOfFiles({"u v", "u v"}), std::set<std::string>{"u v"});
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
}

TEST(FuzzyLevelTest, StrategiesAndAllowances) {
  EXPECT_EQ(rangeScanFor(0), findRepeats);
  EXPECT_EQ(rangeScanFor(100), findSentenceRepeats);

  struct Case {
    int32_t level;
    int64_t want[7];  // n = 1, 2, 3, 5, 10, 20, 50
  } cases[] = {
      {95, {0, 0, 0, 0, 0, 1, 2}},
      {85, {0, 0, 0, 0, 1, 3, 8}},
      {75, {0, 0, 1, 1, 3, 6, 16}},
      {50, {1, 2, 3, 5, 10, 20, 50}},
      {60, {0, 1, 2, 3, 6, 13, 33}},  // 1.5 * 2/3 is 1 exactly, but the stored factor is just below 2/3
  };
  const int32_t lengths[7] = {1, 2, 3, 5, 10, 20, 50};
  for (const Case& c : cases) {
    EXPECT_EQ(rangeScanFor(c.level), findRepeats);
    const OccurrenceTest test(c.level);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(test.allowance(lengths[i]), c.want[i]) << c.level << " n=" << lengths[i];
  }
}

TEST_F(DiscoveryTest, FuzzyTestCoversTheSentence) {
  readText(dir, "a b c d. a b c d e. x");
  const OccurrenceTest acceptFuzzy(50), acceptWholeSentence(100), acceptAny(0);
  const token* t = corpus.tokens.data();
  EXPECT_TRUE(acceptFuzzy(t, 2, t, corpus.tokensEnd));       // 2 of 4: allowance 2
  EXPECT_FALSE(acceptFuzzy(t + 5, 2, t, corpus.tokensEnd));  // 2 of 5
  EXPECT_FALSE(acceptFuzzy(t + 7, 2, t, corpus.tokensEnd));  // "c d" of "a b c d e": 2 before, 1 after
  EXPECT_TRUE(acceptFuzzy(t + 5, 3, t, corpus.tokensEnd));   // 3 of 5: allowance 3
  EXPECT_TRUE(acceptWholeSentence(t, 4, t, corpus.tokensEnd));
  EXPECT_FALSE(acceptWholeSentence(t, 3, t, corpus.tokensEnd));
  EXPECT_TRUE(acceptWholeSentence(t + 11, 1, t, corpus.tokensEnd));
  EXPECT_TRUE(acceptAny(t + 7, 2, t, corpus.tokensEnd));
}

// The plain search: every allowed run tried with searchRepeat, recursing on
// both parts of a split.
void plainFindRepeats(token* first, token* last, bool openStart, bool openEnd) {
  const int32_t minWords = settings.minWords, maxWords = settings.maxWords;
  token* split = nullptr;
  for (token* p = first; last - p >= minWords - 1 && !split;) {
    if ((p == first && openStart) || p->wordType->allLetters) {
      token* qmax = (maxWords > 0 && last - p > maxWords - 1) ? p + maxWords - 1 : last;
      for (token* q = qmax; q - p >= minWords - 1 && !split; --q)
        if ((q == last && openEnd) || q->wordType->allLetters) split = searchRepeat(p, q);
    }
    if (!split) ++p;
  }
  if (!split) return;
  if (split > first) plainFindRepeats(first, split - 1, openStart, false);
  if (split < last) plainFindRepeats(split + 1, last, false, openEnd);
}

struct PhraseShape {
  std::vector<const type*> types;
  int32_t anchor;
  bool operator==(const PhraseShape&) const = default;
};

std::vector<PhraseShape> shapes() {
  std::vector<PhraseShape> out;
  for (const phrase* p : corpus.PhraseTable) {
    PhraseShape s{{}, p->anchor};
    for (int32_t i = 0; i < p->length; ++i) s.types.push_back(p->tokens[i].wordType);
    out.push_back(s);
  }
  return out;
}

// The indexed search must find the same phrases, anchored alike, in the same order.
TEST_F(DiscoveryTest, AgreesWithThePlainSearch) {
  const std::vector<std::string> vocabulary = {"a", "a", "a", "b", "b", "c", "d", "1", ",", ".", "e", "f", "g"};
  std::mt19937 random(3);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> names;
    const int files = 1 + random() % 3;
    for (int f = 0; f < files; ++f) {
      std::string text;
      const int n = random() % 60;
      for (int i = 0; i < n; ++i) text.append(vocabulary[random() % vocabulary.size()]).append(random() % 7 ? " " : "");
      text += numbered("u", random() % 20, "");  // sometimes a word that occurs once
      names.push_back(dir.write(numbered("r", f, ".txt"), text));
    }
    settings.minWords = 1 + random() % 3;
    settings.maxWords = random() % 3 ? -1 : static_cast<int32_t>(random() % 6);
    ASSERT_TRUE(readCorpus(names).ok());
    collectPhrases(plainFindRepeats);
    const std::vector<PhraseShape> want = shapes();
    collectPhrases();
    ASSERT_EQ(shapes(), want) << "round " << round;
  }
}

// Counting through the run index must give what walking the positions gives.
TEST_F(DiscoveryTest, IndexedCountingAgreesWithWalking) {
  const std::vector<std::string> vocabulary = {"a", "a", "A", "b", "b", "c", "1", ",", ".", "e"};
  std::mt19937 random(5);
  for (int round = 0; round < 100; ++round) {
    std::vector<std::string> names;
    for (int f = 0; f < 2; ++f) {
      std::string text;
      for (int i = random() % 80; i > 0; --i) text.append(vocabulary[random() % vocabulary.size()]).append(" ");
      names.push_back(dir.write(numbered("c", f, ".txt"), text));
    }
    setFuzzyLevel(std::vector<int32_t>{0, 60, 100}[round % 3]);
    ASSERT_TRUE(readCorpus(names).ok());
    collectPhrases();
    countPhrases();
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> indexed;
    for (const phrase* p : corpus.PhraseTable) {
      const uint32_t* m = corpus.phraseMatches.data() + p->firstMatch;
      indexed.push_back({p->frequency, std::vector<uint32_t>(m, m + p->matchCount)});
    }
    corpus.runIndex.reset();
    corpus.phraseMatches.clear();
    for (type& t : corpus.types) countOccurrences(&t);  // without the index: walks the positions
    for (size_t i = 0; i < indexed.size(); ++i) {
      const phrase* p = corpus.PhraseTable[i];
      const uint32_t* m = corpus.phraseMatches.data() + p->firstMatch;
      ASSERT_EQ(p->frequency, indexed[i].first) << "round " << round;
      ASSERT_EQ(std::vector<uint32_t>(m, m + p->matchCount), indexed[i].second) << "round " << round;
    }
  }
}

TEST_F(DiscoveryTest, LongSentenceOfOnceOccurringWords) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += numbered("w", i, " a ");
  EXPECT_EQ(phrasesOf(text), std::set<std::string>{});
}

}  // namespace
}  // namespace iterlex
