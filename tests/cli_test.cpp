// Runs the built iterlex-cli and checks what it prints, writes and returns.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/cli_support.h"
#include "tests/report_support.h"
#include "tests/test_support.h"

namespace iterlex {
namespace {

namespace fs = std::filesystem;
using test::CliResult;
using test::filesIn;
using test::readFile;
using test::ScratchDir;

class CliTest : public ::testing::Test {
 protected:
  CliResult run(const std::vector<std::string>& args) { return test::runCli(args, dir.path()); }
  std::string path(const std::string& name) const { return (dir.path() / name).string(); }
  ScratchDir dir;
};

// Writes bytes into the file path; true when it could.
bool writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

// Every file in dir with its bytes, so that a check sees an input overwritten.
std::map<std::string, std::string> contentsOf(const fs::path& dir) {
  std::map<std::string, std::string> contents;
  for (const std::string& name : filesIn(dir))
    contents[name] = fs::is_directory(dir / name) ? "(folder)" : readFile((dir / name).string());
  return contents;
}

TEST_F(CliTest, BadUsageWritesNothing) {
  dir.write("a.txt", "a b a b");
  dir.write("b.txt", "c d c d");
  const std::map<std::string, std::string> before = contentsOf(dir.path());
  struct Case {
    std::vector<std::string> args;
    std::string named = "";  // what the message must name, when it matters
  } cases[] = {
      {{}, "FILE"},
      {{"--phrases=p.html"}},
      {{"--task=compare", "a.txt"}},
      {{"--fuzzy=101", "a.txt"}},
      {{"--fuzzy", "-1", "a.txt"}},
      {{"--fuzzy=half", "a.txt"}},
      {{"--weight=length", "a.txt"}},
      {{"--min-words=0", "a.txt"}},
      {{"--min-words=2x", "a.txt"}},
      {{"--max-words=0", "a.txt"}},
      {{"--max-words=99999999999", "a.txt"}},
      {{"--passes=3", "a.txt"}},
      {{"--byte-class=256:ignored", "a.txt"}},
      {{"--byte-class=0x100:ignored", "a.txt"}},
      {{"--byte-class=0xZ1:ignored", "a.txt"}},
      {{"--byte-class=32", "a.txt"}},
      {{"--byte-class=32:blank", "a.txt"}},
      {{"--unknown", "a.txt"}, "--unknown"},
      {{"--json=perhaps", "a.txt"}},
      {{"--phrases=p.html", "--fuzzy=x", "a.txt"}},
      {{"--task=morphs", "--passes=0", "a.txt"}},
      // An unknown option alone is named before the missing FILE.
      {{"--bogus"}, "--bogus"},
      {{"--bogus=1"}, "--bogus"},
      // An empty value is refused and never takes the next argument as its value.
      {{"--phrases=", "a.txt", "b.txt"}, "--phrases"},
      {{"--fuzzy=", "a.txt"}, "--fuzzy"},
      {{"--task=", "morphs", "a.txt"}, "--task"},
      {{"--byte-class=", "a.txt"}, "--byte-class"},
      {{"--json=", "a.txt"}, "--json"},
      {{"--phrases", "", "a.txt"}, "--phrases"},
      {{"--phrases-csv=", "a.txt"}, "--phrases-csv"},
      {{"--phrases-json=", "a.txt", "b.txt"}, "--phrases-json"},
      {{"--phrases-csv", "", "a.txt"}, "--phrases-csv"},
      // One output at most on the standard output.
      {{"--phrases-csv=-", "--phrases-json=-", "a.txt"}, "standard output"},
      {{"--json", "--phrases-json=-", "a.txt"}, "standard output"},
  };
  for (const Case& c : cases) {
    const std::string shown = testing::PrintToString(c.args);
    const CliResult result = run(c.args);
    EXPECT_EQ(result.status, 2) << shown;
    EXPECT_EQ(result.out, "") << shown;
    EXPECT_TRUE(result.err.starts_with("iterlex-cli: ")) << shown << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << shown << result.err;
    EXPECT_NE(result.err.find(c.named), std::string::npos) << shown << result.err;
    EXPECT_EQ(contentsOf(dir.path()), before) << shown;
  }
}

TEST_F(CliTest, HelpAndVersion) {
  const CliResult help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--task", "--fuzzy", "--weight", "--min-words", "--max-words", "--passes",
                             "--case-sensitive", "--byte-class", "--phrases", "--phrases-csv", "--phrases-json",
                             "--no-marked-text", "--json"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  // Where the pages go, and how to do without them.
  EXPECT_NE(help.out.find("Every run writes FILE.html"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("unless --no-marked-text is given"), std::string::npos) << help.out;
  const CliResult version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("iterlex-cli ")) << version.out;
}

TEST_F(CliTest, InputThatCannotBeOpened) {
  dir.write("a.txt", "a b a b");
  fs::create_directory(dir.path() / "folder");
  const std::set<std::string> before = filesIn(dir.path());
  for (const char* task : {"repetitiveness", "version", "morphs"}) {
    for (const std::string& bad : {path("missing.txt"), path("folder")}) {
      const CliResult result = run({std::string("--task=") + task, "--phrases=p.html", path("a.txt"), bad});
      EXPECT_EQ(result.status, 243) << task << " " << bad;
      EXPECT_EQ(result.err, "Cannot open " + bad + " for reading\n");
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(filesIn(dir.path()), before) << task;
    }
  }
}

// Two files, the first one passage written twice. With the phrase-length weight
// the phrase a b c claims both of its occurrences before a b and b c can:
// 8 word tokens, x and y free, reduced length 2 + 3, text length 2 + 2 * 3.
// The only point of the fit is at x = 0, so the slope is undetermined (1e31)
// and the intercept is the phrase's length.
TEST_F(CliTest, JsonFigures) {
  dir.write("one.txt", "a b c. a b c.");
  dir.write("two.txt", "x y");
  const CliResult result = run({"--json", "--weight=phrase-length", "one.txt", "two.txt"});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto json = nlohmann::ordered_json::parse(result.out);
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"task", "repetitiveness", "typeCount", "wordTokenCount",
                                            "fiducialTextLength", "reducedTextLength", "unmatchedTokens",
                                            "sumOfPhrases", "wordRepetitiveness", "fitIntercept", "fitSlope",
                                            "listedPhrases", "files", "cpuSeconds"}));
  EXPECT_EQ(json["task"], "repetitiveness");
  EXPECT_DOUBLE_EQ(json["repetitiveness"].get<double>(), 8.0 / 5.0);
  EXPECT_EQ(json["typeCount"], 6);
  EXPECT_EQ(json["wordTokenCount"], 8);
  EXPECT_EQ(json["fiducialTextLength"], 8);
  EXPECT_EQ(json["reducedTextLength"], 5);
  EXPECT_EQ(json["unmatchedTokens"], 2);
  EXPECT_EQ(json["sumOfPhrases"], 3);
  EXPECT_DOUBLE_EQ(json["wordRepetitiveness"].get<double>(), 8.0 / 6.0);
  EXPECT_DOUBLE_EQ(json["fitIntercept"].get<double>(), 3.0);
  EXPECT_DOUBLE_EQ(json["fitSlope"].get<double>(), 1e31);
  EXPECT_EQ(json["listedPhrases"], 1);
  EXPECT_EQ(json["files"], nlohmann::ordered_json::parse(R"([{"name": "one.txt", "similarity": 1.0},
                                                              {"name": "two.txt", "similarity": 0.0}])"));
  EXPECT_GE(json["cpuSeconds"].get<double>(), 0.0);
  EXPECT_TRUE(fs::exists(path("one.txt.html")));
  EXPECT_TRUE(fs::exists(path("two.txt.html")));
}

TEST_F(CliTest, JsonWithoutTypes) {
  dir.write("blank.txt", " \n");
  const CliResult result = run({"--json", "--no-marked-text", "blank.txt"});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto json = nlohmann::json::parse(result.out);
  EXPECT_EQ(json["typeCount"], 0);
  EXPECT_TRUE(json["wordRepetitiveness"].is_null());
  EXPECT_DOUBLE_EQ(json["repetitiveness"].get<double>(), 1.0);
  EXPECT_EQ(json["listedPhrases"], 0);
  EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"blank.txt"});
}

TEST_F(CliTest, TextFigures) {
  dir.write("one.txt", "a b c. a b c.");
  dir.write("two.txt", "x y");
  const CliResult result = run({"--weight", "phrase-length", "one.txt", "two.txt"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string expected =
      "Repetitiveness (phrase & sentence level)\n"
      "  text length         = 8\n"
      "  reduced text length = 5\n"
      "  repetitiveness      = 1.600000\n"
      "\n"
      "The reduced text length is computed as follows:\n"
      "  Non-repeated text:     2  ( 25 % of all tokens in the text. )\n"
      "  Repeated text:       + 3\n"
      "  Reduced text length:   5\n"
      "\n"
      "Repetitiveness (word level)\n"
      "  tokens         = 8\n"
      "  types          = 6\n"
      "  repetitiveness = 1.333333\n"
      "\n";
  EXPECT_TRUE(result.out.starts_with(expected)) << result.out;
  EXPECT_TRUE(std::regex_match(result.out.substr(std::min(expected.size(), result.out.size())),
                               std::regex("Processing time: [0-9]+,[0-9]{3} CPU s\n")))
      << result.out;
}

TEST_F(CliTest, VersionComparisonPrintsTheSimilarityTable) {
  dir.write("one.txt", "a b c. a b c.");
  dir.write("second.txt", "x y");
  const CliResult result = run({"--task=version", "--no-marked-text", "one.txt", "second.txt"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.out.starts_with("Similarity to all other selected texts (percents):\n"
                                     "  one.txt       0 %\n"
                                     "  second.txt    0 %\n"
                                     "\nProcessing time: "))
      << result.out;
}

TEST_F(CliTest, PagesAndTheirSwitches) {
  const std::string a = dir.write("a.txt", "a b a b");
  const CliResult result = run({"--phrases", "list.html", a});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(a + ".html"),
            test::pageHead() + "<h1>" + a + "</h1><p>\n<span>a b</span> | <span>a b</span></p>" + test::pageEnd);
  const std::string list = readFile(path("list.html"));
  EXPECT_TRUE(list.starts_with(test::pageHead() + "<p>task: repetitiveness checking</p>\n")) << list;
  EXPECT_NE(list.find("<tr><td>   1</td><td>   2</td><td>"), std::string::npos) << list;
  EXPECT_NE(list.find("<td>a b</td></tr>\n</tbody></table>\n"), std::string::npos) << list;
  EXPECT_TRUE(test::isWellFormedXml(path("list.html")));

  fs::remove(a + ".html");
  ASSERT_EQ(run({"--no-marked-text", "a.txt"}).status, 0);
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"a.txt", "list.html"}));

  ASSERT_EQ(run({"--task=morphs", "a.txt"}).status, 0);
  EXPECT_EQ(readFile(path("words.txt")), "^ a $ .\n^ b $ .\n");
  EXPECT_TRUE(fs::exists(path("words.txt.html")));
  EXPECT_FALSE(fs::exists(a + ".html"));
}

// Each option reaches the engine: the phrase list page states the settings.
TEST_F(CliTest, OptionsReachTheEngine) {
  dir.write("a.txt", "A b a B");
  struct Case {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--task", "version"}, "<p>task: version comparison</p>\n"},
      {{"--case-sensitive"}, "<p>case sensitive: yes</p>\n"},
      {{}, "<p>case sensitive: no</p>\n"},
      {{"--fuzzy=sentence"}, "<p>fuzzy match level: sentence</p>\n"},
      {{"--fuzzy", "none"}, "<p>fuzzy match level: no limit</p>\n"},
      {{"--fuzzy=60"}, "<p>fuzzy match level: 60</p>\n"},
      {{"--fuzzy=85"}, "<p>fuzzy match level: 85%</p>\n"},
      {{"--max-words=5"}, "<p>words/phrase: 2 - 5</p>\n"},
      {{"--min-words", "3", "--max-words", "unlimited"}, "<p>words/phrase: 3 - unlimited</p>\n"},
      {{"--passes=2"}, "<p>passes: 2</p>\n"},
      {{"--weight=frequency-times-length"}, "<p>weight = phrase frequency * phrase length</p>\n"},
      {{"--weight=probabilistic-b"}, "<p>weight = 2005b</p>\n"},
      {{}, "<p>weight = 2005</p>\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--no-marked-text", "--phrases=list.html", "a.txt"});
    const CliResult result = run(args);
    EXPECT_EQ(result.status, 0) << c.line << result.err;
    EXPECT_NE(readFile(path("list.html")).find(c.line), std::string::npos) << c.line;
  }
}

TEST_F(CliTest, ByteClassesAndWordLimits) {
  dir.write("a.txt", "a b a b");
  struct Case {
    std::vector<std::string> args;
    int wordTokens;
    int listedPhrases;
  } cases[] = {
      {{}, 4, 1},
      {{"--byte-class=32:part-of-token"}, 1, 0},
      {{"--byte-class", "0x20:part-of-token"}, 1, 0},
      {{"--byte-class=0x20:part-of-token", "--byte-class=32:white-space"}, 4, 1},
      {{"--byte-class=0x61:sentence-delimiter"}, 2, 0},
      {{"--min-words=3", "--max-words=2"}, 4, 0},  // taken as given: nothing can be found
      {{"--min-words=1", "--max-words=1"}, 4, 2},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--json", "--no-marked-text", "a.txt"});
    const CliResult result = run(args);
    const std::string shown = testing::PrintToString(c.args);
    ASSERT_EQ(result.status, 0) << shown << result.err;
    const auto json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json["wordTokenCount"], c.wordTokens) << shown;
    EXPECT_EQ(json["listedPhrases"], c.listedPhrases) << shown;
  }
}

// The files under dir with their bytes; a link shows where it leads.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : filesIn(dir)) {
    const fs::path file = dir / name;
    if (fs::is_symlink(file))
      files[name] = "link to " + fs::read_symlink(file).string();
    else if (fs::is_directory(file))
      files[name] = "(folder)";
    else if (!fs::is_regular_file(file))
      files[name] = "(neither file nor folder)";
    else
      files[name] = readFile(file.string());
  }
  return files;
}

// No file the run would write may be one of its inputs, whatever the name
// that reaches it; the run then stops before it writes anything.
TEST_F(CliTest, NeverWritesOverAnInput) {
  struct Case {
    std::vector<std::string> args;
    std::string message;  // empty: the run goes ahead
    std::string link;     // made before the run: link -> target, hard or symbolic
    std::string target = {};
    bool hard = false;
  } cases[] = {
      {{"--phrases=in.txt", "in.txt"}, "in.txt is one of the input files; the phrase list page would overwrite it", ""},
      {{"--no-marked-text", "--phrases=./in.txt", "in.txt"},
       "./in.txt is one of the input files; the phrase list page would overwrite it", ""},
      {{"a", "a.html"}, "a.html is one of the input files; its marked-text page would overwrite it", ""},
      {{"--no-marked-text", "a", "a.html"}, "", ""},
      {{"--task=morphs", "words.txt"}, "words.txt is one of the input files; the Morphs word list would overwrite it",
       ""},
      {{"--task=morphs", "in.txt", "words.txt.html"},
       "words.txt.html is one of the input files; its marked-text page would overwrite it", ""},
      {{"b.txt", "in.txt"}, "b.txt.html is one of the input files; its marked-text page would overwrite it",
       "b.txt.html", "in.txt"},
      {{"b.txt", "in.txt"}, "b.txt.html is one of the input files; its marked-text page would overwrite it",
       "b.txt.html", "in.txt", true},
      {{"--no-marked-text", "--phrases=a.html", "link.txt"},
       "a.html is one of the input files; the phrase list page would overwrite it", "link.txt", "a.html"},
      {{"--no-marked-text", "--phrases-csv=in.txt", "in.txt"},
       "in.txt is one of the input files; the phrase table would overwrite it", ""},
      {{"--no-marked-text", "--phrases-json=a", "a"}, "a is one of the input files; the phrase table would overwrite it",
       ""},
  };
  int number = 0;
  for (const Case& c : cases) {
    const fs::path folder = dir.path() / std::to_string(++number);
    fs::create_directory(folder);
    for (const char* name : {"in.txt", "a", "a.html", "b.txt", "words.txt", "words.txt.html"})
      dir.write(folder.filename() / name, "x y x y");
    if (c.hard) fs::create_hard_link(folder / c.target, folder / c.link);
    if (!c.hard && !c.link.empty()) fs::create_symlink(c.target, folder / c.link);
    const auto before = snapshot(folder);

    const CliResult result = test::runCli(c.args, folder);
    const std::string shown = testing::PrintToString(c.args) + (c.link.empty() ? "" : " " + c.link);
    EXPECT_EQ(result.status, c.message.empty() ? 0 : 1) << shown;
    EXPECT_EQ(result.err, c.message.empty() ? "" : c.message + "\n") << shown;
    if (!c.message.empty()) {
      EXPECT_EQ(result.out, "") << shown;
    }
    EXPECT_EQ(snapshot(folder), before) << shown;
  }
}

// A page that cannot be written fails the run (exit status 1) after the
// figures are printed; no page of the run is put in place, and every file of
// the folder stays as it was.
TEST_F(CliTest, OutputsThatCannotBeWrittenFail) {
  struct Case {
    std::vector<std::string> args;
    std::string folderInTheWay;  // a folder where the run wants a file
    std::string message;
    bool figures = true;
  } cases[] = {
      {{"--task=morphs", "a.txt"}, "words.txt", "Cannot write words.txt: Is a directory", false},
      {{"--phrases=list.html", "a.txt", "b.txt"}, "b.txt.html", "Cannot write b.txt.html: Is a directory"},
      {{"--no-marked-text", "--phrases=list.html", "a.txt"}, "list.html", "Cannot write list.html: Is a directory"},
      {{"--phrases=nowhere/list.html", "a.txt", "b.txt"}, "", "Cannot write nowhere/list.html: No such file or directory"},
  };
  int number = 0;
  for (const Case& c : cases) {
    const fs::path folder = dir.path() / std::to_string(++number);
    fs::create_directory(folder);
    dir.write(folder.filename() / "a.txt", "a b a b");
    dir.write(folder.filename() / "b.txt", "a b");
    dir.write(folder.filename() / "a.txt.html", "previous page");
    if (!c.folderInTheWay.empty()) fs::create_directory(folder / c.folderInTheWay);
    const auto before = snapshot(folder);

    const CliResult result = test::runCli(c.args, folder);
    const std::string shown = testing::PrintToString(c.args);
    EXPECT_EQ(result.status, 1) << shown;
    EXPECT_EQ(result.err, c.message + "\n") << shown;
    EXPECT_EQ(result.out.starts_with("Repetitiveness (phrase & sentence level)\n"), c.figures) << shown << result.out;
    EXPECT_EQ(snapshot(folder), before) << shown;
  }
}

// The last ways a run could lose or replace a file: every case keeps the
// folder as it was (but for what the case says the run writes) and tells why.
TEST_F(CliTest, OutputsAreAllOrNothingAtEveryEdge) {
  const std::string longName(251, 'L');  // its page's name is one byte too long
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string err;
    std::function<bool(const fs::path&)> setUp = nullptr;  // false: the machine cannot make the case
    std::string log = {};  // when set: the standard output appends to log.txt, which then holds this
  } cases[] = {
      {"a page name that is too long, after a page that could be written",
       {"a.txt", longName},
       1,
       "Cannot write " + longName + ".html: File name too long\n",
       [&](const fs::path& folder) { return writeFile(folder / longName, "c d c d"); }},
      {"a bind-mounted page, after a page that could be written",
       {"a.txt", "b.txt"},
       1,
       "Cannot write b.txt.html: Device or resource busy\n",
       [](const fs::path& folder) {
         writeFile(folder / "other.html", "other");
         return geteuid() == 0 &&
                mount((folder / "other.html").c_str(), (folder / "b.txt.html").c_str(), nullptr, MS_BIND, nullptr) == 0;
       }},
      {"two tables with one name", {"--phrases-csv=t", "--phrases-json=./t", "a.txt"}, 2,
       "iterlex-cli: two outputs of the run are named ./t (see iterlex-cli --help)\n"},
      {"the phrase page named as a marked page", {"--phrases=a.txt.html", "a.txt"}, 2,
       "iterlex-cli: two outputs of the run are named a.txt.html (see iterlex-cli --help)\n"},
      {"a pipe where the phrase page goes", {"--no-marked-text", "--phrases=fifo", "a.txt"}, 1,
       "fifo is not a regular file\n", [](const fs::path& folder) { return mkfifo((folder / "fifo").c_str(), 0600) == 0; }},
      {"an input whose reading fails", {"/proc/self/mem"}, 1, "Cannot read /proc/self/mem: Input/output error\n"},
      {"a device that is full", {"--no-marked-text", "--phrases-csv=/dev/full", "a.txt"}, 1,
       "Cannot write /dev/full: No space left on device\n"},
      {"the Morphs word list when the pages fail", {"--task=morphs", "a.txt"}, 1,
       "Cannot write words.txt.html: Is a directory\n",
       [](const fs::path& folder) { return fs::create_directory(folder / "words.txt.html"); }},
  };
  int number = 0;
  for (const Case& c : cases) {
    const fs::path folder = dir.path() / std::to_string(++number);
    fs::create_directory(folder);
    writeFile(folder / "a.txt", "a b a b");
    writeFile(folder / "a.txt.html", "previous a page");
    writeFile(folder / "b.txt", "a b");
    writeFile(folder / "b.txt.html", "previous b page");
    writeFile(folder / "words.txt", "previous words");
    if (c.setUp && !c.setUp(folder)) {
      std::cout << "[  SKIPPED ] " << c.what << ": this machine cannot make the case\n";
      continue;
    }
    const auto before = snapshot(folder);
    const CliResult result = test::runCli(c.args, folder);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.err, c.err) << c.what;
    EXPECT_EQ(snapshot(folder), before) << c.what;
    umount2((folder / "b.txt.html").c_str(), MNT_DETACH);
  }
}

// A table sent to a name of the standard output or error, or to the file that
// the standard output appends to, is written there in place, appended after
// what the file held; the file is never replaced.
TEST_F(CliTest, StandardStreamsAreWrittenInPlace) {
  const std::string table = "rank,words,wordCount,count,frequency,weight,cumulativeRepetitiveness\r\n"
                            "1,a b,2,2,2,2.367124,2.000000\r\n";
  dir.write("a.txt", "a b a b");
  for (const std::string target : {"/dev/stdout", "/proc/self/fd/1", "log.txt"}) {
    dir.write("log.txt", "previous log\n");
    const CliResult result = test::runCli({"--no-marked-text", "--phrases-csv=" + target, "a.txt"}, dir.path(), path("log.txt"));
    EXPECT_EQ(result.status, 0) << target << result.err;
    const std::string log = dir.read("log.txt");
    EXPECT_TRUE(log.starts_with("previous log\n" + table + "Repetitiveness (phrase & sentence level)\n")) << target << log;
  }
  dir.write("log.txt", "previous log\n");
  const CliResult result = test::runCli({"--no-marked-text", "--phrases-csv=/dev/stderr", "a.txt"}, dir.path(), path("log.txt"));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, table);
  EXPECT_TRUE(dir.read("log.txt").starts_with("previous log\nRepetitiveness (phrase & sentence level)\n"));
}

// A folder on a file system of its own that is full after 64 KiB; mounting it
// needs root.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& folder) : folder(folder) {
    fs::create_directory(folder);
    mounted = geteuid() == 0 && mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallDisk() {
    if (mounted) umount2(folder.c_str(), MNT_DETACH);
  }
  // Writes to a new file until nothing more fits.
  void fill() const {
    std::FILE* filler = std::fopen((folder / "filler").c_str(), "wb");
    const std::string block(4096, 'x');
    while (filler && std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
    }
    if (filler) std::fclose(filler);
  }

  fs::path folder;
  bool mounted = false;
};

// On a full disk the previous page and phrase list stay whole, and no
// temporary file is left.
TEST_F(CliTest, FullDiskLeavesThePreviousFiles) {
  const SmallDisk disk(dir.path() / "disk");
  if (!disk.mounted) GTEST_SKIP() << "a full disk is tried on a small tmpfs, which only root can mount";
  std::string text;
  while (text.size() < 16'000) text += "a b c.\n";  // its page is four times as long: it cannot fit
  dir.write("disk/k.txt", text);
  dir.write("disk/k.txt.html", "previous page");
  dir.write("disk/list.html", "previous list");
  auto before = snapshot(disk.folder);

  CliResult result = test::runCli({"--phrases=list.html", "k.txt"}, disk.folder);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Cannot write k.txt.html: No space left on device\n");
  EXPECT_TRUE(result.out.starts_with("Repetitiveness (phrase & sentence level)\n")) << result.out;
  EXPECT_EQ(snapshot(disk.folder), before);

  disk.fill();
  before = snapshot(disk.folder);
  result = test::runCli({"--no-marked-text", "--phrases=list.html", "k.txt"}, disk.folder);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Cannot write list.html: No space left on device\n");
  EXPECT_EQ(snapshot(disk.folder), before);
  // The table's reason is that of its first failed write, not of the last.
  result = test::runCli({"--no-marked-text", "--phrases-json=t.json", "k.txt"}, disk.folder);
  EXPECT_EQ(result.err, "Cannot write t.json: No space left on device\n");
  EXPECT_EQ(snapshot(disk.folder), before);
}

// A folder that cannot be written to: the message says how to run without the
// pages, and such a run succeeds. Root writes where the permissions say no, so
// as root the folder is a small file system mounted read-only.
TEST_F(CliTest, ReadOnlyFolderSuggestsNoMarkedText) {
  const fs::path folder = dir.path() / "ro";
  fs::create_directory(folder);
  const bool root = geteuid() == 0;
  if (root && mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "a read-only folder is tried on a tmpfs, which this root cannot mount";
  dir.write("ro/k.txt", "a b c. a b c.");
  const bool readOnly = root ? mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0
                             : chmod(folder.c_str(), 0555) == 0;
  ASSERT_TRUE(readOnly);

  const CliResult pages = test::runCli({"k.txt"}, folder);
  const CliResult without = test::runCli({"--no-marked-text", "k.txt"}, folder);
  if (root)
    umount2(folder.c_str(), MNT_DETACH);
  else
    chmod(folder.c_str(), 0755);
  EXPECT_EQ(pages.status, 1);
  EXPECT_EQ(pages.err, std::string("Cannot write k.txt.html: ") + (root ? "Read-only file system" : "Permission denied") +
                           " (the folder cannot be written to; --no-marked-text runs without the marked-text pages)\n");
  EXPECT_TRUE(pages.out.starts_with("Repetitiveness (phrase & sentence level)\n")) << pages.out;
  EXPECT_EQ(without.status, 0) << without.err;
  EXPECT_TRUE(without.out.starts_with("Repetitiveness (phrase & sentence level)\n")) << without.out;
}

// A Latin-1 text whose first phrase holds a comma, quotes and the byte 0xE9;
// with the phrase-length weight each phrase weighs its length. 16 word tokens:
// after the first phrase the reduced length is 16 - 2 * 6 + 6 = 10, after the
// second 10 - 2 * 2 + 2 = 8.
constexpr const char* quotedText = "caf\xE9, \"ok\" now. caf\xE9, \"ok\" now. a b. a b.";

TEST_F(CliTest, PhraseTableAsCsv) {
  dir.write("q.txt", quotedText);
  const CliResult result = run({"--weight=phrase-length", "--phrases-csv=table.csv", "q.txt"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.out.starts_with("Repetitiveness (phrase & sentence level)\n")) << result.out;
  EXPECT_EQ(readFile(path("table.csv")),
            "rank,words,wordCount,count,frequency,weight,cumulativeRepetitiveness\r\n"
            "1,\"caf\xC3\xA9 , \"\" ok \"\" now\",6,2,2,6.000000,1.600000\r\n"
            "2,a b,2,2,2,2.000000,2.000000\r\n");

  // The same bytes on the standard output, in place of the figures.
  const CliResult piped = run({"--weight=phrase-length", "--no-marked-text", "--phrases-csv", "-", "q.txt"});
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, readFile(path("table.csv")));
  EXPECT_FALSE(fs::exists(path("-")));
}

TEST_F(CliTest, PhraseTableAsJson) {
  dir.write("q.txt", quotedText);
  const CliResult result =
      run({"--weight=phrase-length", "--max-words=6", "--no-marked-text", "--phrases-json=-", "q.txt"});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto json = nlohmann::ordered_json::parse(result.out);
  EXPECT_EQ(json["settings"], nlohmann::ordered_json::parse(R"({"caseSensitive": false, "fuzzyLevel": 0,
      "minWords": 2, "maxWords": 6, "passes": 1, "weightFunction": "phrase-length"})"));
  const nlohmann::ordered_json phrases = nlohmann::ordered_json::parse(R"([
      {"rank": 1, "words": "caf\u00e9 , \" ok \" now", "wordCount": 6, "count": 2, "frequency": 2,
       "weight": 6.0, "cumulativeRepetitiveness": 1.6},
      {"rank": 2, "words": "a b", "wordCount": 2, "count": 2, "frequency": 2,
       "weight": 2.0, "cumulativeRepetitiveness": 2.0}])");
  EXPECT_EQ(json["phrases"], phrases);

  // The figures are the object that --json prints, but for the time taken.
  const CliResult figures = run({"--weight=phrase-length", "--max-words=6", "--no-marked-text", "--json", "q.txt"});
  ASSERT_EQ(figures.status, 0) << figures.err;
  auto expected = nlohmann::ordered_json::parse(figures.out), actual = json["figures"];
  expected.erase("cpuSeconds");
  ASSERT_TRUE(actual.contains("cpuSeconds"));
  actual.erase("cpuSeconds");
  EXPECT_EQ(actual, expected);

  dir.write("none.txt", "a b c");
  const CliResult empty = run({"--no-marked-text", "--phrases-json=-", "none.txt"});
  ASSERT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(nlohmann::json::parse(empty.out)["phrases"], nlohmann::json::array());
}

// The figures are printed all the same, and no other file of the run is written.
TEST_F(CliTest, PhraseTableThatCannotBeWrittenFails) {
  dir.write("a.txt", "a b a b");
  fs::create_directory(dir.path() / "table.csv");
  for (const char* option : {"--phrases-csv=table.csv", "--phrases-json=table.csv"}) {
    const CliResult result = run({"--phrases=list.html", option, "a.txt"});
    EXPECT_EQ(result.status, 1) << option;
    EXPECT_TRUE(result.out.starts_with("Repetitiveness (phrase & sentence level)")) << option << result.out;
    EXPECT_TRUE(result.err.starts_with("Cannot write table.csv: ")) << option << result.err;
    EXPECT_FALSE(fs::exists(dir.path() / "list.html")) << option;
    EXPECT_FALSE(fs::exists(dir.path() / "a.txt.html")) << option;
  }
}

}  // namespace
}  // namespace iterlex
