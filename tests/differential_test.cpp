// The program against the reference analysis, which reads the same bytes
// with the same settings on its own: on random corpora of several shapes
// (with 0 bytes, high bytes and invalid UTF-8 among them), with random
// settings and random byte classes for every byte, byte 0 and so the end of
// a file included, the tokens, word types, phrases, claims, figures,
// similarities, chart points and Morphs word list must be the same, to the
// last bit.
//
// ITERLEX_DIFFERENTIAL_ROUNDS multiplies the rounds of the random tests and
// ITERLEX_DIFFERENTIAL_SEED changes their seeds, for longer runs by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/charclass.h"
#include "engine/figures.h"
#include "engine/repetitions.h"
#include "engine/settings.h"
#include "engine/weights.h"
#include "tests/analysis_support.h"
#include "tests/reference_analysis.h"
#include "tests/reference_check.h"
#include "tests/report_support.h"

namespace iterlex {
namespace {

using namespace std::string_literals;
using Random = std::mt19937;

int rounds(int committed) { return test::differentialRounds(committed); }
Random::result_type seed(Random::result_type committed) { return test::differentialSeed(committed); }

std::string pick(Random& random, const std::vector<std::string>& words) { return words[random() % words.size()]; }

// Words from a small vocabulary, with blanks, line ends and sentence delimiters.
std::string wordSoup(Random& random, const std::vector<std::string>& vocabulary, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += pick(random, vocabulary);
    const unsigned gap = random() % 8;
    text += gap == 0 ? "" : gap == 1 ? "\n" : " ";
  }
  if (random() % 3 == 0) text.append("u").append(std::to_string(random() % 20));  // sometimes a word that occurs once
  return text;
}

// Bytes drawn from a small alphabet: letters, blanks, delimiters, 0 bytes,
// lead and continuation bytes of UTF-8 and bytes that are never UTF-8.
std::string byteSoup(Random& random, int count) {
  static const std::string alphabet = "aabbA  ..,\n\0\0\xC3\xA9\xE9\x80\xFF\\"s;
  std::string text;
  for (int i = 0; i < count; ++i) text += alphabet[random() % alphabet.size()];
  return text;
}

// The shapes of input the program's shortcuts must get right.
const std::vector<std::function<std::string(Random&)>> shapes = {
    [](Random& r) { return wordSoup(r, {"a", "a", "a", "b", "b", "c", "d", "1", ",", ".", "e", "f"}, r() % 90); },
    [](Random& r) { return wordSoup(r, {"x", "x", "X", "y", "Y", "z", ".", ";", "the", "The", "THE", "2", ","}, r() % 90); },
    [](Random& r) { return wordSoup(r, {"p", "q", "r", "s", "t", "."}, r() % 120); },
    // One word written over and over, without a full stop.
    [](Random& r) { return wordSoup(r, {"w"}, static_cast<int>(r() % 160)); },
    [](Random& r) { return wordSoup(r, {"w", "w", "w", "v"}, static_cast<int>(r() % 120)); },
    // A short sentence repeated without a full stop, sometimes with one.
    [](Random& r) {
      std::string text;
      const std::string sentence = r() % 2 ? "the cat sat on the mat " : "a b a c ";
      for (int i = r() % 30; i > 0; --i) text += sentence + (r() % 9 == 0 ? ". " : "");
      return text;
    },
    // Case variants of one word.
    [](Random& r) { return wordSoup(r, {"The", "the", "THE", "tHe", "and"}, static_cast<int>(r() % 100)); },
    // One long token, and a few.
    [](Random& r) { return std::string(r() % 200, 'a') + (r() % 2 ? std::string(" ").append(r() % 50, 'a').append("b") : ""); },
    // 0 bytes inside and between words, and words that end in one.
    [](Random& r) { return wordSoup(r, {"a", "b", "a\0b"s, "\0"s, "b\0"s, "c", "."}, static_cast<int>(r() % 80)); },
    // Words that fold alike in UTF-8, in Latin-1 and in invalid or odd forms:
    // the sharp s, the Kelvin sign, the capital I with dot, an over-long A, a
    // stray continuation byte, a four-byte character.
    [](Random& r) {
      return wordSoup(r,
                      {"caf\xC3\xA9", "CAF\xC3\x89", "caf\xE9", "Stra\xC3\x9F" "e", "STRASSE", "strasse",
                       "\xE2\x84\xAA" "elvin", "Kelvin", "\xC4\xB0", "i", "I", "\xC1\x81", "\x80x", "\xF0\x9F\x98\x80",
                       "2009", ",", "."},
                      static_cast<int>(r() % 70));
    },
    [](Random& r) { return byteSoup(r, static_cast<int>(r() % 120)); },
    // UTF-8 whose only invalid sequences follow a digit inside a word, so
    // that only decoding whole texts meets them.
    [](Random& r) {
      return wordSoup(r, {"caf\xC3\xA9", "CAF\xC3\x89", "x", "y", ".", r() % 2 ? "2\xE9" : "x9\xC3"}, static_cast<int>(r() % 40));
    },
    // A sentence repeated with 0 bytes between the words.
    [](Random& r) {
      std::string text;
      for (int i = r() % 20; i > 0; --i) text += r() % 2 ? "x\0y\0z\0"s : "x y\0"s;
      return text;
    },
};

// Byte values worth changing: those the shapes hold.
constexpr unsigned char interestingBytes[] = {0, 0, 0, ' ', '\n', '.', ',', ';', 'a', 'b', 'w', 'x', 'y',
                                              'A', 0xC3, 0xA9, 0xE9, 0x80, 0xFF, '\\', 0x84};

CharClass randomClass(Random& random) { return static_cast<CharClass>(PartOfToken + random() % 6); }

// The default table, a few changed entries or 256 random ones; and byte 0,
// which also decides what the end of a file does, changed half the time.
std::string randomByteClasses(Random& random) {
  std::ostringstream label;
  switch (random() % 3) {
    case 0:
      break;
    case 1:
      for (int changes = 1 + static_cast<int>(random() % 6); changes > 0; --changes) {
        const unsigned char b = random() % 2 ? interestingBytes[random() % sizeof interestingBytes]
                                             : static_cast<unsigned char>(random() % 256);
        inputFilter[b] = randomClass(random);
        label << " " << int(b) << ":" << int(inputFilter[b]);
      }
      break;
    default:
      for (CharClass& entry : inputFilter) entry = randomClass(random);
      label << " all random";
      break;
  }
  if (random() % 2) inputFilter[0] = randomClass(random);
  label << " byte 0:" << int(inputFilter[0]);
  return label.str();
}

struct RoundSettings {
  bool morphs = false;
  std::string label;
};

// Random settings for one round; the program's state is reset before.
RoundSettings randomSettings(Random& random) {
  resetEngineState();
  RoundSettings round;
  const unsigned task = random() % 4;
  settings.versionComparison = task == 2;
  round.morphs = task == 3;
  settings.caseSensitive = random() % 4 == 0;
  const int32_t levels[] = {0, 0, 0, 100, 50, 60, 65, 75, 95};
  setFuzzyLevel(levels[random() % 9]);
  setWeightFunction(allWeightFunctions[random() % 7]);
  setMinWords(static_cast<int32_t>(1 + random() % 3));
  const int32_t maxima[] = {-1, -1, 2, 3, 5, 8};
  setMaxWords(maxima[random() % 6]);
  setPasses(static_cast<int32_t>(1 + random() % 2));
  std::ostringstream label;
  label << "task " << task << " case " << settings.caseSensitive << " level " << settings.fuzzyLevel << " weight "
        << static_cast<int>(settings.weightFunction) << " words " << settings.minWords << ".." << settings.maxWords
        << " passes " << settings.passes << " classes" << randomByteClasses(random);
  round.label = label.str();
  return round;
}

class DifferentialTest : public test::EngineTest {
 protected:
  // Runs the program and the reference on the texts and compares everything;
  // returns the reference's result.
  reference::Result compare(const std::vector<std::string>& texts, const RoundSettings& round,
                            bool writePages = false) {
    std::vector<std::string> names;
    for (size_t i = 0; i < texts.size(); ++i) names.push_back(dir.write(std::string(1, char('a' + i)) + ".txt", texts[i]));
    std::string shown = round.label + "\n";
    for (const std::string& text : texts) shown.append("[").append(test::shownBytes(text)).append("]\n");
    SCOPED_TRACE(shown);

    const reference::Input input = test::referenceInput(texts, round.morphs);
    test::RecordingChart chart;
    setPhraseChartSink(&chart);
    similarities.assign(names.size(), -1.0);
    test::WorkingDir cwd(dir.path());
    outcome = runAnalysis(names, similarities.data(), round.morphs, writePages);
    setPhraseChartSink(nullptr);
    EXPECT_TRUE(outcome.status.ok()) << outcome.status.message;

    const reference::Result want = reference::analyse(input);
    const std::string wordList = round.morphs ? test::readFile((dir.path() / "words.txt").string()) : "";
    const std::vector<std::string> differences =
        test::differencesFromReference(want, similarities, chart, round.morphs ? &wordList : nullptr);
    std::string listed;
    for (const std::string& d : differences) listed += d + "\n";
    EXPECT_TRUE(differences.empty()) << listed;
    return want;
  }

  void randomRounds(int count, Random::result_type committedSeed, bool twoEditions) {
    Random random(seed(committedSeed));
    for (int round = 0; round < count && !HasFailure(); ++round) {
      RoundSettings settingsOfRound = randomSettings(random);
      std::vector<std::string> texts;
      if (twoEditions) {
        // Two editions of one text: the second a copy with a few bytes changed.
        settingsOfRound.morphs = false;
        texts.push_back(shapes[random() % shapes.size()](random));
        texts.push_back(texts[0]);
        for (int edits = static_cast<int>(random() % 4); edits > 0 && !texts[1].empty(); --edits)
          texts[1][random() % texts[1].size()] = "xyz. \0"[random() % 6];
      } else {
        const auto& shape = shapes[random() % shapes.size()];
        for (int files = 1 + static_cast<int>(random() % 3); files > 0; --files)
          texts.push_back(random() % 10 == 0 ? "" : shape(random));
      }
      compare(texts, settingsOfRound);
    }
  }

  RunOutcome outcome;
  std::vector<double> similarities;
};

TEST_F(DifferentialTest, RandomCorporaAndSettings) { randomRounds(rounds(700), 20261215, false); }

TEST_F(DifferentialTest, EditionsOfOneText) { randomRounds(rounds(200), 7, true); }

// A phrase of more than 64 occurrences finds its frequency at a fuzzy level
// as the plain count does, whether its sentences are all too long for it, all
// short enough, or some of each; and so does one whose occurrences are all in
// one long sentence.
TEST_F(DifferentialTest, LargeGroupsOverSentencesOfManyLengths) {
  std::string varied, unbroken;
  for (int i = 0; i < 72; ++i) {
    varied += "a b c d e";
    for (int k = 0; k < i % 13; ++k) varied += " w" + std::to_string((i * 7 + k) % 23);
    varied += i % 5 == 0 ? " a b c.\n" : ".\n";
    unbroken += "a b c u" + std::to_string(i) + " ";
  }
  for (const int32_t level : {50, 95}) {
    for (const WeightFunction function : {WeightFunction::phraseFrequency, WeightFunction::probabilistic}) {
      for (const int32_t passes : {1, 2}) {
        resetEngineState();
        setFuzzyLevel(level);
        setWeightFunction(function);
        setPasses(passes);
        const std::string label = "level " + std::to_string(level) + " weight " +
                                  std::to_string(static_cast<int>(function)) + " passes " + std::to_string(passes);
        compare({varied}, {false, label});
        compare({unbroken + "."}, {false, label + ", one sentence"});
      }
    }
  }
}

// A stored 0 byte cuts its token's text short, and the tokens after it keep
// their own texts.
TEST_F(DifferentialTest, ZeroBytePartOfToken) {
  inputFilter[0] = PartOfToken;
  const reference::Result want = compare({"a\0b c a c"s}, {false, "byte 0 part of token"});
  EXPECT_EQ(outcome.figures.typeCount, 2u);
  EXPECT_EQ(outcome.figures.wordRepetitiveness, 1.5);
  EXPECT_EQ(want.corpus.types.size(), 2u);
  EXPECT_EQ(want.wordTokenCount, 3);
}

// The end of each file is an empty token, which ends the phrase both files share.
TEST_F(DifferentialTest, ZeroByteAtomicToken) {
  inputFilter[0] = AtomicToken;
  settings.versionComparison = true;
  const reference::Result want = compare({"x y", "x y"}, {false, "byte 0 atomic token"});
  EXPECT_EQ(similarities, (std::vector<double>{1.0, 1.0}));
  EXPECT_EQ(outcome.repetitiveness, 2.0);
  EXPECT_EQ(getReducedTextLength(), 3u);
  ASSERT_EQ(listedPhraseCount(), 1u);
  EXPECT_EQ(test::words(corpus.phrases[0]), "x y ");
  EXPECT_EQ(want.similarities, (std::vector<double>{1.0, 1.0}));
  EXPECT_EQ(want.reducedTextLength, 3u);
  std::vector<std::vector<std::string>> listed;
  for (const reference::Phrase& p : want.table)
    if (p.count >= 2) listed.push_back(p.words);
  EXPECT_EQ(listed, (std::vector<std::vector<std::string>>{{"x", "y", ""}}));
}

// The end of each file is a sentence delimiter of empty text.
TEST_F(DifferentialTest, ZeroByteSentenceDelimiter) {
  inputFilter[0] = SentenceDelimiter;
  settings.versionComparison = true;
  const reference::Result want = compare({"x y", "x y"}, {false, "byte 0 sentence delimiter"}, true);
  const std::string page = test::readFile((dir.path() / "b.txt.html").string());
  EXPECT_EQ(page, test::markedPage((dir.path() / "b.txt").string(), "<span>x y</span>"));
  EXPECT_EQ(want.claims, (std::vector<uint8_t>{2, 0x11, 1, 2, 0x11, 1}));
}

}  // namespace
}  // namespace iterlex
