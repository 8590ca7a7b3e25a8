// The reference analysis on the rules' own worked examples, so that a
// difference the differential tests report can be trusted to be the
// program's.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <tuple>
#include <string>
#include <vector>

#include "tests/reference_analysis.h"
#include "tests/reference_corpus.h"
#include "tests/reference_text.h"

namespace iterlex::reference {
namespace {

using namespace std::string_literals;

// Collects code points until nextCodePoint returns 0, so the terminating NUL is not part of the
// result. The flag works as an output here: nextCodePoint goes on trying UTF-8 after it has
// cleared utf8, and the caller checks what is left in it.
std::vector<int32_t> decode(const std::string& text, bool& utf8) {
  std::vector<int32_t> out;
  const char* cursor = text.c_str();
  for (int32_t c; (c = nextCodePoint(cursor, utf8)) != 0;) out.push_back(c);
  return out;
}

TEST(ReferenceTest, Characters) {
  // In C1 81 the two bytes combine to 1 << 6 | 1 = 0x41, an ASCII value in two bytes, so the pair
  // is refused and read as two single bytes. A lone 0x80 is below 0xC0 and comes back as itself
  // without clearing the flag. FD announces six bytes: one payload bit from the lead and five
  // times six from the rest give 0x7FFFFFFF.
  struct Case {
    std::string text;
    std::vector<int32_t> codePoints;
    bool utf8After;
  } cases[] = {
      {"caf\xC3\xA9", {'c', 'a', 'f', 0xE9}, true},
      {"caf\xE9", {'c', 'a', 'f', 0xE9}, false},
      {"\xC1\x81", {0xC1, 0x81}, false},
      {"\x80", {0x80}, true},
      {"\xFD\xBF\xBF\xBF\xBF\xBF", {0x7FFFFFFF}, true},
  };
  for (const Case& c : cases) {
    bool utf8 = true;
    EXPECT_EQ(decode(c.text, utf8), c.codePoints) << c.text;
    EXPECT_EQ(utf8, c.utf8After) << c.text;
  }
  bool off = false;
  // With the flag off the lead byte is the answer, although C3 A9 is a valid sequence.
  EXPECT_EQ(firstCodePoint("\xC3\xA9", off), 0xC3);
  EXPECT_EQ(encodeUtf8(0x20AC), "\xE2\x82\xAC");
  // Four bytes cannot hold this value: the lead is 0xF0 | 0x1FFF cut to eight bits, 0xFF, so the
  // encoder does not undo the decoder here.
  EXPECT_EQ(encodeUtf8(0x7FFFFFFF), "\xFF\xBF\xBF\xBF");

  // The literal is split so that the e is not taken as a further digit of the hex escape.
  EXPECT_EQ(foldedCodePoints("Stra\xC3\x9F" "e"), foldedCodePoints("STRASSE"));
  EXPECT_EQ(foldedCodePoints("\xE2\x84\xAA"), foldedCodePoints("k"));     // the Kelvin sign
  EXPECT_EQ(foldedCodePoints("\xC4\xB0"), (std::vector<int32_t>{'i', 0x307}));  // capital I with dot
  // The folding data also has a Turkic mapping for I; the ordinary one must win.
  EXPECT_EQ(foldedCodePoints("I"), foldedCodePoints("i"));
  EXPECT_EQ(foldedCodePoints("\xC9"), foldedCodePoints("\xC3\xA9"));  // Latin-1 and UTF-8 e acute
  EXPECT_LT(foldedCodePoints("abc"), foldedCodePoints("abd"));

  // 0x4E01 and 0xAC01 have no line of their own in UnicodeData.txt, so they test the filling of
  // First/Last ranges.
  for (int32_t c : std::initializer_list<int32_t>{0xE9, 0x4E01, 0xAC01, 0x2FA1D, 'a'}) EXPECT_TRUE(isLetter(c)) << c;
  // 0x110000 is one past the letter table and must be stopped by the bounds check.
  for (int32_t c : std::initializer_list<int32_t>{0, '7', '.', 0xD7, 0x2FA1E, 0x110000}) EXPECT_FALSE(isLetter(c)) << c;
  for (int32_t c : std::initializer_list<int32_t>{'A', 0xC9, 0x130, 0x3A3}) EXPECT_TRUE(isUpperCase(c)) << c;
  // These code points fold to another one but are listed as no capitals, so folding alone does not
  // decide the case.
  for (int32_t c : std::initializer_list<int32_t>{'a', 0x212A, 0x3C2, 0x2160}) EXPECT_FALSE(isUpperCase(c)) << c;
  for (int32_t c : std::initializer_list<int32_t>{'a', 0xDF, 0x3C3}) EXPECT_TRUE(isLowerCase(c)) << c;
  for (int32_t c : std::initializer_list<int32_t>{'A', 0x212A, '1'}) EXPECT_FALSE(isLowerCase(c)) << c;
}

TEST(ReferenceTest, ByteClassesAndReader) {
  const ByteClasses classes = defaultByteClasses();
  int counts[7] = {};
  for (ByteClass c : classes) ++counts[c];
  // The classes begin at 1, so counts[0] is skipped. The six figures add up to 256.
  EXPECT_EQ(std::vector<int>(counts + 1, counts + 7), (std::vector<int>{199, 6, 43, 0, 4, 4}));

  bool utf8 = true;
  Corpus c = readCorpus({"", "a.b", "foo\\bar  x"}, classes, false, utf8);
  // The empty file starts and ends at token 0, and the closing entry 5 is the number of tokens.
  // Offsets restart in each file: in foo\bar the ignored backslash is byte 3, hence the start at
  // 4.
  EXPECT_EQ(c.fileFirst, (std::vector<uint32_t>{0, 0, 3, 5}));
  std::vector<std::tuple<std::string, int32_t, int32_t>> tokens;
  for (uint32_t i = 0; i < c.tokens.size(); ++i)
    tokens.emplace_back(c.typeAt(i).text, c.tokens[i].start, c.tokens[i].end);
  EXPECT_EQ(tokens, (std::vector<std::tuple<std::string, int32_t, int32_t>>{
                        {"a", 0, 1}, {".", 1, 2}, {"b", 2, 3}, {"foobar", 4, 7}, {"x", 9, 10}}));

  // A token that stored a 0 byte reads as the part before it; the end of a
  // file, handled as byte 0, leaves the last token open.
  ByteClasses zero = classes;
  zero[0] = PartOfToken;
  // The s suffix keeps the 0 byte, where a plain literal would end at it. The tokens are a, c and
  // a; the last c stays open and is not counted.
  c = readCorpus({"a\0b c a c"s}, zero, false, utf8);
  ASSERT_EQ(c.tokens.size(), 3u);
  EXPECT_EQ(c.types.size(), 2u);
  EXPECT_EQ(c.typeAt(0).text, "a");
  zero[0] = AtomicToken;
  c = readCorpus({"x\0y"s}, zero, false, utf8);
  // The fourth token is the end of the file itself, read as an atomic byte 0.
  ASSERT_EQ(c.tokens.size(), 4u);
  EXPECT_EQ(c.typeAt(1).text, "");
  EXPECT_EQ(c.typeAt(3).text, "");
}

TEST(ReferenceTest, WordTypes) {
  bool utf8 = true;
  const Corpus c = readCorpus({"Dog dog DOG Stra\xC3\x9F" "e STRASSE ,"}, defaultByteClasses(), false, utf8);
  ASSERT_EQ(c.types.size(), 3u);
  EXPECT_EQ(c.types[0].text, ",");
  EXPECT_FALSE(c.types[0].allLetters);
  EXPECT_EQ(c.types[1].text, "dog");
  // Dog and DOG sort before dog, so token 1 comes last and gives the type its text.
  EXPECT_EQ(c.types[1].positions, (std::vector<uint32_t>{0, 2, 1}));
  EXPECT_EQ(c.types[2].positions, (std::vector<uint32_t>{3, 4}));  // both begin with a capital
  EXPECT_TRUE(c.types[2].allLetters);
  // Six tokens in three types.
  EXPECT_DOUBLE_EQ(c.averageFrequency, 2.0);
  const Corpus sensitive = readCorpus({"Dog dog DOG"}, defaultByteClasses(), true, utf8);
  EXPECT_EQ(sensitive.types.size(), 3u);
}

TEST(ReferenceTest, PhrasesAndFigures) {
  Input input;
  input.files = {"x y x y x."};
  input.settings.weight = Weight::phraseLength;
  const Result r = analyse(input);
  std::vector<std::vector<std::string>> found;
  for (const Phrase& p : r.table) found.push_back(p.words);
  // Sorting frees the comparison from the order of the table; the first row alone is checked for
  // its rank below.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::vector<std::string>>{{"x", "y"}, {"x", "y", "x"}, {"y", "x"}}));
  // x y x claims the first three tokens; its other occurrence overlaps them.
  EXPECT_EQ(r.table[0].words, (std::vector<std::string>{"x", "y", "x"}));
  EXPECT_EQ(r.table[0].count, 0u);
  EXPECT_EQ(r.wordTokenCount, 5);

  // Morphs: one line per type of both files, analysed alone.
  input.files = {"ab b", "ab"};
  input.morphs = true;
  const Result m = analyse(input);
  EXPECT_EQ(m.wordList, "^ a b $ .\n^ b $ .\n");
  // The word list has taken the place of both inputs as the analysed file, yet there is still one
  // similarity per input.
  EXPECT_EQ(m.corpus.fileCount(), 1u);
  EXPECT_EQ(m.similarities.size(), 2u);
}

}  // namespace
}  // namespace iterlex::reference
