// iterlex-cli at a terminal: the progress line on standard error, and Ctrl-C.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/cli_support.h"
#include "tests/report_support.h"
#include "tests/test_support.h"

namespace iterlex {
namespace {

using test::CliResult;
using test::filesIn;
using test::ScratchDir;

// The terminal's last line was blanked out and the cursor put at its start.
bool endsCleared(const std::string& terminal) {
  const size_t last = terminal.rfind('\r'), blanked = terminal.rfind('\r', last - 1);
  return last == terminal.size() - 1 && blanked != std::string::npos && last > blanked + 1 &&
         terminal.find_first_not_of(' ', blanked + 1) == last;
}

// About size bytes of text: sentences of words from a fixed vocabulary, one in
// three a repetition of an earlier sentence.
std::string generatedText(size_t size) {
  std::mt19937 random(7);
  std::vector<std::string> words(4000);
  for (std::string& word : words) {
    for (size_t length = 2 + random() % 7; word.size() < length;) word += static_cast<char>('a' + random() % 26);
  }
  std::vector<std::string> sentences;
  std::string text;
  while (text.size() < size) {
    if (!sentences.empty() && random() % 3 == 0) {
      text += sentences[random() % sentences.size()];
    } else {
      std::string sentence;
      for (size_t n = 4 + random() % 15; n > 0; --n) sentence += words[random() % words.size()] + " ";
      sentence.back() = '.';
      sentences.push_back(sentence);
      text += sentence;
    }
    text += '\n';
  }
  return text;
}

TEST(TerminalTest, ProgressLineOnlyOnATerminal) {
  if (!test::canOpenTerminal()) GTEST_SKIP() << "no pseudo-terminal to put the standard error on";
  ScratchDir dir;
  dir.write("a.txt", "a b. a b.");
  const CliResult shown = test::runCliOnTerminal({"a.txt"}, dir.path());
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_TRUE(shown.out.starts_with("Repetitiveness (phrase & sentence level)\n")) << shown.out;
  EXPECT_TRUE(shown.err.starts_with("\rReading the files   0%")) << shown.err;
  EXPECT_NE(shown.err.find("\rWriting the marked-text pages"), std::string::npos) << shown.err;
  EXPECT_TRUE(endsCleared(shown.err)) << shown.err;
  EXPECT_EQ(shown.err.find('\n'), std::string::npos) << shown.err;

  const CliResult quiet = test::runCli({"a.txt"}, dir.path());
  ASSERT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
}

// Ctrl-C, SIGTERM or SIGHUP in the middle of a run: exit status 128 plus the
// signal's number, nothing printed, no page (nor in the Morphs task
// "words.txt") written and the previous files of their names as they were.
TEST(TerminalTest, StopSignalsEndTheRunAndWriteNothing) {
  if (!test::canOpenTerminal()) GTEST_SKIP() << "no pseudo-terminal to watch the run's progress on";
  ScratchDir dir;
  dir.write("big.txt", generatedText(3'000'000));
  dir.write("big.txt.html", "previous page");
  dir.write("words.txt", "previous words");
  const std::set<std::string> files = filesIn(dir.path());
  struct Case {
    int signal;
    int status;
    std::vector<std::string> args;
  } cases[] = {
      {SIGINT, 130, {"--phrases=list.html", "big.txt"}},
      {SIGTERM, 143, {"big.txt"}},
      {SIGHUP, 129, {"--task=morphs", "big.txt"}},
  };
  for (const Case& c : cases) {
    const CliResult result = test::runCliOnTerminal(c.args, dir.path(), "Finding repeated phrases", c.signal);
    EXPECT_EQ(result.status, c.status) << c.signal << result.out;
    EXPECT_EQ(result.out, "") << c.signal;
    EXPECT_TRUE(endsCleared(result.err)) << c.signal << result.err;
    EXPECT_EQ(dir.read("big.txt.html"), "previous page") << c.signal;
    EXPECT_EQ(dir.read("words.txt"), "previous words") << c.signal;
    EXPECT_EQ(filesIn(dir.path()), files) << c.signal;
  }
}

}  // namespace
}  // namespace iterlex
