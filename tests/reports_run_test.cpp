// The pages as a whole run writes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/figures.h"
#include "engine/phraselist.h"
#include "engine/repetitions.h"
#include "engine/weights.h"
#include "tests/report_support.h"
#include "tests/test_support.h"

namespace iterlex {
namespace {

using test::EngineTest;
using test::pageEnd;
using test::pageHead;
using test::readFile;

using test::markedPage;

// The figures live in the global results, which outlasts a test, so each test here starts by
// putting them back to their defaults after the base class has set up.
class ReportsRunTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    results = AnalysisResults{};
  }

  // Writes the phrase list of the last run and returns its bytes. It reads the global state that
  // run left, so it must follow the run directly, with that run's names and similarities. The
  // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
  std::string phraseList(const std::vector<std::string>& names, const std::vector<double>& similarities) {
    const std::string path = (dir.path() / "phrases.html").string();
    EXPECT_TRUE(writePhraseListFile(path, names, similarities.data(), false).ok());
    EXPECT_TRUE(test::isWellFormedXml(path));
    return readFile(path);
  }
};

TEST_F(ReportsRunTest, MarkedTextOfTheRun) {
  // Two phrases that touch are parted by a bar. In the third case the carriage return stays inside
  // the span, the line feed becomes a break, the less-than sign is escaped and the line ends after
  // the last token are dropped. The last case is not valid UTF-8, so its bytes go out unchanged
  // under ISO-8859-1; it has to come last, because the decoder stays off for the runs that follow.
  struct Case {
    std::string input;
    std::string body;
    std::string encoding;
  } cases[] = {
      {"a b c. a b c.", "<span>a b c</span>. <span>a b c</span>.", "UTF-8"},
      {"a b a b", "<span>a b</span> | <span>a b</span>", "UTF-8"},
      {"  x < y\r\nx < y\r\n\r\n", "  <span>x &lt; y\r</span> |<br />\n<span>x &lt; y\r</span>", "UTF-8"},
      {"caf\xE9 caf\xE9 cr\xE8me", "<span>caf\xE9</span> | <span>caf\xE9</span> cr\xE8me", "ISO-8859-1"},
  };
  for (const Case& c : cases) {
    const std::string input = dir.write("input.txt", c.input);
    // In the Latin-1 case a single word repeats, which a minimum of two words would not mark.
    setMinWords(c.encoding == "UTF-8" ? 2 : 1);
    const RunOutcome outcome = runAnalysis({input}, nullptr, false);
    // The outcome holds two results: status for the analysis and pages for writing the pages, and
    // one can fail without the other.
    ASSERT_TRUE(outcome.status.ok() && outcome.pages.ok()) << c.input;
    EXPECT_EQ(readFile(input + ".html"), markedPage(input, c.body, c.encoding)) << c.input;
    EXPECT_TRUE(test::isWellFormedXml(input + ".html")) << c.input;
  }
}

// The run names the pages it wrote in full; when one cannot be written, the
// figures are still there, the failure names the folder, and no page of the
// run replaces the previous one.
TEST_F(ReportsRunTest, PagesOfTheRunAllOrNone) {
  const std::vector<std::string> names = {dir.write("a.txt", "a b a b"), dir.write("b.txt", "c d")};
  RunOutcome outcome = runAnalysis(names, nullptr, false);
  ASSERT_TRUE(outcome.status.ok() && outcome.pages.ok());
  // The names come in the reverse order of the inputs.
  EXPECT_EQ(outcome.pageNames, (std::vector<std::string>{names[1] + ".html", names[0] + ".html"}));
  EXPECT_TRUE(outcome.pagesFolder.empty());

  dir.write("a.txt.html", "previous");
  // A directory under the page's name makes that page impossible to write. The page of the first
  // run must go first, since the directory cannot be created over it.
  std::filesystem::remove(names[1] + ".html");
  std::filesystem::create_directory(names[1] + ".html");
  // Taken after the preparations, so the comparison at the end shows any temporary file the failed
  // run leaves.
  const std::set<std::string> files = test::filesIn(dir.path());
  outcome = runAnalysis(names, nullptr, false);
  ASSERT_TRUE(outcome.status.ok());
  // Six words in all; the second a b adds nothing to the reduced text, which leaves four.
  EXPECT_DOUBLE_EQ(outcome.figures.repetitiveness, 6.0 / 4.0);
  EXPECT_EQ(outcome.pages.code, StatusCode::CannotWrite);
  EXPECT_EQ(outcome.pages.path, names[1] + ".html");
  EXPECT_EQ(outcome.pagesFolder, dir.path().string());
  EXPECT_TRUE(outcome.pageNames.empty());
  // The page of a.txt could have been written, but it must not replace the old one when its
  // neighbour fails.
  EXPECT_EQ(readFile(names[0] + ".html"), "previous");
  EXPECT_EQ(test::filesIn(dir.path()), files);
}

TEST_F(ReportsRunTest, MorphsMarkTheWordsFile) {
  // The word list goes to the working directory, so that has to be the test's folder before the
  // run.
  test::WorkingDir cwd(dir.path());
  ASSERT_TRUE(runAnalysis({dir.write("a.txt", "ab abc")}, nullptr, true).status.ok());
  // The types ab and abc become two lines that share their start, and that start is the marked
  // phrase.
  EXPECT_EQ(readFile("words.txt.html"),
            markedPage("words.txt", "<span>^ a b</span> $ .<br />\n<span>^ a b</span> c $ ."));
  // Under Morphs the inputs get no page of their own.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.txt.html"));
}

TEST_F(ReportsRunTest, PhraseListOfTheRun) {
  // By this weight the phrase a b c weighs 3, its number of words.
  setWeightFunction(WeightFunction::phraseLength);
  const std::vector<std::string> names = {dir.write("one.txt", "a b c. a b c."), dir.write("two.txt", "x y")};
  // One element per input of the larger run; the runs over one file use the first.
  std::vector<double> similarities(2);
  ASSERT_TRUE(runAnalysis({names[0]}, similarities.data(), false).status.ok());
  // Shared by the three pages below, as the settings stay the same throughout.
  const std::string settingsLines =
      "<p>case sensitive: no</p>\n"
      "<p>fuzzy match level: no limit</p>\n"
      "<p>words/phrase: 2 - unlimited</p>\n"
      "<p>passes: 1</p>\n"
      "<p>weight = phrase length</p>\n";
  const std::string tableHead =
      "<table><colgroup><col align=\"right\" /><col align=\"right\" /><col align=\"right\" /><col align=\"right\" />"
      "<col align=\"left\" /></colgroup>\n"
      "<thead><tr><td>#</td><td>count</td><td>weight</td><td>Acc. repetitiveness</td></tr></thead><tbody>\n";
  // Six words reduce to three, hence 2.0. With a single row there are no two points to fix a
  // slope; the long figure expected for it is the double nearest to 1e31, printed with six
  // decimals.
  EXPECT_EQ(phraseList({names[0]}, similarities),
            pageHead() + "<p>task: repetitiveness checking</p>\n" + settingsLines +
                "<p>repetitiveness = 2.000000</p>\n"
                "<p>phrase length = 3.000000 + 9999999999999999635896294965248.000000 * log(phrase #)</p>\n" +
                tableHead + "<tr><td>   1</td><td>   2</td><td> 3.000000</td><td> 2.000000</td><td>a b c</td></tr>\n" +
                "</tbody></table>\n" + pageEnd);

  ASSERT_TRUE(runAnalysis(names, similarities.data(), false).status.ok());
  // With two inputs the page gains the alikeness lines, which a page for one input does not have.
  // The two words of the second file enter both totals: 8 / 5 = 1.6.
  EXPECT_EQ(phraseList(names, similarities),
            pageHead() + "<p>task: repetitiveness checking</p>\n" + "<p>alikeness:</p>\n" + "<p>" + names[0] +
                ": 1.000000</p>\n" + "<p>" + names[1] + ": 0.000000</p>\n" + settingsLines +
                "<p>repetitiveness = 1.600000</p>\n"
                "<p>phrase length = 3.000000 + 9999999999999999635896294965248.000000 * log(phrase #)</p>\n" +
                tableHead + "<tr><td>   1</td><td>   2</td><td> 3.000000</td><td> 1.600000</td><td>a b c</td></tr>\n" +
                "</tbody></table>\n" + pageEnd);

  // A run over a file without tokens: the page in full, with an empty table.
  results = AnalysisResults{};
  const std::string blank = dir.write("blank.txt", " \n");
  ASSERT_TRUE(runAnalysis({blank}, similarities.data(), false).status.ok());
  EXPECT_EQ(phraseList({blank}, similarities),
            pageHead() + "<p>task: repetitiveness checking</p>\n" + settingsLines +
                "<p>repetitiveness = 1.000000</p>\n"
                "<p>phrase length = 0.000000 + 0.000000 * log(phrase #)</p>\n" +
                tableHead + "</tbody></table>\n" + pageEnd);
}

}  // namespace
}  // namespace iterlex
