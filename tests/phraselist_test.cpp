/*
 * Checks the HTML page, the single table row and the row records made from the engine's phrase
 * table. The tests fill the global corpus, settings and results by hand instead of running an
 * analysis, so counts, weights and accumulated figures are free inputs. Pages go to a file in the
 * test's directory and are read back, then compared with expected text, mostly as a whole. The
 * text has to be read before phrases are added, because a phrase points into the token array.
 */
#include "engine/phraselist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/corpus.h"
#include "engine/discovery.h"
#include "engine/figures.h"
#include "engine/settings.h"
#include "engine/utf8func.h"
#include "engine/weights.h"
#include "tests/report_support.h"
#include "tests/test_support.h"

namespace iterlex {
namespace {

using test::EngineTest;
using test::pageEnd;
using test::pageHead;
using test::readFile;

// The head with all four switchable columns on. The column of the phrase's words has a col element
// but no heading cell, hence five col elements and four cells.
constexpr const char* fullTableHead =
    "<table><colgroup><col align=\"right\" /><col align=\"right\" /><col align=\"right\" /><col align=\"right\" />"
    "<col align=\"left\" /></colgroup>\n"
    "<thead><tr><td>#</td><td>count</td><td>weight</td><td>Acc. repetitiveness</td></tr></thead><tbody>\n";
constexpr const char* tableFoot = "</tbody></table>\n";

// A run's state built by hand: the corpus "a b c x<y & z q" and an empty phrase table.
class PhraseListTest : public EngineTest {
 protected:
  // SettingsLines calls this again after each of its cases, so it must work more than once within
  // a test.
  void SetUp() override {
    EngineTest::SetUp();
    // The token indices given to addPhrase count along this text: a is 0, b 1, c 2, x<y 3, & 4, z
    // 5 and q 6.
    test::readText(dir, "a b c x<y & z q");
    corpus.phrases.clear();
    corpus.phrases.reserve(16);  // addPhrase hands out references into it
    corpus.hasPhraseTable = true;
  }

  // Appends a phrase of length tokens from token index first to the table.
  phrase& addPhrase(uint32_t first, int32_t length, uint32_t count, double weight, double soFar = 0.0) {
    // The returned reference holds up to the 16 reserved phrases; one more would move the vector's
    // storage and leave earlier references dangling.
    phrase& p = corpus.phrases.emplace_back();
    p.tokens = &corpus.tokens[first];
    p.length = length;
    // Both counts start out equal; a test that has to tell them apart changes one through the
    // returned reference.
    p.frequency = p.count = count;
    p.weight = weight;
    p.repetitivenessSoFar = soFar;
    ++corpus.phraseCount;
    return p;
  }

  // An empty similarities list goes in as a null pointer. Otherwise it needs a value for each
  // name, since the raw pointer carries no length.
  std::string page(const std::vector<std::string>& names, const std::vector<double>& similarities, bool morphs = false,
                   unsigned sections = AllSections, PhraseColumns columns = {}) {
    const std::string path = (dir.path() / "phrases.html").string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    writePhraseList(names, similarities.empty() ? nullptr : similarities.data(), morphs, out, sections, columns);
    std::fclose(out);
    return readFile(path);
  }

  // The settings lines of a one-file page with the given sections.
  std::string settingsLines(unsigned sections) {
    // With a single name the page has no alikeness lines, so what lies between head and table is
    // the settings alone.
    const std::string text = page({"one.txt"}, {1.0}, false, sections);
    const size_t begin = pageHead().size(), end = text.find("<table>");
    // A page without the expected head or table comes back whole behind a marker, so the failed
    // comparison shows it and the substr below never gets a bad range.
    if (text.compare(0, begin, pageHead()) != 0 || end == std::string::npos) return "(malformed) " + text;
    return text.substr(begin, end - begin);
  }
};

TEST_F(PhraseListTest, OneFileWithEverything) {
  results.repetitiveness = 12.0 / 7.0;
  results.fitIntercept = 3.0;
  results.fitSlope = -0.5;
  addPhrase(0, 3, 2, 5.5, 12.0 / 9.0);
  addPhrase(1, 2, 1, 4.0);  // claims one occurrence: skipped and unnumbered
  addPhrase(3, 3, 3, 123.25, 12.0 / 7.0);
  addPhrase(2, 2, 0, 1.0);

  // The similarity 0.75 appears nowhere in the expected page, because one file has nothing to be
  // compared with.
  EXPECT_EQ(page({"one.txt"}, {0.75}),
            pageHead() +
                "<p>task: repetitiveness checking</p>\n"
                "<p>case sensitive: no</p>\n"
                "<p>fuzzy match level: no limit</p>\n"
                "<p>words/phrase: 2 - unlimited</p>\n"
                "<p>passes: 1</p>\n"
                "<p>weight = 2005</p>\n"
                "<p>repetitiveness = 1.714286</p>\n"
                "<p>phrase length = 3.000000 + -0.500000 * log(phrase #)</p>\n" +
                fullTableHead +
                "<tr><td>   1</td><td>   2</td><td> 5.500000</td><td> 1.333333</td><td>a b c</td></tr>\n"
                "<tr><td>   2</td><td>   3</td><td>123.250000</td><td> 1.714286</td><td>x&lt;y &amp; z</td></tr>\n" +
                tableFoot + pageEnd);
  EXPECT_TRUE(test::isWellFormedXml((dir.path() / "phrases.html").string()));
}

// Two or more names bring the alikeness lines even with a mask of 0, and one name brings none.
// Values are rounded to six decimals, 0.123456789 to 0.123457.
TEST_F(PhraseListTest, TwoFilesListTheirSimilaritiesWhateverTheMask) {
  settings.versionComparison = true;
  addPhrase(0, 2, 2, 2.0, 1.2);
  const std::string expectedRows =
      std::string(fullTableHead) + "<tr><td>   1</td><td>   2</td><td> 2.000000</td><td> 1.200000</td><td>a b</td></tr>\n" +
      tableFoot + pageEnd;
  EXPECT_EQ(page({"one.txt", "two & three.txt"}, {0.5, 0.0}, false, SectionTask),
            pageHead() +
                "<p>task: version comparison</p>\n"
                "<p>alikeness:</p>\n"
                "<p>one.txt: 0.500000</p>\n"
                "<p>two &amp; three.txt: 0.000000</p>\n" +
                expectedRows);
  EXPECT_EQ(page({"one.txt", "two.txt", "x"}, {1.0, 0.123456789, 0.25}, false, 0),
            pageHead() +
                "<p>alikeness:</p>\n"
                "<p>one.txt: 1.000000</p>\n"
                "<p>two.txt: 0.123457</p>\n"
                "<p>x: 0.250000</p>\n" +
                expectedRows);
  EXPECT_EQ(page({"one.txt"}, {0.5}, false, 0), pageHead() + expectedRows);
}

TEST_F(PhraseListTest, SettingsLines) {
  // The lambdas capture nothing, so they convert to plain function pointers; they can do their
  // work because settings and results are globals. Among the cases, a maximum of 3 words below a
  // minimum of 4 reads as unlimited, while a maximum equal to the minimum stays a limit.
  struct Case {
    unsigned section;
    void (*setUp)();
    const char* line;
  } cases[] = {
      {SectionCaseSensitivity, [] { settings.caseSensitive = true; }, "<p>case sensitive: yes</p>\n"},
      {SectionFuzzyLevel, [] { setFuzzyLevel(50); }, "<p>fuzzy match level: 50%</p>\n"},
      {SectionFuzzyLevel, [] { setFuzzyLevel(60); }, "<p>fuzzy match level: 60</p>\n"},
      {SectionFuzzyLevel, [] { setFuzzyLevel(75); }, "<p>fuzzy match level: 75%</p>\n"},
      {SectionFuzzyLevel, [] { setFuzzyLevel(85); }, "<p>fuzzy match level: 85%</p>\n"},
      {SectionFuzzyLevel, [] { setFuzzyLevel(95); }, "<p>fuzzy match level: 95%</p>\n"},
      {SectionFuzzyLevel, [] { setFuzzyLevel(100); }, "<p>fuzzy match level: sentence</p>\n"},
      {SectionFuzzyLevel, [] { setFuzzyLevel(1); }, "<p>fuzzy match level: 1</p>\n"},
      {SectionWordsPerPhrase, [] { setMaxWordsOrUnlimited(false, 5); }, "<p>words/phrase: 2 - 5</p>\n"},
      {SectionWordsPerPhrase, [] { setMaxWords(2); }, "<p>words/phrase: 2 - 2</p>\n"},
      {SectionWordsPerPhrase, [] { setMaxWords(0); }, "<p>words/phrase: 2 - unlimited</p>\n"},
      {SectionWordsPerPhrase, [] { setMinWords(4), setMaxWords(3); }, "<p>words/phrase: 4 - unlimited</p>\n"},
      {SectionPasses, [] { setPasses(2); }, "<p>passes: 2</p>\n"},
      {SectionWeightFunction, [] { setWeightFunction(WeightFunction::phraseLength); },
       "<p>weight = phrase length</p>\n"},
      {SectionWeightFunction, [] { setWeightFunction(WeightFunction::probabilisticB); },
       "<p>weight = 2005b</p>\n"},
      {SectionRepetitiveness, [] { results.repetitiveness = 1.0; }, "<p>repetitiveness = 1.000000</p>\n"},
      // An undetermined fit shows its fixed value in full.
      {SectionFit, [] { results.fitIntercept = 4.0, results.fitSlope = 1e31; },
       "<p>phrase length = 4.000000 + 9999999999999999635896294965248.000000 * log(phrase #)</p>\n"},
  };
  for (const Case& c : cases) {
    c.setUp();
    EXPECT_EQ(settingsLines(c.section), c.line) << c.line;
    // Sets the fixture up afresh, so the next case does not start from the values this one
    // changed.
    SetUp();
  }
}

TEST_F(PhraseListTest, ColumnSwitches) {
  const phrase& p = addPhrase(3, 3, 12345, 0.5, 2.0);
  // The four switches stand for number, count, weight and accumulated repetitiveness, in that
  // order. The words are written even with all four off.
  struct Case {
    PhraseColumns columns;
    const char* head;
    const char* row;
  } cases[] = {
      {{false, false, false, false}, "<col align=\"left\" /></colgroup>\n<thead><tr>", "<td>x&lt;y &amp; z</td>"},
      {{true, false, false, false}, "<col align=\"right\" /><col align=\"left\" /></colgroup>\n<thead><tr><td>#</td>",
       "<td>   1</td><td>x&lt;y &amp; z</td>"},
      {{false, true, true, false},
       "<col align=\"right\" /><col align=\"right\" /><col align=\"left\" /></colgroup>\n"
       "<thead><tr><td>count</td><td>weight</td>",
       "<td>12345</td><td> 0.500000</td><td>x&lt;y &amp; z</td>"},
      {{false, false, false, true},
       "<col align=\"right\" /><col align=\"left\" /></colgroup>\n<thead><tr><td>Acc. repetitiveness</td>",
       "<td> 2.000000</td><td>x&lt;y &amp; z</td>"},
  };
  for (const Case& c : cases) {
    const std::string text = page({"one.txt"}, {}, false, 0, c.columns);
    // The head text of a case starts inside the colgroup and stops inside the heading row, so the
    // tags around it are added here.
    EXPECT_EQ(text, pageHead() + "<table><colgroup>" + c.head + "</tr></thead><tbody>\n" + "<tr>" + c.row + "</tr>\n" +
                        tableFoot + pageEnd)
        << c.row;

    const std::string path = (dir.path() / "row.txt").string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    // Written on its own, a row is just its cells and a line feed; the tr tags around it on the
    // page come from the page writer.
    EXPECT_TRUE(writePhraseRow(p, false, out, 1, c.columns, nullptr, nullptr));
    std::fclose(out);
    EXPECT_EQ(readFile(path), std::string(c.row) + "\n");
  }
}

TEST_F(PhraseListTest, MorphsRunTheCharactersTogether) {
  addPhrase(0, 3, 2, 1.0);
  // With all columns off the row is a single cell, so the search can match it whole: abc, where
  // the page without morphs would have a b c.
  const std::string text = page({"a.txt", "b.txt"}, {0.5, 0.0}, true, 0, {false, false, false, false});
  EXPECT_NE(text.find("<tr><td>abc</td></tr>\n"), std::string::npos) << text;
}

TEST_F(PhraseListTest, RunWithoutListedPhrasesGivesAnEmptyTable) {
  // Counts of 1 and 0 both lie below the two occurrences that a listed phrase needs.
  addPhrase(0, 2, 1, 3.0);
  addPhrase(1, 2, 0, 2.0);
  const std::string text = page({"one.txt"}, {0.0});
  EXPECT_NE(text.find(std::string(fullTableHead) + tableFoot + pageEnd), std::string::npos) << text;
  EXPECT_EQ(listedPhraseCount(), 0u);
  EXPECT_TRUE(test::isWellFormedXml((dir.path() / "phrases.html").string()));
}

TEST_F(PhraseListTest, NothingBeforeTheFirstRunOrWithoutAFile) {
  // A fresh Corpus stands for the time before any run: not even the page head is written.
  corpus = Corpus{};
  EXPECT_EQ(page({"one.txt"}, {0.0}), "");
  // Without an output file the call has to return quietly; there is nothing to compare, so the
  // test passes by not crashing.
  writePhraseList({"one.txt"}, nullptr, false, nullptr, AllSections, {});
  const std::string path = (dir.path() / "before.html").string();
  EXPECT_TRUE(writePhraseListFile(path, {"one.txt"}, nullptr, false).ok());
  EXPECT_EQ(readFile(path), "");
}

// The rows that the CSV and JSON tables are made of: numbered and worded as
// on the page, with the words in UTF-8.
TEST_F(PhraseListTest, ListedPhrasesAsRows) {
  // The frequency is set apart from the count of 3, so a mix-up of the two fields would show.
  addPhrase(3, 3, 3, 123.25, 1.5).frequency = 4;
  addPhrase(1, 2, 1, 4.0);  // claims one occurrence: skipped and unnumbered
  addPhrase(0, 2, 2, 0.5, 1.75);

  const std::vector<ListedPhrase> rows = listedPhrases(false);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].rank, 1);
  // The words come unescaped, unlike on the page, where the same phrase has entities for < and &.
  EXPECT_EQ(rows[0].words, "x<y & z");
  EXPECT_EQ(rows[0].wordCount, 3);
  EXPECT_EQ(rows[0].count, 3u);
  EXPECT_EQ(rows[0].frequency, 4u);
  EXPECT_EQ(rows[0].weight, 123.25);
  EXPECT_EQ(rows[0].repetitivenessSoFar, 1.5);
  EXPECT_EQ(rows[1].rank, 2);
  EXPECT_EQ(rows[1].words, "a b");
  EXPECT_EQ(listedPhrases(true)[1].words, "ab");

  corpus = Corpus{};
  EXPECT_TRUE(listedPhrases(false).empty());
}

TEST_F(PhraseListTest, ListedPhraseWordsFromLatin1) {
  // Read before addPhrase, whose phrase must point into the tokens of this text.
  test::readText(dir, "caf\xE9 au lait");
  addPhrase(0, 2, 2, 1.0);
  utf8.utf8 = 0;
  // Byte E9 taken as Latin-1 is U+00E9, which UTF-8 writes as C3 A9.
  EXPECT_EQ(listedPhrases(false)[0].words, "caf\xC3\xA9 au");
  utf8.utf8 = 1;  // a text the engine took for UTF-8 that is not
  // Taken as UTF-8, the lone E9 is malformed and turns into U+FFFD, written EF BF BD; the rest of
  // the words survives.
  EXPECT_EQ(listedPhrases(false)[0].words, "caf\xEF\xBF\xBD au");
}

TEST_F(PhraseListTest, PageFileThatCannotBeWritten) {
  const std::string path = (dir.path() / "phrases.html").string();
  // A directory in the file's place makes opening it for writing fail whatever rights the user
  // has.
  std::filesystem::create_directory(path);
  const Status status = writePhraseListFile(path, {"one.txt"}, nullptr, false);
  EXPECT_EQ(status.code, StatusCode::CannotWrite);
  EXPECT_EQ(status.path, path);
}

}  // namespace
}  // namespace iterlex
