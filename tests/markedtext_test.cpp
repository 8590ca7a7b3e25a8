/*
 * Checks the marked-text pages byte for byte against expected pages, for texts whose claims are
 * mostly set by hand instead of by an analysis. A test reads its input into the global corpus,
 * overwrites the claims, lets writeMarkedTexts produce the pages and reads them back from disk.
 * Reading has to come first, because the claims are matched to the tokens it found. The later
 * tests change or remove inputs between reading and writing, and check that the status names the
 * cause and that earlier pages survive.
 */
#include "engine/markedtext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/charclass.h"
#include "engine/corpus.h"
#include "engine/reader.h"
#include "engine/utf8func.h"
#include "tests/test_support.h"
#include "tests/report_support.h"

namespace iterlex {
namespace {

using test::EngineTest;
using test::pageEnd;
using test::pageHead;
using test::readFile;
using test::readText;

using test::markedPage;

// Sets the claim of every token, in token order.
void setClaims(const std::vector<uint8_t>& claims) {
  // A failed ASSERT returns from this helper only, so the calling test goes on, but no claim is
  // written past the tokens.
  ASSERT_EQ(claims.size(), corpus.tokenCount);
  for (size_t i = 0; i < claims.size(); ++i) corpus.claims[i] = claims[i];
}

constexpr uint8_t F = ClaimFree, S = ClaimFirst, I = ClaimInner, E = ClaimFree | ClaimLastBit,
                  O = ClaimFirst | ClaimLastBit;

using MarkedTextTest = EngineTest;

TEST_F(MarkedTextTest, MarksClaimedOccurrences) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<uint8_t> claims;
    // Holds what stands between the heading and the closing frame. The text ends with the last
    // token, so white space after it is dropped while leading white space stays. Between touching
    // occurrences " |" comes first and then the input's own gap: "a b a b" gets " | ", but "x,x,",
    // which has no gap, gets " |".
    std::string body;
  } cases[] = {
      {"two sentences", "a b c. a b c.", {S, I, E, F, S, I, E, F}, "<span>a b c</span>. <span>a b c</span>."},
      {"touching occurrences", "a b a b", {S, E, S, E}, "<span>a b</span> | <span>a b</span>"},
      {"touching without a gap", "x,x,", {O, O, O, O}, "<span>x</span> |<span>,</span> |<span>x</span> |<span>,</span>"},
      {"a free token between", "a b c a b", {S, E, F, S, E}, "<span>a b</span> c <span>a b</span>"},
      {"no repetition", "  one\ntwo three  \n\n", {F, F, F}, "  one<br />\ntwo three"},
      {"CR LF", "one\r\ntwo\r\n", {F, F}, "one\r<br />\ntwo\r"},
      {"CR LF inside an occurrence", "a\r\nb a\r\nb", {S, E, S, E}, "<span>a\r<br />\nb</span> | <span>a\r<br />\nb</span>"},
      {"reserved characters", "x<y & z>w", {F, F, F}, "x&lt;y &amp; z&gt;w"},
      // A token's start lies after the last ignored byte inside it.
      {"ignored bytes inside a token", "foo\\bar foo\\bar", {O, O}, "foo\\<span>bar</span> | foo\\<span>bar</span>"},
  };
  for (const Case& c : cases) {
    readText(dir, c.input);
    setClaims(c.claims);
    std::vector<std::string> pages;
    ASSERT_TRUE(writeMarkedTexts(&pages).ok()) << c.name;
    const std::string input = (dir.path() / "input.txt").string();
    EXPECT_EQ(pages, std::vector<std::string>{input + ".html"}) << c.name;
    EXPECT_EQ(readFile(input + ".html"), markedPage(input, c.body)) << c.name;
    // Tests the expectation too: a wrongly escaped body in the table could match the page, but
    // would not parse.
    EXPECT_TRUE(test::isWellFormedXml(input + ".html")) << c.name;
  }
}

// A page far longer than the writer's buffers, with no mark at all, is its
// input with the reserved characters and the line ends replaced.
TEST_F(MarkedTextTest, LongTextWithoutMarksIsCopiedWhole) {
  std::mt19937 random(5);
  const char* separators[] = {" ", "\n", " & ", " <", "> ", "\n\n&&"};
  std::string input, expected;
  while (input.size() < 300000) {
    // The separator goes first, so the text ends in a word and the page has no trailing bytes to
    // drop.
    input += separators[random() % 6];
    input += std::string(1 + random() % 9, static_cast<char>('a' + random() % 26));
  }
  for (const char c : input) {
    expected += c == '\n' ? "<br />\n" : c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
  }
  readText(dir, input);
  setClaims(std::vector<uint8_t>(corpus.tokenCount, F));
  ASSERT_TRUE(writeMarkedTexts().ok());
  const std::string name = (dir.path() / "input.txt").string();
  EXPECT_EQ(readFile(name + ".html"), markedPage(name, expected));
}

TEST_F(MarkedTextTest, DeclaresTheEncodingInForceWhenWriting) {
  readText(dir, "caf\xE9 caf\xE9");
  setClaims({O, O});
  // Changed after reading, so the page shows which moment counts. A lone E9 byte is not valid
  // UTF-8, so the page parses only if it declares ISO-8859-1.
  utf8.utf8 = 0;
  ASSERT_TRUE(writeMarkedTexts().ok());
  const std::string input = (dir.path() / "input.txt").string();
  EXPECT_EQ(readFile(input + ".html"), markedPage(input, "<span>caf\xE9</span> | <span>caf\xE9</span>", "ISO-8859-1"));
  EXPECT_TRUE(test::isWellFormedXml(input + ".html"));
}

TEST_F(MarkedTextTest, HeadingDoublesBackslashes) {
  const std::string input = dir.write("back\\slash & co.txt", "word");
  ASSERT_TRUE(readCorpus({input}).ok());
  ASSERT_TRUE(writeMarkedTexts().ok());
  // The doubling affects the heading only; the page's file name keeps the single backslash. No
  // claims were set, and the word is unmarked, so freshly read tokens count as free.
  EXPECT_EQ(readFile(input + ".html"), markedPage(dir.path().string() + "/back\\\\slash &amp; co.txt", "word"));
  EXPECT_EQ(escapeBackslashes("C:\\texts\\a.txt"), "C:\\\\texts\\\\a.txt");
  // Backslashes that are already doubled are doubled again: two become four.
  EXPECT_EQ(escapeBackslashes("\\\\"), "\\\\\\\\");
}

// Files without tokens get no page; every page begins without " |" and holds
// only its own file's bytes.
TEST_F(MarkedTextTest, OnePagePerFileWithTokens) {
  const std::vector<std::string> names = {dir.write("empty1.txt", ""), dir.write("a.txt", "x y"),
                                          dir.write("blank.txt", " \n"), dir.write("b.txt", "x y tail"),
                                          dir.write("empty2.txt", "")};
  ASSERT_TRUE(readCorpus(names).ok());
  // The claims run on across files: two tokens of a.txt, then three of b.txt. The occurrence in
  // b.txt directly follows the one in a.txt in token order, yet no " |" may come between them.
  setClaims({S, E, S, E, F});
  std::vector<std::string> pages;
  ASSERT_TRUE(writeMarkedTexts(&pages).ok());
  EXPECT_EQ(pages, (std::vector<std::string>{names[3] + ".html", names[1] + ".html"}));
  EXPECT_EQ(readFile(names[1] + ".html"), markedPage(names[1], "<span>x y</span>"));
  EXPECT_EQ(readFile(names[3] + ".html"), markedPage(names[3], "<span>x y</span> tail"));
  for (int empty : {0, 2, 4}) EXPECT_FALSE(std::filesystem::exists(names[empty] + ".html")) << names[empty];
}

TEST_F(MarkedTextTest, RunWithoutTokensGivesAnEmptyList) {
  ASSERT_TRUE(readCorpus({dir.write("blank.txt", "  \n")}).ok());
  // The old entry shows that success replaces the list even when there is nothing to put in it.
  std::vector<std::string> pages{"stale"};
  ASSERT_TRUE(writeMarkedTexts(&pages).ok());
  EXPECT_TRUE(pages.empty());
}

TEST_F(MarkedTextTest, NothingToWriteBeforeTheFirstRun) {
  // No corpus has been read here, which is an error, unlike a run that found no tokens.
  EXPECT_EQ(writeMarkedTexts().code, StatusCode::NoResults);
}

// An input that is not what was read (shorter, rewritten with as many bytes,
// or another file under its name) gets no page: its marks would not fit.
TEST_F(MarkedTextTest, AnInputChangedSinceItWasReadGetsNoPage) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> change;
  } cases[] = {
      {"shortened", [&](const std::string&) { dir.write("input.txt", "alpha b"); }},
      {"rewritten",
       [&](const std::string& name) {
         // Has the same 16 bytes in length as the original, so the size alone cannot reveal the
         // change.
         dir.write("input.txt", "alpha beta gammA");
         // Both writes may fall within one tick of the file system's clock; the extra second makes
         // the times differ.
         std::filesystem::last_write_time(name, std::filesystem::last_write_time(name) + std::chrono::seconds(1));
       }},
      {"replaced",
       [&](const std::string& name) {
         // Name, size and content all match the original here; the file behind the name is another
         // one.
         const std::string other = dir.write("other.txt", "alpha beta gamma");
         std::filesystem::rename(other, name);
       }},
  };
  for (const Case& c : cases) {
    const std::string input = dir.write("input.txt", "alpha beta gamma");
    // Stands for the page of an earlier run, which a refused write must leave alone.
    dir.write("input.txt.html", "previous");
    ASSERT_TRUE(readCorpus({input}).ok());
    setClaims({S, E, F});
    c.change(input);
    const Status status = writeMarkedTexts();
    EXPECT_EQ(status.code, StatusCode::InputChanged) << c.what;
    EXPECT_EQ(status.message, input + " has changed since it was read; its marked-text page was not written") << c.what;
    EXPECT_EQ(readFile(input + ".html"), "previous") << c.what;
  }
}

// With byte 0 an atomic token, the end of the file is a token that ends one
// byte past the file: the page is written all the same.
TEST_F(MarkedTextTest, AnEndOfFileTokenIsNoChange) {
  // Must be set before reading, which is when bytes are classified. The file has 3 bytes and its
  // last token ends at 4, so an end beyond the file does not by itself mean that the input was
  // shortened.
  inputFilter[0] = AtomicToken;
  const std::string input = dir.write("input.txt", "a b");
  ASSERT_TRUE(readCorpus({input}).ok());
  ASSERT_TRUE(writeMarkedTexts().ok());
  EXPECT_EQ(readFile(input + ".html"), markedPage(input, "a b"));
}

// A failure leaves every page as it was, written before it or not, and no
// temporary file.
TEST_F(MarkedTextTest, FailuresNameTheFileAndTheReason) {
  const std::vector<std::string> names = {dir.write("a.txt", "one"), dir.write("b.txt", "two"),
                                          dir.write("c.txt", "three")};
  ASSERT_TRUE(readCorpus(names).ok());
  dir.write("a.txt.html", "previous");
  // The page of c.txt is missing from this set, so it must not appear although only the page of
  // b.txt fails.
  const std::set<std::string> before = {"a.txt", "a.txt.html", "b.txt", "b.txt.html", "c.txt"};

  // A folder in the page's place makes the write fail even for a user whom file permissions do not
  // stop.
  std::filesystem::create_directory(names[1] + ".html");
  std::vector<std::string> pages{"kept"};
  Status error = writeMarkedTexts(&pages);
  EXPECT_EQ(error.code, StatusCode::CannotWrite);
  EXPECT_EQ(error.path, names[1] + ".html");
  EXPECT_EQ(error.message, "Cannot write " + names[1] + ".html: Is a directory");
  // On failure the caller's list keeps its content, whereas success replaces it.
  EXPECT_EQ(pages, std::vector<std::string>{"kept"});
  EXPECT_EQ(readFile(names[0] + ".html"), "previous");
  EXPECT_EQ(test::filesIn(dir.path()), before);
  std::filesystem::remove(names[1] + ".html");

  // An input that is gone is reported as CannotOpen with the input's own path, not as InputChanged
  // and not with the page's path.
  std::filesystem::remove(names[2]);
  error = writeMarkedTexts();
  EXPECT_EQ(error.code, StatusCode::CannotOpen);
  EXPECT_EQ(error.path, names[2]);
  EXPECT_EQ(error.message, "Cannot open " + names[2] + " for reading");
  EXPECT_EQ(readFile(names[0] + ".html"), "previous");
  EXPECT_EQ(test::filesIn(dir.path()), (std::set<std::string>{"a.txt", "a.txt.html", "b.txt"}));
}

}  // namespace
}  // namespace iterlex
