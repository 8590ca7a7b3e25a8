// The pair table against the two-file Version comparisons that define it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/charclass.h"
#include "engine/figures.h"
#include "engine/pairs.h"
#include "engine/repetitions.h"
#include "engine/runfigures.h"
#include "engine/settings.h"
#include "engine/utf8func.h"
#include "engine/weights.h"
#include "tests/test_support.h"

namespace iterlex {
namespace {

using test::EngineTest;

// The similarities of a and b as `iterlex-cli --task=version a b` computes
// them: a fresh program, so UTF-8 decoding on whatever ran before.
std::pair<double, double> twoFileRun(const std::string& a, const std::string& b) {
  // The engine's settings are global, so the caller's value is kept and put back before returning.
  // Only the task and the decoder are touched here: any other setting the calling test made also
  // governs the reference run.
  const bool task = settings.versionComparison;
  settings.versionComparison = true;
  utf8 = DecoderState{};
  // No real similarity is negative, so a slot the run did not fill cannot pass for a result.
  double similarity[2] = {-1.0, -1.0};
  const RunOutcome outcome = runAnalysis(std::vector<std::string>{a, b}, similarity, false, false);
  EXPECT_TRUE(outcome.status.ok()) << outcome.status.message;
  settings.versionComparison = task;
  return {similarity[0], similarity[1]};
}

// What the table must contain, worked out one pair at a time without the code under test.
struct Reference {
  std::vector<std::pair<double, double>> similarities;  // in the table's order of pairs
};

// The order of the loops is part of the check, since results are matched by position alone: four
// files give 0-1, 0-2, 0-3, 1-2, 1-3, 2-3. Each pair costs a whole analysis.
Reference referenceOf(const std::vector<std::string>& files) {
  Reference reference;
  for (size_t a = 0; a < files.size(); ++a)
    for (size_t b = a + 1; b < files.size(); ++b) reference.similarities.push_back(twoFileRun(files[a], files[b]));
  return reference;
}

// Compares the table with separate two-file runs, and checks that the
// shared counts are those behind the similarities.
void expectTableOfTwoFileRuns(const std::vector<std::string>& files, const PairTable& table, const std::string& what) {
  const Reference reference = referenceOf(files);
  // A failed ASSERT leaves only this helper, not the test that called it. It also keeps the loop
  // below from reading past the end of the reference.
  ASSERT_EQ(table.pairs.size(), reference.similarities.size()) << what;
  for (size_t k = 0; k < table.pairs.size(); ++k) {
    const FilePair& p = table.pairs[k];
    SCOPED_TRACE(what + ", pair " + std::to_string(p.a) + "-" + std::to_string(p.b));
    // The doubles are compared exactly, without a tolerance: the table has to reach the very same
    // quotient as the separate run, not one close to it.
    EXPECT_EQ(p.first.similarity, reference.similarities[k].first);
    EXPECT_EQ(p.second.similarity, reference.similarities[k].second);
    for (const PairSide* side : {&p.first, &p.second}) {
      EXPECT_LE(side->shared, side->words);
      // A side without words has no quotient to check: 0.0 / 0 is NaN, which equals nothing, not
      // even itself.
      if (side->words > 0) {
        EXPECT_EQ(static_cast<double>(side->shared) / side->words, side->similarity);
      }
    }
  }
}

// Builds the table under the settings now in force. The checks are EXPECT because ASSERT needs a
// function returning void, so after a failure the caller still gets a table, possibly an empty
// one.
PairTable compare(const std::vector<std::string>& files, unsigned workers = 1) {
  std::vector<Input> inputs;
  EXPECT_TRUE(loadInputs(files, inputs).ok());
  PairTable table;
  PairControl control;
  control.workers = workers;
  const Status status = comparePairs(inputs, table, &control);
  EXPECT_TRUE(status.ok()) << status.message;
  return table;
}

class PairsTest : public EngineTest {};

TEST_F(PairsTest, TableOfSmallCorporaEqualsTwoFileRuns) {
  struct Case {
    const char* what;
    std::vector<std::string> texts;
  };
  // With empty files at places 0, 2 and 4 of five, the ten pairs include an empty file on the
  // left, on the right, and three times on both sides.
  const std::vector<Case> cases = {
      {"three drafts", {"the cat sat on the mat. the dog ran.", "the cat sat on the mat. a bird sang.",
                        "a bird sang in the tree. the dog ran."}},
      {"an empty file first, between and last", {"", "x y z. x y z.", "", "x y z w.", ""}},
      {"files of one token", {"word", "word", "word word"}},
      {"sentence delimiters only", {". . !", "a b. a b.", "?"}},
      // An earlier Latin-1 file must not make the later pairs read their
      // texts as Latin-1: each pair starts as a fresh program.
      {"a Latin-1 file first", {"caf\xe9 au lait. caf\xe9 noir.", "\xc3\xa9t\xc3\xa9 \xc3\x89t\xc3\xa9 chaud. "
                                "\xc3\x89T\xc3\x89 chaud.", "\xc3\xa9t\xc3\xa9 chaud caf\xc3\xa9 noir."}},
      {"capitals", {"The Cat sat. THE CAT ran.", "the cat sat. The cat ran.", "Cat the sat."}},
      {"one text twice", {"a b c d e f. g h i.", "a b c d e f. g h i.", "a b c."}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> files;
    // The names f0, f1 and so on come back in every case, so a case must be compared completely
    // before the next one writes its files.
    for (size_t i = 0; i < c.texts.size(); ++i) files.push_back(dir.write(std::string("f").append(std::to_string(i)), c.texts[i]));
    // The argument is evaluated before the body of the helper, so the table is complete before the
    // first reference run starts.
    expectTableOfTwoFileRuns(files, compare(files), c.what);
  }
}

TEST_F(PairsTest, SettingsAndInputFilterApplyToEveryPair) {
  const std::vector<std::string> files = {dir.write("a", "One two three-four five. six seven eight nine."),
                                          dir.write("b", "one two three-four five six. Six seven eight."),
                                          dir.write("c", "six seven eight nine ten. one two.")};
  // Everything set from here on is read twice, by the comparison and by the reference runs, so a
  // setting that the table ignored would show as a difference.
  settings.caseSensitive = true;
  setFuzzyLevel(75);
  setMinWords(3);
  setPasses(2);
  setWeightFunction(WeightFunction::phraseLength);
  // The cast keeps the index from going negative for bytes above 0x7F where char is signed. With
  // the hyphen a blank, three-four counts as two words.
  inputFilter[static_cast<unsigned char>('-')] = WhiteSpace;
  expectTableOfTwoFileRuns(files, compare(files), "case sensitive, fuzzy 75, three words, two passes, '-' a blank");
}

TEST_F(PairsTest, LeavesTheLastRunAsItWas) {
  const std::vector<std::string> files = {dir.write("a", "caf\xe9 au lait. caf\xe9 au lait."),
                                          dir.write("b", "x y z. x y z."), dir.write("c", "x y z. q r.")};
  // Clearing counts as well as adding, so a comparison that merely wiped the chart would be
  // noticed.
  struct Sink : PhraseChartSink {
    int calls = 0;
    void clearPhraseChart() override { ++calls; }
    void addPhraseChartPoint(double, double, int) override { ++calls; }
  } chart;
  setPhraseChartSink(&chart);
  std::vector<double> similarities(3);
  ASSERT_TRUE(runAnalysis(files, similarities.data(), false, false).status.ok());
  // This is a precondition of the test: the decoder has to stand apart from its fresh state, or
  // the same check after the comparison would prove nothing.
  ASSERT_FALSE(utf8.utf8);  // the Latin-1 file switched the decoder off
  const RunFigures before = currentRunFigures(similarities);
  const int chartCalls = chart.calls;
  const uint32_t tokens = getWordTokenCount();

  // The returned table is dropped, as only side effects matter here. With the default of one
  // worker the pairs are compared in this process, where a leftover would be visible.
  compare(files);
  EXPECT_FALSE(utf8.utf8);
  EXPECT_EQ(chart.calls, chartCalls);
  EXPECT_EQ(phraseChartSink(), &chart);
  EXPECT_FALSE(settings.versionComparison);
  EXPECT_EQ(static_cast<uint32_t>(getWordTokenCount()), tokens);
  const RunFigures after = currentRunFigures(similarities);
  EXPECT_EQ(after.repetitiveness, before.repetitiveness);
  EXPECT_EQ(after.reducedTextLength, before.reducedTextLength);
  EXPECT_EQ(after.listedPhrases, before.listedPhrases);
  // The sink lives on this function's stack, so the engine must let go of its address before the
  // test returns.
  setPhraseChartSink(nullptr);
}

TEST_F(PairsTest, ARunOfTwoFilesIsThePairsOwnRun) {
  const std::vector<std::string> files = {dir.write("a", "the cat sat on the mat. the dog ran away."),
                                          dir.write("b", "The cat sat on the mat, and ran.")};
  const PairTable compared = compare(files);
  // The pairs are defined by the Version task, so the direct run has to use it too.
  settings.versionComparison = true;
  std::vector<double> similarities(2);
  ASSERT_TRUE(runAnalysis(files, similarities.data(), false, false).status.ok());
  // The table is taken from what the last run left behind, so no other analysis may come between
  // the run and this call.
  const PairTable fromRun = pairTableOfLastRun(files, similarities);
  ASSERT_EQ(fromRun.pairs.size(), 1u);
  // Both directions are compared, since each side has its own word count and therefore its own
  // similarity.
  for (const auto& [mine, theirs] : {std::pair{fromRun.pairs[0].first, compared.pairs[0].first},
                                     std::pair{fromRun.pairs[0].second, compared.pairs[0].second}}) {
    EXPECT_EQ(mine.similarity, theirs.similarity);
    EXPECT_EQ(mine.shared, theirs.shared);
    EXPECT_EQ(mine.words, theirs.words);
  }
}

TEST_F(PairsTest, TableIndexesEveryPairOnce) {
  PairTable table;
  // The place of a pair depends on the number of files: pair 1-2 stands at index 4 among five
  // files but at index 3 among four. The names are therefore sized along with the pairs.
  table.names.resize(5);
  for (uint32_t a = 0; a < 5; ++a)
    for (uint32_t b = a + 1; b < 5; ++b) table.pairs.push_back(FilePair{a, b, {}, {}});
  for (uint32_t i = 0; i < 5; ++i) {
    for (uint32_t j = 0; j < 5; ++j) {
      // A file has no pair with itself, so equal indexes are never asked for.
      if (i == j) continue;
      // Either order must find the same entry: 1-3 and 3-1 both lead to index 5, after the four
      // pairs of file 0 and pair 1-2.
      const FilePair& p = table.pair(i, j);
      EXPECT_EQ(std::min(i, j), p.a);
      EXPECT_EQ(std::max(i, j), p.b);
      // The addresses are compared because all sides here hold the same default values, so
      // comparing contents could not tell the first from the second.
      EXPECT_EQ(&table.side(i, j), i < j ? &p.first : &p.second);
    }
  }
  // 100 * 99 / 2 = 4950.
  EXPECT_EQ(pairCountOf(100), 4950u);
}

TEST_F(PairsTest, CancelStopsTheComparison) {
  const std::vector<std::string> files = {dir.write("a", "a b c. a b c."), dir.write("b", "a b c."),
                                          dir.write("c", "a b.")};
  std::vector<Input> inputs;
  ASSERT_TRUE(loadInputs(files, inputs).ok());
  for (unsigned workers : {1u, 2u}) {
    // The flag is set before the comparison starts, so the outcome does not depend on timing, with
    // one worker or with two.
    std::atomic<bool> cancel{true};
    PairControl control;
    control.cancel = &cancel;
    control.workers = workers;
    PairTable table;
    EXPECT_EQ(comparePairs(inputs, table, &control).code, StatusCode::Cancelled);
    // A cancelled comparison hands out no partial table.
    EXPECT_TRUE(table.pairs.empty());
  }
}

TEST_F(PairsTest, UnreadableInputIsReportedAsTheReaderDoes) {
  std::vector<Input> inputs;
  const Status missing = loadInputs({dir.write("a", "x"), (dir.path() / "missing").string()}, inputs);
  EXPECT_EQ(missing.code, StatusCode::CannotOpen);
  EXPECT_EQ(missing.message, "Cannot open " + (dir.path() / "missing").string() + " for reading");
  // A folder counts as an input that cannot be opened, just like a missing file.
  EXPECT_EQ(loadInputs({dir.path().string()}, inputs).code, StatusCode::CannotOpen);
}

// Random small corpora with random settings: words from a small vocabulary
// in both cases, punctuation, Latin-1 and UTF-8 letters, empty files and files
// of one token; every pair against its own two-file run, in one process and
// in worker processes.
TEST_F(PairsTest, RandomCorporaEqualTwoFileRuns) {
  // All choices of the test come from this one generator, so an added or removed draw changes
  // every later trial.
  std::mt19937 random(test::differentialSeed(19));
  const std::vector<std::string> words = {"the", "The", "cat", "CAT", "sat", "on", "mat", "dog", "a",
                                          "caf\xc3\xa9", "Caf\xc3\x89", "\xe9t\xe9", "x1", ",", ".", "!", "(", ")"};
  const WeightFunction weights[] = {WeightFunction::phraseFrequency,      WeightFunction::phraseLength,
                                    WeightFunction::frequencyTimesLength, WeightFunction::inverseWordFrequency,
                                    WeightFunction::relativeWordFrequency, WeightFunction::probabilistic,
                                    WeightFunction::probabilisticB};
  const int fuzzyLevels[] = {0, 0, 50, 60, 75, 95, 100};
  const int trials = test::differentialRounds(40);
  for (int trial = 0; trial < trials; ++trial) {
    resetEngineState();
    settings.caseSensitive = random() % 4 == 0;
    setFuzzyLevel(fuzzyLevels[random() % std::size(fuzzyLevels)]);
    setMinWords(1 + static_cast<int32_t>(random() % 3));
    // The limit of 2 to 5 words can fall below the minimum of 1 to 3, as with minimum 3 and limit
    // 2. That is allowed, as both sides of the comparison get the same calls.
    setMaxWordsOrUnlimited(random() % 2 == 0, 2 + static_cast<int32_t>(random() % 4));
    setPasses(1 + static_cast<int32_t>(random() % 2));
    setWeightFunction(weights[random() % std::size(weights)]);
    const size_t fileCount = 2 + random() % 3;
    std::vector<std::string> files;
    for (size_t f = 0; f < fileCount; ++f) {
      std::string text;
      // One file in six gets no word or a single one; the others get up to 39.
      const size_t length = random() % 6 == 0 ? random() % 2 : random() % 40;
      for (size_t w = 0; w < length; ++w) text += words[random() % words.size()] + (random() % 5 ? " " : "\n");
      files.push_back(dir.write(std::string("t").append(std::to_string(trial)).append("-").append(std::to_string(f)), text));
    }
    const std::string what = "trial " + std::to_string(trial);
    // Even trials use one worker, odd trials two.
    expectTableOfTwoFileRuns(files, compare(files, 1 + trial % 2), what);
  }
}

// Texts that share passages: sentences made of passages drawn from a common
// pool and of loose words, so that pairs hold phrases of many lengths that
// overlap and compete, with capitals, numbers, punctuation, Latin-1 bytes,
// invalid UTF-8, byte 0 and forms that fold alike but read differently.
std::string sharingText(std::mt19937& random, const std::vector<std::vector<std::string>>& passages,
                        const std::vector<std::string>& words) {
  std::string text;
  // One text in eight has at most one piece; the others have up to 23.
  const size_t pieces = random() % 8 == 0 ? random() % 2 : random() % 24;
  for (size_t k = 0; k < pieces; ++k) {
    // A third of the pieces are whole passages from the pool, which is what gives different files
    // long phrases in common.
    if (random() % 3 == 0) {
      for (const std::string& w : passages[random() % passages.size()]) text += w + " ";
    } else {
      text += words[random() % words.size()] + (random() % 6 ? " " : "\n");
    }
    if (random() % 5 == 0) text += random() % 2 ? ". " : "; ";
  }
  return text;
}

// A file of the corpus: mostly one that shares passages with the others,
// sometimes an edition of an earlier one (words dropped, changed or added),
// an earlier one again whole or cut short, or sentence delimiters alone.
std::string corpusFile(std::mt19937& random, const std::vector<std::string>& earlier,
                       const std::vector<std::vector<std::string>>& passages, const std::vector<std::string>& words) {
  // Of the 16 shapes, 0 to 8 give a new text, 9 to 12 one special form each, and 13 to 15 an
  // edited copy. The first file is always new, as there is nothing earlier to draw on.
  const unsigned shape = random() % 16;
  if (earlier.empty() || shape < 9) return sharingText(random, passages, words);
  const std::string& source = earlier[random() % earlier.size()];
  switch (shape) {
    case 9:
      return source;
    case 10:
      // The test for an empty source avoids a remainder by zero. The cut counts bytes, so it may
      // fall inside a word or a UTF-8 character.
      return source.substr(0, source.empty() ? 0 : random() % source.size());
    case 11:
      return source + sharingText(random, passages, words);
    case 12:
      return random() % 2 ? ". ; ." : "!";
    default: {
      std::string text;
      size_t at = 0;
      while (at < source.size()) {
        size_t next = source.find_first_of(" \n", at);
        // Each piece keeps the blank or newline that ends it: "the cat" splits into "the " and
        // "cat". As next always lies beyond at, the loop ends.
        next = next == std::string::npos ? source.size() : next + 1;
        const unsigned edit = random() % 12;
        if (edit == 0) text += words[random() % words.size()] + " ";
        // Of 12 edits, 0 puts a word in front of the piece, 1 drops the piece, 2 replaces it, and
        // the rest copy it unchanged.
        if (edit != 1) text += edit == 2 ? words[random() % words.size()] + " " : source.substr(at, next - at);
        at = next;
      }
      return text;
    }
  }
}

// Every pair against its own two-file run, on many random corpora with
// random settings and byte classes; most pairs must come from the index.
TEST_F(PairsTest, IndexedPairsEqualTwoFileRunsOnRandomCorpora) {
  std::mt19937 random(test::differentialSeed(2024));
  const std::vector<std::string> words = {
      "the", "The", "THE", "cat", "Cat", "sat", "on", "mat", "and", "And", "a", "x1", "42", ",", "(", ")", "-",
      "caf\xe9", "CAF\xc9", "caf\xc3\xa9", "\xc3\x89t\xc3\xa9", "Stra\xc3\x9f" "e", "STRASSE", "\xff", "\xc3",
      "\xe2\x84\xaa", "k", "K", std::string("n\0ul", 4), "it's", "a\\b", "ab"};
  // Iota and the combining iota subscript fold alike, but only one is a
  // letter: which the type's text is depends on the files a run reads.
  const std::vector<std::string> unsure = {"\xce\xb9", "\xcd\x85"};
  // Level 0 is listed four times so that about a third of the trials run with it.
  const int fuzzyLevels[] = {0, 0, 0, 0, 1, 30, 50, 60, 75, 85, 95, 99, 100};
  const CharClass classes[] = {PartOfToken, Ignored, AtomicToken, WhiteSpace, TokenDelimiter, SentenceDelimiter};
  uint64_t pairs = 0, ownRuns = 0;
  const int trials = test::differentialRounds(400);
  for (int trial = 0; trial < trials; ++trial) {
    // Needed in every trial because the byte classes below are changed only now and then, and
    // would otherwise carry over into later trials.
    resetEngineState();
    settings.caseSensitive = random() % 4 == 0;
    setFuzzyLevel(fuzzyLevels[random() % std::size(fuzzyLevels)]);
    setMinWords(1 + static_cast<int32_t>(random() % 4));
    setMaxWordsOrUnlimited(random() % 2 == 0, 1 + static_cast<int32_t>(random() % 6));
    setPasses(1 + static_cast<int32_t>(random() % 2));
    setWeightFunction(allWeightFunctions[random() % std::size(allWeightFunctions)]);
    // Now and then some bytes change class: letters, punctuation, the blank, byte 0.
    for (int change = random() % 4 == 0 ? 1 + static_cast<int>(random() % 3) : 0; change > 0; --change) {
      // Byte 0 is listed twice to be drawn twice as often. The elements are unsigned, so 0xC3 and
      // 0xE9 are valid indexes.
      const unsigned char bytes[] = {0, 0, 'a', 'A', 'e', 'k', ',', '.', ' ', '-', '\\', 0xC3, 0xE9};
      inputFilter[bytes[random() % std::size(bytes)]] = classes[random() % std::size(classes)];
    }
    std::vector<std::string> vocabulary = words;
    // This happens in trials 7, 15, 23 and so on. These are all odd, so such texts are compared
    // with two workers.
    if (trial % 8 == 7) vocabulary.insert(vocabulary.end(), unsure.begin(), unsure.end());
    // Six passages of two to eight words, drawn anew for each trial and shared by all its files.
    std::vector<std::vector<std::string>> passages(6);
    for (auto& passage : passages)
      for (size_t w = 2 + random() % 7; w > 0; --w) passage.push_back(vocabulary[random() % vocabulary.size()]);
    const size_t fileCount = 2 + random() % 4;
    std::vector<std::string> texts, files;
    for (size_t f = 0; f < fileCount; ++f) {
      // The texts so far serve as sources for the next one. The new text is complete before the
      // vector grows, so the reference passed in stays valid while it is used.
      texts.push_back(corpusFile(random, texts, passages, vocabulary));
      files.push_back(dir.write(std::string("r").append(std::to_string(trial)).append("-").append(std::to_string(f)),
                                texts.back()));
    }
    const PairTable table = compare(files, 1 + trial % 2);
    pairs += table.pairs.size();
    ownRuns += table.ownRuns;
    expectTableOfTwoFileRuns(files, table, "trial " + std::to_string(trial));
    // The helper's failures do not end this test by themselves; stopping here keeps the first
    // failing trial from being buried under later ones.
    if (HasFailure()) break;
  }
  // Fewer than a third of all pairs may have needed a run of their own: of 400 pairs 133 pass (399
  // < 400) and 134 do not. Without this bound the test would also pass if the index were never
  // used.
  EXPECT_LT(ownRuns * 3, pairs) << ownRuns << " of " << pairs << " pairs were run on their own";
}

}  // namespace
}  // namespace iterlex
