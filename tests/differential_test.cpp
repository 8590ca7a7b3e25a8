// The engine against the plain reference analysis: on random corpora of
// several shapes, with random settings, the same phrases must claim text in
// the same order with the same counts, frequencies and weights, and the
// claims, figures, similarities and chart points must be the same, to the
// last bit.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/charclass.h"
#include "engine/figures.h"
#include "engine/repetitions.h"
#include "engine/settings.h"
#include "engine/weights.h"
#include "tests/analysis_support.h"
#include "tests/reference_analysis.h"

namespace iterlex {
namespace {

class RecordingChart : public PhraseChartSink {
 public:
  void clearPhraseChart() override { points.clear(); }
  void addPhraseChartPoint(double x, double y, int series) override { points.emplace_back(x, y, series); }
  std::vector<std::tuple<double, double, int>> points;
};

using Random = std::mt19937;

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

// The shapes of input the engine's shortcuts must get right.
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
};

struct RoundSettings {
  bool morphs = false;
  std::string label;
};

// Random settings for one round; the run's state is reset before.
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
  if (random() % 6 == 0) inputFilter[static_cast<unsigned char>(',')] = SentenceDelimiter;
  std::ostringstream label;
  label << "task " << task << " case " << settings.caseSensitive << " level " << settings.fuzzyLevel << " weight "
        << static_cast<int>(settings.weightFunction) << " words " << settings.minWords << ".." << settings.maxWords
        << " passes " << settings.passes;
  round.label = label.str();
  return round;
}

class DifferentialTest : public test::EngineTest {
 protected:
  // Runs the engine and the reference on the texts and compares everything.
  void compare(const std::vector<std::string>& texts, const RoundSettings& round) {
    std::vector<std::string> names;
    for (size_t i = 0; i < texts.size(); ++i) names.push_back(dir.write(std::string("f").append(std::to_string(i)).append(".txt"), texts[i]));
    std::string shown = round.label + "\n";
    for (const std::string& text : texts) shown += "[" + text + "]\n";
    SCOPED_TRACE(shown);

    RecordingChart chart;
    setPhraseChartSink(&chart);
    std::vector<double> similarities(names.size(), -1.0);
    test::WorkingDir cwd(dir.path());
    const RunOutcome outcome = runAnalysis(names, similarities.data(), round.morphs, false);
    setPhraseChartSink(nullptr);
    ASSERT_TRUE(outcome.status.ok()) << outcome.status.message;

    const test::ReferenceResult want = test::referenceAnalysis(names.size());
    EXPECT_EQ(corpus.phraseCount, want.table.size());
    std::vector<test::ReferencePhrase> claiming;
    for (const test::ReferencePhrase& p : want.table)
      if (p.count != 0) claiming.push_back(p);
    ASSERT_EQ(corpus.phrases.size(), claiming.size());
    for (size_t i = 0; i < claiming.size(); ++i) {
      const phrase& got = corpus.phrases[i];
      const test::ReferencePhrase& p = claiming[i];
      SCOPED_TRACE("phrase " + std::to_string(i) + ": " + test::words(got));
      ASSERT_EQ(test::words(got), test::words(&corpus.tokens[p.start], p.length));
      EXPECT_EQ(got.anchor, p.anchor);
      EXPECT_EQ(got.frequency, p.frequency);
      EXPECT_EQ(got.count, p.count);
      EXPECT_EQ(got.weight, p.weight);
      if (got.count >= 2) {
        EXPECT_EQ(got.textAfter, p.textAfter);
        EXPECT_EQ(got.repetitivenessSoFar, p.repetitivenessSoFar);
      }
    }
    EXPECT_EQ(test::claims(), std::vector<int>(want.claims.begin(), want.claims.end()));
    EXPECT_EQ(corpus.sentenceCount, want.sentenceCount);
    EXPECT_EQ(corpus.unmatchedTokens, want.unmatchedTokens);
    EXPECT_EQ(getFiducialTextLength(), want.fiducialTextLength);
    EXPECT_EQ(getReducedTextLength(), want.reducedTextLength);
    EXPECT_EQ(results.repetitiveness, want.repetitiveness);
    EXPECT_EQ(similarities, want.similarities);
    if (want.fitted) {
      EXPECT_EQ(results.fitIntercept, want.fitIntercept);
      EXPECT_EQ(results.fitSlope, want.fitSlope);
    }
    EXPECT_EQ(chart.points, want.chart);
  }
};

TEST_F(DifferentialTest, RandomCorporaAndSettings) {
  Random random(20261215);
  for (int round = 0; round < 700 && !HasFatalFailure(); ++round) {
    const RoundSettings settingsOfRound = randomSettings(random);
    std::vector<std::string> texts;
    const auto& shape = shapes[random() % shapes.size()];
    for (int files = 1 + static_cast<int>(random() % 3); files > 0; --files) texts.push_back(shape(random));
    compare(texts, settingsOfRound);
    if (HasFailure()) break;
  }
}

// Two editions of one text: the second a copy with a few words changed.
TEST_F(DifferentialTest, EditionsOfOneText) {
  Random random(7);
  for (int round = 0; round < 150 && !HasFailure(); ++round) {
    RoundSettings settingsOfRound = randomSettings(random);
    settingsOfRound.morphs = false;
    std::string first = shapes[random() % 3](random);
    std::string second = first;
    for (int edits = static_cast<int>(random() % 4); edits > 0 && !second.empty(); --edits)
      second[random() % second.size()] = "xyz. "[random() % 5];
    compare({first, second}, settingsOfRound);
  }
}

}  // namespace
}  // namespace iterlex
