// iterlex-cli's pairs: the pair table against separate two-file runs of the
// program, the tables field by field, the side-by-side pages, the options'
// errors and Ctrl-C while the pairs are compared.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/cli_support.h"
#include "tests/report_support.h"
#include "tests/test_support.h"

namespace iterlex {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::CliResult;
using test::filesIn;
using test::ScratchDir;

// Gives each test a scratch folder and runs the program there, so the tests can pass bare file
// names and find the outputs beside the inputs. The members are public because
// expectPairsOfTwoFileRuns, a free function, calls runJson on the fixture. A failed run is
// reported with its error text before the parse, which throws when the output isn't JSON.
class CliPairsTest : public ::testing::Test {
 public:
  CliResult run(std::vector<std::string> args) { return test::runCli(args, dir.path()); }
  json runJson(const std::vector<std::string>& args) {
    const CliResult result = run(args);
    EXPECT_EQ(result.status, 0) << result.err;
    return json::parse(result.out);
  }
  ScratchDir dir;
};

// The bytes iterlex-cli writes for a similarity in JSON.
std::string numberText(const json& value) { return value.dump(); }

// Every pair of the table against `iterlex-cli --task=version --json A B`
// with the same options: the similarities byte for byte.
void expectPairsOfTwoFileRuns(CliPairsTest& test, const std::vector<std::string>& options,
                              const std::vector<std::string>& files, const std::string& what) {
  // The name - sends the table to standard output, which is where runJson reads it.
  std::vector<std::string> args = {"--task=version", "--no-marked-text", "--pairs-json=-"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), files.begin(), files.end());
  const json table = test.runJson(args);
  // A pair counts once in each direction, since the share of A's words found in B differs from the
  // share of B's found in A. Four files therefore give 4 * 3 = 12 rows.
  ASSERT_EQ(table["pairs"].size(), files.size() * (files.size() - 1)) << what;
  for (const json& row : table["pairs"]) {
    const std::string a = row["a"], b = row["b"];
    // The pair's own run has the file that comes first in the list first.
    const bool aFirst = std::find(files.begin(), files.end(), a) < std::find(files.begin(), files.end(), b);
    std::vector<std::string> pairArgs = {"--task=version", "--no-marked-text", "--json"};
    pairArgs.insert(pairArgs.end(), options.begin(), options.end());
    pairArgs.push_back(aFirst ? a : b);
    pairArgs.push_back(aFirst ? b : a);
    const json alone = test.runJson(pairArgs);
    // The results stand in argument order, so a's own is at 0 when a was passed first and at 1
    // otherwise. The other entry would be the share in the opposite direction.
    const json& similarity = alone["files"][aFirst ? 0 : 1]["similarity"];
    // Comparing the dumped text is stricter than comparing numbers: it also tells an integer 0
    // from 0.0.
    EXPECT_EQ(numberText(row["similarity"]), numberText(similarity)) << what << ": " << a << " in " << b;
    const double words = row["wordTokens"], shared = row["sharedTokens"];
    // A file without words would give 0 / 0, a NaN that equals nothing, so the division is left
    // out for it. Otherwise the two counts must reproduce the similarity exactly, as 6 / 10 does
    // for 0.6.
    if (words > 0) {
      EXPECT_EQ(shared / words, similarity.get<double>()) << what << ": " << a << " in " << b;
    }
  }
}

TEST_F(CliPairsTest, TableEqualsTwoFileRunsOfTheProgram) {
  // A real set: the two versions of the sample and two pages of the
  // project's own documentation.
  const fs::path root = fs::path(ITERLEX_SOURCE_DIR);
  const std::vector<std::string> real = {(root / "data/samples/tortoise.txt").string(),
                                         (root / "data/samples/tortoise-revised.txt").string(),
                                         (root / "README.md").string(), (root / "doc/discovery.md").string()};
  expectPairsOfTwoFileRuns(*this, {}, real, "the samples and the documentation");
  expectPairsOfTwoFileRuns(*this, {"--fuzzy=50", "--max-words=6", "--passes=2"}, real, "fuzzy 50, six words, two passes");

  // Random small sets with Latin-1 and UTF-8 words, empty files and files of one word.
  std::mt19937 random(1919);
  // The same accented word appears once as the single Latin-1 byte E9 and once as the UTF-8 pair
  // C3 A9, and "the" and "The" differ in case for the option set that is case-sensitive. The fixed
  // seed above makes a failing set repeatable.
  const std::vector<std::string> words = {"the", "The", "cat", "sat", "on", "mat", "caf\xe9", "caf\xc3\xa9",
                                          "na\xefve", ",", ".", "dog", "ran"};
  const std::vector<std::vector<std::string>> options = {
      {}, {"--case-sensitive", "--weight=phrase-length"}, {"--min-words=1", "--fuzzy=75"}, {"--fuzzy=sentence"}};
  for (size_t trial = 0; trial < options.size(); ++trial) {
    std::vector<std::string> files;
    // Sets 0 and 2 have three files, sets 1 and 3 have four.
    for (size_t f = 0; f < 3 + trial % 2; ++f) {
      std::string text;
      // The second file of set 2 has exactly one entry, and that set runs with --min-words=1, so a
      // single word can be a phrase there. The other files get 0 to 29 entries, where 0 makes an
      // empty file.
      const size_t length = f == 1 && trial == 2 ? 1 : random() % 30;
      for (size_t w = 0; w < length; ++w) text += words[random() % words.size()] + " ";
      files.push_back(std::string("r").append(std::to_string(trial)).append("-").append(std::to_string(f)).append(".txt"));
      dir.write(files.back(), text);
    }
    expectPairsOfTwoFileRuns(*this, options[trial], files, "random set " + std::to_string(trial));
  }
}

TEST_F(CliPairsTest, TablesFieldByField) {
  dir.write("a.txt", "the cat sat on the mat. the dog ran away.");
  // The comma and the quotes in this name force the CSV writer to quote the field and double the
  // quotes inside it.
  dir.write("b, \"two\".txt", "the cat sat on the mat.");
  dir.write("c.txt", "");
  const CliResult csv =
      run({"--task=version", "--no-marked-text", "--pairs-csv=-", "a.txt", "b, \"two\".txt", "c.txt"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  // a.txt has 6 + 4 = 10 words, of which the first sentence recurs: 6 / 10 = 0.6. In the other
  // direction all 6 of 6 recur. The empty file still gets its rows, with a similarity of 0 instead
  // of a division by zero.
  EXPECT_EQ(csv.out,
            "a,b,similarity,sharedTokens,wordTokens\r\n"
            "a.txt,\"b, \"\"two\"\".txt\",0.600000,6,10\r\n"
            "a.txt,c.txt,0.000000,0,10\r\n"
            "\"b, \"\"two\"\".txt\",a.txt,1.000000,6,6\r\n"
            "\"b, \"\"two\"\".txt\",c.txt,0.000000,0,6\r\n"
            "c.txt,a.txt,0.000000,0,0\r\n"
            "c.txt,\"b, \"\"two\"\".txt\",0.000000,0,0\r\n");

  // The shared sentence has six words and phrases are now limited to four, yet the expected
  // similarity below is still 0.6: words count as shared however many phrases cover them.
  const CliResult written = run({"--task=version", "--no-marked-text", "--case-sensitive", "--max-words=4",
                                 "--pairs-json=pairs.json", "a.txt", "b, \"two\".txt", "c.txt"});
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_TRUE(written.out.starts_with("Similarity to all other selected texts")) << written.out;
  const json table = json::parse(dir.read("pairs.json"));
  // Settings that were not passed appear with their defaults. The comparison is of parsed values,
  // so the order of the keys and the white space don't matter.
  EXPECT_EQ(table["settings"], json::parse(R"({"caseSensitive": true, "fuzzyLevel": 0, "minWords": 2,
      "maxWords": 4, "passes": 1, "weightFunction": "probabilistic"})"));
  EXPECT_EQ(table["files"], json::parse(R"(["a.txt", "b, \"two\".txt", "c.txt"])"));
  ASSERT_EQ(table["pairs"].size(), 6u);
  EXPECT_EQ(table["pairs"][0],
            json::parse(R"({"a": "a.txt", "b": "b, \"two\".txt", "similarity": 0.6, "sharedTokens": 6, "wordTokens": 10})"));
  // Rows go by the first file, then the second, in argument order: ab, ac, ba, bc, ca, cb. Index 2
  // is thus the second file in a.txt, and index 4 the empty file in a.txt.
  EXPECT_EQ(table["pairs"][2]["similarity"], 1.0);
  EXPECT_EQ(table["pairs"][4]["wordTokens"], 0);
}

TEST_F(CliPairsTest, TextListsThePairsThatReachTheThreshold) {
  dir.write("a.txt", "the cat sat on the mat. the dog ran away from the house.");
  dir.write("b.txt", "the cat sat on the mat.");
  dir.write("c.txt", "a bird sang.");
  const CliResult result =
      run({"--task=version", "--no-marked-text", "--pairs", "--pair-threshold=40", "a.txt", "b.txt", "c.txt"});
  ASSERT_EQ(result.status, 0) << result.err;
  // a.txt has 6 + 7 = 13 words, so its share is 6 / 13 = 46.15 %, above the threshold of 40, while
  // the pairs with c.txt share nothing and are left out. The row for b.txt comes first though
  // a.txt was passed first.
  EXPECT_NE(result.out.find("\n\nPairs in which A's share of words recurring in B reaches 40.00 %, most similar first:\n"
                            "  b.txt  a.txt  100.00 %\n"
                            "  a.txt  b.txt   46.15 %\n"),
            std::string::npos)
      << result.out;
  const CliResult none = run({"--task=version", "--no-marked-text", "--pairs", "--pair-threshold=100", "a.txt", "c.txt"});
  EXPECT_NE(none.out.find("reaches 100.00 %, most similar first:\n  (none)\n"), std::string::npos) << none.out;
}

TEST_F(CliPairsTest, OptionErrorsAreUsageErrors) {
  dir.write("a.txt", "a b. a b.");
  dir.write("b.txt", "a b.");
  // message is a part of the expected error text, not the whole of it. The value 1e1 would be 10,
  // within the range, but exponent notation is refused like the values outside 0 to 100.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--pairs-csv=t.csv", "a.txt", "b.txt"}, "--pairs-csv: only with --task=version"},
      {{"--task=morphs", "--pair-pages=p", "a.txt", "b.txt"}, "--pair-pages: only with --task=version"},
      {{"--task=version", "--pairs-json=t.json", "--pair-threshold=5", "a.txt"},
       "--pair-threshold: only with --pairs or --pair-pages"},
      {{"--task=version", "--pairs", "--pair-threshold=101", "a.txt"}, "--pair-threshold: expected a number"},
      {{"--task=version", "--pairs", "--pair-threshold=-1", "a.txt"}, "--pair-threshold: expected a number"},
      {{"--task=version", "--pairs", "--pair-threshold=1e1", "a.txt"}, "--pair-threshold: expected a number"},
      {{"--task=version", "--pairs", "--json", "a.txt"}, "can use the standard output"},
      {{"--task=version", "--pairs-csv=-", "--phrases-json=-", "a.txt"}, "can use the standard output"},
      {{"--task=version", "--pairs-csv=", "a.txt"}, "--pairs-csv: the value cannot be empty"},
      {{"--task=version", "--pair-pages=-", "a.txt"}, "--pair-pages: expected a folder name"},
      {{"--task=version", "--pairs-csv=t", "--pairs-json=t", "a.txt", "b.txt"}, "two outputs of the run are named t"},
  };
  for (const Case& c : cases) {
    const CliResult result = run(c.args);
    EXPECT_EQ(result.status, 2) << c.message << ": " << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // The folder must hold just the two inputs after each case, which shows that the options are
    // rejected before an output is created.
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"a.txt", "b.txt"})) << c.message;
  }
}

// A pair of a Latin-1 file with markup characters and a UTF-8 file: the
// page is valid XHTML in UTF-8, the passages they share are highlighted and
// linked both ways, and the index lists the pairs that reach the threshold.
TEST_F(CliPairsTest, SideBySidePages) {
  // A lone E9 is not valid UTF-8, so this file can't be read as such and its accented letters must
  // be converted for the page. The final byte 01 is not a character XML 1.0 allows, even when
  // escaped.
  dir.write("latin.txt", "The <b>caf\xe9</b> & the bar. We met at the caf\xe9 on the corner.\r\n\x01");
  dir.write("utf.txt", "We met at the caf\xc3\xa9 on the corner & left. \xc3\xa9t\xc3\xa9 <i>x</i>.");
  dir.write("other.txt", "Nothing here is in common.");
  const CliResult result = run({"--task=version", "--no-marked-text", "--pair-pages=pages", "--pair-threshold=20",
                                "latin.txt", "utf.txt", "other.txt"});
  ASSERT_EQ(result.status, 0) << result.err;
  // The numbers in a page's name are positions in the argument list, and one page serves both
  // directions of a pair.
  EXPECT_EQ(filesIn(dir.path() / "pages"), (std::set<std::string>{"index.html", "pair-1-2.html"}));
  for (const char* page : {"pages/index.html", "pages/pair-1-2.html"}) {
    // The page is validated against its DTD, with --nonet keeping xmllint off the network. The
    // single quotes keep the shell from splitting a path that contains blanks.
    const std::string command = std::string(ITERLEX_XMLLINT) + " --noout --nonet --valid '" +
                                (dir.path() / page).string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << page;
  }
  const std::string page = dir.read("pages/pair-1-2.html");
  EXPECT_TRUE(page.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n")) << page;
  EXPECT_NE(page.find("The &lt;b&gt;caf\xc3\xa9&lt;/b&gt; &amp; the bar."), std::string::npos) << page;
  // Passage 1 on the left is a1 and links to b1, its counterpart on the right, which links back.
  // The highlight ends at "corner" because a full stop follows in one file and an ampersand in the
  // other.
  EXPECT_NE(page.find("<a class=\"shared\" id=\"a1\" href=\"#b1\">We met at the caf\xc3\xa9 on the corner</a>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<a class=\"shared\" id=\"b1\" href=\"#a1\">We met at the caf\xc3\xa9 on the corner</a>"
                      " &amp; left. \xc3\xa9t\xc3\xa9 &lt;i&gt;x&lt;/i&gt;."),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("\r\n\xef\xbf\xbd</td>"), std::string::npos) << "a control character becomes U+FFFD";
  EXPECT_NE(page.find("<a href=\"index.html\">All pairs</a>"), std::string::npos);
  const std::string index = dir.read("pages/index.html");
  EXPECT_NE(index.find("<a href=\"pair-1-2.html\">latin.txt</a></td><td>utf.txt</td>"), std::string::npos) << index;
  EXPECT_EQ(index.find("pair-1-3.html"), std::string::npos) << index;
}

TEST_F(CliPairsTest, PagesNeverOverwriteAnInputAndComeWholeOrNotAtAll) {
  fs::create_directory(dir.path() / "pages");
  // This input has the very name that the page for files 1 and 2 would get in the output folder.
  dir.write("pages/pair-1-2.html", "an input");
  dir.write("b.txt", "x y z. x y z.");
  const CliResult refused =
      run({"--task=version", "--pair-pages=pages", "pages/pair-1-2.html", "b.txt"});
  // The options themselves are valid here, so the status is 1 and not the 2 of a usage error.
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("pages/pair-1-2.html is one of the input files; a side-by-side page of a pair would "
                             "overwrite it"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(dir.read("pages/pair-1-2.html"), "an input");
  // No index.html either: the refusal comes before any page is written, not when the clashing one
  // is reached.
  EXPECT_EQ(filesIn(dir.path() / "pages"), (std::set<std::string>{"pair-1-2.html"}));

  // The folder is a file: nothing is written, and no folder made.
  dir.write("taken", "a file");
  const CliResult failed = run({"--task=version", "--pair-pages=taken/sub", "--pairs-csv=t.csv", "pages/pair-1-2.html", "b.txt"});
  EXPECT_EQ(failed.status, 1) << failed.err;
  // t.csv could have been written by itself, so its absence shows that one output that fails holds
  // back the others. This run also leaves out --no-marked-text, hence the check for b.txt.html.
  EXPECT_FALSE(fs::exists(dir.path() / "t.csv"));
  EXPECT_FALSE(fs::exists(dir.path() / "b.txt.html"));
  EXPECT_NE(failed.err.find("Cannot write taken/sub"), std::string::npos) << failed.err;
}

TEST_F(CliPairsTest, CtrlCWhileThePairsAreComparedWritesNothing) {
  if (!test::canOpenTerminal()) GTEST_SKIP() << "no pseudo-terminal to watch the comparison on";
  std::mt19937 random(3);
  std::vector<std::string> args = {"--task=version", "--pairs-csv=pairs.csv", "--pair-pages=pages"};
  // Sixty files make 60 * 59 / 2 = 1770 pairs, and 1500 words drawn from just twelve repeat
  // heavily, which leaves plenty of comparison to interrupt.
  for (int f = 0; f < 60; ++f) {
    std::string text;
    for (int w = 0; w < 1500; ++w) text += std::string(1, static_cast<char>('a' + random() % 12)) + "x ";
    args.push_back(std::string("f").append(std::to_string(f)).append(".txt"));
    dir.write(args.back(), text);
  }
  // Taken after the inputs are written and before the run, so equality afterwards rules out
  // pairs.csv, the pages folder and leftover temporary files in one check.
  const std::set<std::string> before = filesIn(dir.path());
  const auto started = std::chrono::steady_clock::now();
  const CliResult result = test::runCliOnTerminal(args, dir.path(), "Comparing the files in pairs: 1");
  const auto took = std::chrono::steady_clock::now() - started;
  // 130 is 128 plus 2, the number of SIGINT, the usual status of a program stopped by Ctrl-C.
  EXPECT_EQ(result.status, 130) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(filesIn(dir.path()), before);
  // The whole comparison would take far longer than the run up to the first pairs and the stop.
  EXPECT_LT(took, std::chrono::seconds(20));
}

}  // namespace
}  // namespace iterlex
