/*
 * Checks how the tokens of a text are grouped into word types: which forms share a type, which
 * form names it, and how the types and their positions are ordered. Each test on a text has
 * readText build the global corpus from a small input and then inspects types, tokens and
 * positions. Because the decoding state is global too and a Latin-1 byte switches it off, the long
 * comparison at the end sets it again before each use.
 */
#include "engine/wordtypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "engine/corpus.h"
#include "engine/reader.h"
#include "engine/settings.h"
#include "engine/utf8func.h"
#include "tests/test_support.h"

namespace iterlex {
namespace {

using test::EngineTest;
using test::readText;
using test::tokenTexts;

// Compares the exact bytes, so case matters, and returns null if no type has this text. The
// pointer leads into the corpus and must not be kept across another readText.
const type* typeNamed(const std::string& text) {
  for (const type& t : corpus.types)
    if (text == typeText(t)) return &t;
  return nullptr;
}

// The token indices of a type's positions.
std::vector<uint32_t> positionsOf(const type* t) {
  const uint32_t* first = corpus.positionsOf(*t);
  return std::vector<uint32_t>(first, first + t->frequency);
}

using WordTypesTest = EngineTest;

TEST_F(WordTypesTest, CaseVariantsShareOneType) {
  readText(dir, "Dog dog DOG");
  // Tokens 0 and 2 begin with a capital and come before token 1, so the positions are 0, 2, 1 and
  // the first two of them are the capitalized ones. The last position, dog, supplies the text.
  ASSERT_EQ(corpus.typeCount, 1u);
  const type& t = corpus.types[0];
  EXPECT_STREQ(typeText(t), "dog");
  EXPECT_EQ(t.frequency, 3u);
  EXPECT_EQ(positionsOf(&t), (std::vector<uint32_t>{0, 2, 1}));  // capitals first, each in corpus order
  EXPECT_EQ(t.capitalized, 2u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(corpus.tokens[i].wordType, 0u);
  EXPECT_DOUBLE_EQ(corpus.averageFrequency, 3.0);
}

// Forms with a small first letter sort last, so the small form names the type wherever it stands
// in the text. Among forms that all begin with a capital the later one wins, which is why THE
// followed by The gives The.
TEST_F(WordTypesTest, TypeTextIsTheLastFormInSortedOrder) {
  struct Case {
    std::string input;
    std::string text;
  } cases[] = {
      {"The x the", "the"},
      {"the x The", "the"},
      {"THE x The", "The"},  // no form begins with a small letter: the last-occurring form
      {"Stra\xC3\x9F" "e STRASSE", "STRASSE"},  // sharp s folds to two s
  };
  for (const Case& c : cases) {
    readText(dir, c.input);
    const type* t = typeNamed(c.text);
    ASSERT_NE(t, nullptr) << c.input;
    EXPECT_EQ(t->frequency, 2u) << c.input;
  }
}

TEST_F(WordTypesTest, TypesInFoldedOrderWithLetterFlags) {
  readText(dir, "x2 b, caf\xC3\xA9 2009. A a \xE4\xB8\x81");
  std::vector<std::string> texts;
  for (const type& t : corpus.types) texts.push_back(typeText(t));
  EXPECT_EQ(texts, (std::vector<std::string>{",", ".", "2009", "a", "b", "caf\xC3\xA9", "x2", "\xE4\xB8\x81"}));
  const std::map<std::string, int> letters = {{",", 0}, {".", 0}, {"2009", 0}, {"a", 1},
                                              {"b", 1}, {"caf\xC3\xA9", 1}, {"x2", 0}, {"\xE4\xB8\x81", 1}};
  for (const type& t : corpus.types) EXPECT_EQ(t.allLetters, letters.at(typeText(t))) << typeText(t);
  // Nine tokens, with the comma and the full stop counted, fall into eight types because A and a
  // share one.
  EXPECT_DOUBLE_EQ(corpus.averageFrequency, 9.0 / 8.0);
}

TEST_F(WordTypesTest, OneToken) {
  readText(dir, "word");
  ASSERT_EQ(corpus.typeCount, 1u);
  EXPECT_EQ(corpus.types[0].frequency, 1u);
  EXPECT_DOUBLE_EQ(corpus.averageFrequency, 1.0);
}

TEST_F(WordTypesTest, Latin1InputSwitchesDecodingOff) {
  readText(dir, "caf\xE9 na\xEFve");
  EXPECT_EQ(utf8.utf8, 0);
  const type* t = typeNamed("caf\xE9");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->allLetters, 1);  // 0xE9 read as its Latin-1 code point, a letter
}

TEST_F(WordTypesTest, CaseSensitiveAnalysisKeepsFormsApart) {
  settings.caseSensitive = true;
  readText(dir, "Dog dog DOG dog");
  std::vector<std::string> texts;
  for (const type& t : corpus.types) texts.push_back(typeText(t));
  // Without folding, plain code point order applies: D comes before d, and O before o.
  EXPECT_EQ(texts, (std::vector<std::string>{"DOG", "Dog", "dog"}));
  EXPECT_EQ(typeNamed("dog")->frequency, 2u);
  EXPECT_DOUBLE_EQ(corpus.averageFrequency, 4.0 / 3.0);
}

TEST(AllLettersTest, EveryCharacterMustBeALetter) {
  EXPECT_EQ(allLettersOf("ab1"), 0);
  EXPECT_EQ(allLettersOf("caf\xC3\xA9"), 1);
  // An empty text has no character that fails the test, so the answer is 1.
  EXPECT_EQ(allLettersOf(""), 1);
}

// The grouping must give exactly the order of compareTokens handed to the
// standard sort, in both settings of case sensitivity.
TEST_F(WordTypesTest, PositionsFollowCompareTokens) {
  const std::vector<std::string> words = {"the", "The", "THE", "stra\xC3\x9F" "e", "STRASSE", "Strasse", "\xE2\x84\xAA",
                                          "k", "K", "\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\xA9", "x", "a1", "A1", ",", "1",
                                          // Folds to more than one character, or is folded to from one.
                                          "ss", "\xC3\x9F", "\xE1\xBA\x9E", "\xC4\xB0", "i\xCC\x87", "\xEF\xAC\x80", "ff",
                                          // The largest values a text may decode to, and ASCII after them.
                                          "\xEF\xBF\xBF", "\xF4\x8F\xBF\xBF", "\xF7\xBF\xBF\xBF", "\xFD\xBF\xBF\xBF\xBF\xBF" "a",
                                          "\xFD\xBF\xBF\xBF\xBF\xBF", "\xDF\xBF", "\x7F", "a\xFF",
                                          "\xF8\x88\x80\x80\x80", "\xFB\xBF\xBF\xBF\xBF"};
  std::mt19937 random(11);
  for (bool sensitive : {false, true}) {
    std::string text;
    for (int i = 0; i < 400; ++i) text += words[random() % words.size()] + " ";
    settings.caseSensitive = sensitive;
    // The words include bytes that are not UTF-8, so the previous round may have left the state
    // off.
    utf8.utf8 = 1;
    readText(dir, text);

    // Reading may have switched the state off again. The keys must be built and compared from the
    // same starting state as the reading, or the two orders could differ.
    utf8.utf8 = 1;
    const std::vector<std::string> texts = tokenTexts();
    std::vector<TokenSortKey> keys;
    // The keys hold pointers into texts, which must stay unchanged until the sorting and the
    // checks are done.
    for (uint32_t i = 0; i < texts.size(); ++i) keys.push_back({texts[i].c_str(), i, caseRankOf(texts[i].c_str())});
    // std::sort does not keep equal elements in order, and many words repeat, so the exact match
    // below relies on compareTokens telling equal forms apart by their index.
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return compareTokens(a, b) < 0; });
    ASSERT_EQ(keys.size(), corpus.positions.size());
    for (size_t i = 0; i < keys.size(); ++i) ASSERT_EQ(corpus.positions[i], keys[i].index) << i;

    // Every type's tokens are its frequency entries of positions.
    uint32_t total = 0;
    for (const type& t : corpus.types) {
      for (uint32_t j = 0; j < t.frequency; ++j)
        ASSERT_EQ(corpus.tokens[corpus.positionsOf(t)[j]].wordType, static_cast<uint32_t>(&t - corpus.types.data()));
      total += t.frequency;
    }
    // Together with the check of each entry, this sum shows that the types share out the tokens
    // without gaps or overlaps.
    EXPECT_EQ(total, corpus.tokenCount);
  }
}

}  // namespace
}  // namespace iterlex
