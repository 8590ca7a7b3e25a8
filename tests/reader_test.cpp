#include "engine/reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <utility>

#include "engine/charclass.h"
#include "engine/corpus.h"
#include "engine/tokenoffsets.h"
#include "engine/utf8func.h"
#include "tests/reference_corpus.h"
#include "tests/test_support.h"

namespace iterlex {
namespace {

using test::EngineTest;
using test::readText;
using test::tokenTexts;
using namespace std::string_literals;
using Spans = std::vector<std::pair<int32_t, int32_t>>;

Spans tokenSpans() {
  Spans spans;
  for (uint32_t i = 0; i < corpus.tokenCount; ++i) {
    const TokenOffsets::Span span = corpus.offsets.at(i);
    spans.emplace_back(span.start, span.end);
  }
  return spans;
}

using ReaderTest = EngineTest;

TEST_F(ReaderTest, TokensAndSpans) {
  struct Case {
    std::string input;
    std::vector<std::string> texts;
    Spans spans;
  } cases[] = {
      {"Hello, world!", {"Hello", ",", "world", "!"}, {{0, 5}, {5, 6}, {7, 12}, {12, 13}}},
      {"a.b", {"a", ".", "b"}, {{0, 1}, {1, 2}, {2, 3}}},
      {"one  two", {"one", "two"}, {{0, 3}, {5, 8}}},
      // The ignored backslash joins the halves; start is taken again after it.
      {"foo\\bar baz", {"foobar", "baz"}, {{4, 7}, {8, 11}}},
      // CR LF ends a token once, at the line feed.
      {"ab\r\ncd\r\n", {"ab", "cd"}, {{0, 3}, {4, 7}}},
      {"  x", {"x"}, {{2, 3}}},
      {"don't well-known and/or", {"don't", "well-known", "and/or"}, {{0, 5}, {6, 16}, {17, 23}}},
      {"(x)", {"(", "x", ")"}, {{0, 1}, {1, 2}, {2, 3}}},
      {"caf\xE9 caf\xC3\xA9", {"caf\xE9", "caf\xC3\xA9"}, {{0, 4}, {5, 10}}},
      {"a\0b"s, {"a", "b"}, {{0, 1}, {2, 3}}},
      {"\t\n \\", {}, {}},
  };
  for (const Case& c : cases) {
    readText(dir, c.input);
    EXPECT_EQ(tokenTexts(), c.texts) << testing::PrintToString(c.input);
    EXPECT_EQ(tokenSpans(), c.spans) << testing::PrintToString(c.input);
    EXPECT_EQ(corpus.textBuffer.size(), corpus.charCount + corpus.tokenCount);
  }
}

TEST_F(ReaderTest, FilesAndFirstTokens) {
  const std::vector<std::string> names = {dir.write("a.txt", "x y"), dir.write("empty.txt", ""),
                                          dir.write("b.txt", "z"), dir.write("blank.txt", "  \n")};
  ASSERT_TRUE(readCorpus(names).ok());
  ASSERT_EQ(corpus.fileCount, 4u);
  ASSERT_EQ(corpus.files.size(), 5u);
  EXPECT_EQ(corpus.tokenCount, 3u);
  EXPECT_EQ(corpus.files[0].name, names[0]);
  EXPECT_EQ(corpus.files[0].firstToken, &corpus.tokens[0]);
  EXPECT_EQ(corpus.files[1].firstToken, &corpus.tokens[2]);  // empty: same as the next file
  EXPECT_EQ(corpus.files[2].firstToken, &corpus.tokens[2]);
  EXPECT_EQ(corpus.files[3].firstToken, corpus.tokensEnd);
  EXPECT_EQ(corpus.files[4].firstToken, corpus.tokensEnd);
  EXPECT_TRUE(corpus.files[4].name.empty());
  EXPECT_EQ(corpus.offsets.at(2).start, 0);  // offsets restart in every file
  EXPECT_EQ(corpus.lastToken, &corpus.tokens[2]);
}

// Small files are kept in memory between the two scans up to a budget of
// 16 MiB; the files past it are read from disk again, and every file gives
// its own words, the last kept and the first read again alike.
TEST_F(ReaderTest, SmallFilesPastTheBudgetAreReadAgain) {
  constexpr size_t fileBytes = size_t{1} << 18, files = 66;
  auto wordOf = [](size_t f) {
    std::string word = "w";
    word += std::to_string(f);
    return word;
  };
  std::vector<std::string> names;
  for (size_t f = 0; f < files; ++f) {
    std::string text;
    while (text.size() + wordOf(f).size() + 1 <= fileBytes) (text += wordOf(f)) += ' ';
    text.resize(fileBytes, ' ');
    names.push_back(dir.write(wordOf(f) + ".txt", text));
  }
  ASSERT_TRUE(readCorpus(names).ok());
  ASSERT_EQ(corpus.fileCount, files);
  for (size_t f = 0; f < files; ++f) {
    const token* first = corpus.files[f].firstToken;
    const token* end = corpus.files[f + 1].firstToken;
    ASSERT_EQ(static_cast<size_t>(end - first), fileBytes / (wordOf(f).size() + 1)) << f;
    EXPECT_EQ(typeText(corpus.typeOf(*first)), wordOf(f)) << f;
    EXPECT_EQ(typeText(corpus.typeOf(end[-1])), wordOf(f)) << f;
  }
}

TEST_F(ReaderTest, CorpusWithoutTokens) {
  ASSERT_TRUE(readCorpus({dir.write("a.txt", ""), dir.write("b.txt", "  \n\\\r")}).ok());
  EXPECT_EQ(corpus.tokenCount, 0u);
  ASSERT_EQ(corpus.tokens.size(), 1u);
  EXPECT_EQ(corpus.offsets.size(), 0u);
  EXPECT_TRUE(corpus.textBuffer.empty());
  EXPECT_EQ(corpus.typeCount, 0u);
  EXPECT_EQ(corpus.averageFrequency, 0.0);
  EXPECT_EQ(corpus.lastToken, nullptr);
}

TEST_F(ReaderTest, UnreadableInputsKeepThePreviousCorpus) {
  readText(dir, "kept text");
  std::filesystem::create_directory(dir.path() / "folder");
  const std::string good = dir.write("good.txt", "new words");
  const std::string missing = (dir.path() / "missing.txt").string();
  const std::string folder = (dir.path() / "folder").string();
  for (const std::string& bad : {missing, folder, std::string("/dev/null")}) {
    const Status status = readCorpus({good, bad});
    EXPECT_EQ(status.code, StatusCode::CannotOpen) << bad;
    EXPECT_EQ(status.path, bad);
    EXPECT_EQ(status.message, "Cannot open " + bad + " for reading");
    EXPECT_EQ(tokenTexts(), (std::vector<std::string>{"kept", "text"})) << bad;
  }
}

TEST_F(ReaderTest, RefusesAFileOfTwoGibibytes) {
  readText(dir, "kept");
  const std::string big = dir.write("big.txt", "");
  std::filesystem::resize_file(big, uint64_t{1} << 31);  // sparse: nothing is written
  const Status status = readCorpus({big});
  EXPECT_EQ(status.code, StatusCode::TooLarge);
  EXPECT_EQ(status.path, big);
  EXPECT_EQ(tokenTexts(), std::vector<std::string>{"kept"});
}

TEST_F(ReaderTest, FollowsTheCurrentFilter) {
  nextCharClass(' ');  // token delimiter -> sentence delimiter
  readText(dir, "a b");
  EXPECT_EQ(tokenTexts(), (std::vector<std::string>{"a", " ", "b"}));
  resetInputFilter();
  nextCharClass('a');  // part of token -> ignored
  readText(dir, "bab");
  EXPECT_EQ(tokenTexts(), std::vector<std::string>{"bb"});
  EXPECT_EQ(tokenSpans(), (Spans{{2, 3}}));
}

// Odd filters must never overflow the arrays or crash, whatever they make of the text.
TEST_F(ReaderTest, AnyClassForTheEndOfFileIsSafe) {
  for (CharClass endClass : {PartOfToken, Ignored, AtomicToken, WhiteSpace, TokenDelimiter, SentenceDelimiter}) {
    resetInputFilter();
    while (charClassOf(0) != endClass) nextCharClass(0);
    ASSERT_TRUE(readCorpus({dir.write("a.txt", "ab cd"), dir.write("b.txt", "ef"), dir.write("c.txt", "")}).ok())
        << int(endClass);
    EXPECT_EQ(corpus.textBuffer.size(), corpus.charCount + corpus.tokenCount);
    for (uint32_t i = 0; i < corpus.tokenCount; ++i) EXPECT_LT(corpus.tokens[i].wordType, corpus.typeCount);
  }
}

// A stored 0 byte ends a token's text early; the next token's text still
// begins after this token's terminator, not after the stored 0.
TEST_F(ReaderTest, AStoredZeroByteShortensItsTokenOnly) {
  struct Case {
    CharClass zero;
    std::string input;
    std::vector<std::string> texts;
  } cases[] = {
      // "a", 0, "b" is one token whose text reads "a"; the last "c" takes the
      // end-of-file byte 0 and stays open, so it is no token.
      {PartOfToken, "a\0b c a c"s, {"a", "c", "a"}},
      // Each 0 byte, and the end of the file, is a token of empty text.
      {AtomicToken, "x\0y"s, {"x", "", "y", ""}},
      {SentenceDelimiter, "x y"s, {"x", "y", ""}},
  };
  for (const Case& c : cases) {
    resetInputFilter();
    inputFilter[0] = c.zero;
    readText(dir, c.input);
    EXPECT_EQ(tokenTexts(), c.texts) << int(c.zero);
    // The types group the texts as read, so each token's type has its text.
    std::vector<std::string> typeTexts;
    for (uint32_t i = 0; i < corpus.tokenCount; ++i) typeTexts.emplace_back(typeText(corpus.tokens[i]));
    EXPECT_EQ(typeTexts, c.texts) << int(c.zero);
  }
}

// Files longer than the blocks the reader takes at once, under filters that
// give any class to the bytes the text is made of, read as the reference's
// plain state machine reads them byte by byte: the same tokens and spans,
// the same texts as they come out in the types, the same types in the same
// order with the same positions. Tokens and runs of blanks or ignored bytes
// cross every kind of boundary, and some tokens are long.
TEST_F(ReaderTest, LongFilesReadAsTheReferenceReadsThem) {
  std::mt19937 random(20261217);
  const std::vector<std::string> separators = {" ", " ", " ", "  ", ", ", ". ", "\\", "\r\n", "\0"s, "\n\n\t", "-"};
  const std::string letters = "abcABC\xC3\xA9\xFF";
  for (int round = 0; round < 8; ++round) {
    resetInputFilter();
    if (round > 0) {
      for (unsigned char b : {' ', ',', '.', '\\', '\r', '\n', '\0', 'c', '-', '\xFF'})
        if (random() % 3 == 0)
          for (unsigned steps = random() % 6; steps > 0; --steps) nextCharClass(b);
    }
    std::vector<std::string> texts, names;
    for (int f = 0, files = 1 + static_cast<int>(random() % 3); f < files; ++f) {
      std::string text;
      // Short files, files the reader keeps in memory between its two scans,
      // and files too large to keep, which it reads from disk twice.
      const unsigned kind = random() % 4;
      const size_t length = kind == 0 ? random() % 200 : kind == 1 ? 270000 + random() % 9000 : 60000 + random() % 90000;
      while (text.size() < length) {
        const size_t word = random() % 50 == 0 ? 17 + random() % 300 : 1 + random() % 12;
        for (size_t k = 0; k < word; ++k) text += letters[random() % letters.size()];
        text += separators[random() % separators.size()];
      }
      texts.push_back(text);
      std::string name = "f";
      name += std::to_string(f);
      names.push_back(dir.write(name + ".txt", text));
    }
    reference::ByteClasses classes;
    for (int b = 0; b < 256; ++b) classes[b] = static_cast<reference::ByteClass>(charClassOf(static_cast<unsigned char>(b)));
    bool referenceUtf8 = true;
    const reference::Corpus want = reference::readCorpus(texts, classes, false, referenceUtf8);
    utf8.utf8 = 1;
    ASSERT_TRUE(readCorpus(names).ok()) << round;

    ASSERT_EQ(corpus.tokenCount, want.tokens.size()) << round;
    EXPECT_EQ(corpus.charCount, want.charCount) << round;
    for (uint32_t f = 0; f <= corpus.fileCount; ++f)
      EXPECT_EQ(corpus.indexOf(corpus.files[f].firstToken), want.fileFirst[f]) << round;
    TokenOffsets::Cursor spans = corpus.offsets.from(0);
    for (uint32_t i = 0; i < corpus.tokenCount; ++i) {
      const TokenOffsets::Span span = spans.next();
      ASSERT_EQ(span, (TokenOffsets::Span{want.tokens[i].start, want.tokens[i].end})) << round << " " << i;
      ASSERT_EQ(corpus.tokens[i].wordType, want.tokens[i].type) << round << " " << i;
    }
    ASSERT_EQ(corpus.typeCount, want.types.size()) << round;
    for (uint32_t t = 0; t < corpus.typeCount; ++t) {
      const type& got = corpus.types[t];
      ASSERT_EQ(typeText(got), want.types[t].text) << round << " " << t;
      const uint32_t* positions = corpus.positionsOf(got);
      ASSERT_EQ(std::vector<uint32_t>(positions, positions + got.frequency), want.types[t].positions) << round << " " << t;
    }
  }
}

// The spans come back as they went in, read from any token on, whatever the
// gaps: offsets that restart in the next file, a token past the end of its
// file, the largest offsets a file may have; and nothing is added beyond the
// room that was measured.
TEST(TokenOffsetsTest, SpansComeBackFromAnyToken) {
  std::vector<TokenOffsets::Span> spans;
  int32_t at = 0;
  for (int i = 0; i < 300; ++i) {
    if (i == 70 || i == 200) at = 0;  // a new file
    const int32_t length = i % 7 == 0 ? 300 : i % 5;
    spans.push_back({at, at + length});
    at += length + (i % 3 == 0 ? 1000 : i % 3);
  }
  spans.push_back({0, 0});
  spans.push_back({3, 34});   // the largest gap and length of one byte
  spans.push_back({38, 70});  // one more of each
  spans.push_back({INT32_MAX - 1, INT32_MAX});
  spans.push_back({-1, 0});
  spans.push_back({5, 5});
  TokenOffsets::Measure measure;
  for (const TokenOffsets::Span& s : spans) measure.add(s);
  TokenOffsets offsets;
  offsets.reserve(spans.size(), measure.bytes());
  for (const TokenOffsets::Span& s : spans) ASSERT_TRUE(offsets.append(s));
  EXPECT_FALSE(offsets.append({0, 1}));
  ASSERT_EQ(offsets.size(), spans.size());
  for (uint32_t from : {0u, 1u, 63u, 64u, 65u, 199u, 300u}) {
    TokenOffsets::Cursor cursor = offsets.from(from);
    for (uint32_t i = from; i < spans.size(); ++i) ASSERT_EQ(cursor.next(), spans[i]) << from << " " << i;
  }
  EXPECT_EQ(offsets.at(303), spans[303]);

  TokenOffsets::Measure one;
  one.add({0, 1});
  TokenOffsets small;
  small.reserve(2, one.bytes());
  EXPECT_TRUE(small.append({0, 1}));
  EXPECT_FALSE(small.append({1, 2}));  // the bytes of one span only
  EXPECT_EQ(small.size(), 1u);
}

}  // namespace
}  // namespace iterlex
