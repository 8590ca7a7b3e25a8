/*
 * Checks the decoding, encoding, case folding and letter tests of the engine, together with the
 * Unicode tables behind them. Most tests walk a list of cases; the faster paths are also compared
 * with slow, plain versions built here, over random texts or over every code point. Decoding
 * carries a state that starts as UTF-8 and switches to single bytes at the first broken sequence,
 * so a check must either start with a fresh state or account for what earlier calls left in it.
 */
#include "engine/utf8func.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/internal/unicode_tables.h"

namespace iterlex {
namespace {

// Collects code points until utf8Next returns 0 for the closing NUL, so the bytes must not contain
// a NUL themselves. The caller passes the state in and can see afterwards whether the text was
// still taken as UTF-8.
std::vector<int32_t> decodeAll(const std::string& bytes, DecoderState* state) {
  std::vector<int32_t> out;
  const char* cursor = bytes.c_str();
  for (int32_t c; (c = utf8Next(&cursor, state)) != 0;) out.push_back(c);
  EXPECT_EQ(cursor, bytes.c_str() + bytes.size() + 1) << "cursor must stand past the NUL";
  return out;
}

// Two kinds of fallback are told apart here. A lead byte without its full sequence is returned as
// its own value and switches the state off, whereas a stray continuation byte is returned as
// itself and leaves the state on. The decoder is lenient about longer forms: E0 82 80 carries the
// bits 0, 2 and 0, and 2 shifted left by 6 gives 0x80, which passes.
TEST(Utf8NextTest, DecodesAndFallsBackToBytes) {
  struct Case {
    std::string bytes;
    std::vector<int32_t> want;
    bool stillUtf8;
  } cases[] = {
      {"caf\xC3\xA9", {'c', 'a', 'f', 0xE9}, true},
      {"caf\xE9", {'c', 'a', 'f', 0xE9}, false},  // Latin-1: the NUL cuts the 3-byte form short
      {"\xC1\x81", {0xC1, 0x81}, false},          // over-long A
      {"\xC0\x80", {0xC0, 0x80}, false},          // over-long NUL
      {"\x80", {0x80}, true},                     // stray continuation byte
      {"\xBF" "a", {0xBF, 'a'}, true},
      {"\xE2\x82\xAC", {0x20AC}, true},
      {"\xF0\x9F\x98\x80", {0x1F600}, true},
      {"\xED\xA0\x80", {0xD800}, true},            // surrogates are not rejected
      {"\xF4\x90\x80\x80", {0x110000}, true},      // nor values above U+10FFFF
      {"\xE0\x82\x80", {0x80}, true},              // longer forms of values above 0x7F pass
      {"\xF8\x88\x80\x80\x80", {0x200000}, true},  // five-byte form
      {"\xFD\xBF\xBF\xBF\xBF\xBF", {0x7FFFFFFF}, true},
      {"\xFE" "a", {0xFE, 'a'}, false},
      {"\xFF", {0xFF}, false},
      {"\xE2\x82" "a", {0xE2, 0x82, 'a'}, false},  // cut short by an ASCII byte
  };
  for (const Case& c : cases) {
    // A fresh state for each case, since one broken text would make all later ones read as bytes.
    DecoderState state;
    EXPECT_EQ(decodeAll(c.bytes, &state), c.want) << testing::PrintToString(c.bytes);
    EXPECT_EQ(state.utf8, c.stillUtf8) << testing::PrintToString(c.bytes);
  }
}

TEST(Utf8NextTest, FirstReadsBytesOnceTheStateIsOff) {
  DecoderState state;
  // The three calls share one state, so their order matters. The first decodes C3 A9 to 0xE9, the
  // second meets E9 followed by t and switches the state off, and the third reads the very same
  // bytes as the first but now returns 0xC3.
  EXPECT_EQ(utf8First("\xC3\xA9t\xC3\xA9", &state), 0xE9);
  EXPECT_EQ(state.utf8, 1);
  EXPECT_EQ(utf8First("\xE9t\xE9", &state), 0xE9);
  EXPECT_EQ(state.utf8, 0);
  EXPECT_EQ(utf8First("\xC3\xA9t\xC3\xA9", &state), 0xC3);
  EXPECT_EQ(utf8First("", &state), 0);
}

// A size too small for the whole sequence must give 0, not a cut-off sequence: 0x20AC needs three
// bytes and fails with 2. The largest value shows what the four-byte form does to bits it cannot
// hold: 0x7FFFFFFF shifted right by 18 is 0x1FFF, whose low byte is FF, followed by three BF
// bytes.
TEST(Utf8EncodeTest, WritesUpToFourBytes) {
  struct Case {
    int32_t c;
    int size;
    std::string want;  // empty: returns 0
  } cases[] = {
      {'a', 1, "a"},
      {'a', 0, ""},
      {0xE9, 2, "\xC3\xA9"},
      {0xE9, 1, ""},
      {0x20AC, 2, ""},
      {0x20AC, 6, "\xE2\x82\xAC"},
      {0x1F600, 4, "\xF0\x9F\x98\x80"},
      {0x1F600, 3, ""},
      {0x7FFFFFFF, 6, "\xFF\xBF\xBF\xBF"},  // five- and six-byte values get the four-byte form
  };
  for (const Case& c : cases) {
    // Filled with a visible letter so that a write made before a refused call returns can be
    // noticed.
    char out[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    const int n = utf8Encode(c.c, out, c.size);
    EXPECT_EQ(std::string(out, n), c.want) << std::hex << c.c;
    if (n == 0) {
      EXPECT_EQ(out[0], 'x') << "nothing may be written";
    }
  }
}

// Unlike utf8Next, this conversion is strict: surrogates, over-long forms and values above
// U+10FFFF become U+FFFD, the bytes EF BF BD. The number of replacements follows the longest valid
// beginning. E2 82 could start a character and yields one replacement, but after E0 the byte 80 is
// not allowed, so E0 80 80 yields three. With fromLatin1 set, each byte is a code point of its own
// and nothing is replaced.
TEST(AsUtf8Test, ConvertsLatin1AndReplacesInvalidSequences) {
  struct Case {
    std::string bytes;
    bool fromLatin1;
    std::string want;
  } cases[] = {
      {"plain", false, "plain"},
      {"caf\xE9", true, "caf\xC3\xA9"},
      {"\x80\xFF", true, "\xC2\x80\xC3\xBF"},
      {"\xE9t\xE9 ok", true, "\xC3\xA9t\xC3\xA9 ok"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", false, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"caf\xE9!", false, "caf\xEF\xBF\xBD!"},                        // a Latin-1 byte where UTF-8 was expected
      {"\x80x", false, "\xEF\xBF\xBDx"},                               // stray continuation byte
      {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},                // over-long form of '/'
      {"\xE0\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // over-long three-byte form
      {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
      {"\xE2\x82x", false, "\xEF\xBF\xBDx"},                           // truncated: one replacement
      {"\xE2\x82", false, "\xEF\xBF\xBD"},                             // truncated at the end
      {"\xFE", false, "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(asUtf8(c.bytes, c.fromLatin1), c.want) << testing::PrintToString(c.bytes);
  }
}

// Flattens the folded text, in which one character may give up to three entries, so the result can
// be longer than the text's count of characters.
std::vector<int32_t> foldAll(const char* text) {
  mcharfolded it(text);
  std::vector<int32_t> out;
  for (int32_t c; (c = it.foldedNext()) != 0;) out.push_back(c);
  return out;
}

TEST(FoldingTest, FullFoldingWithoutTurkicMappings) {
  EXPECT_EQ(foldAll("Stra\xC3\x9F" "e"), (std::vector<int32_t>{'s', 't', 'r', 'a', 's', 's', 'e'}));
  EXPECT_EQ(foldAll("I\xC4\xB0"), (std::vector<int32_t>{'i', 'i', 0x307}));
  EXPECT_EQ(foldAll("\xE2\x84\xAA"), (std::vector<int32_t>{'k'}));              // Kelvin sign
  EXPECT_EQ(foldAll("\xCE\xA3\xCF\x82"), (std::vector<int32_t>{0x3C3, 0x3C3}));  // capital and final sigma
  EXPECT_EQ(foldAll("\xEF\xAC\x83"), (std::vector<int32_t>{'f', 'f', 'i'}));     // ligature ffi, three code points
  EXPECT_EQ(foldAll("\xE9t\xE9"), (std::vector<int32_t>{0xE9, 't', 0xE9}));      // Latin-1 text byte by byte
}

// The order is that of the folded code points, with a text before any longer one it begins. Sharp
// s counts as two letters: sharp s and a against ssb is equal on both s and decided by a before b.
TEST(CompareFoldedTest, OrdersByFoldedCodePoints) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"Stra\xC3\x9F" "e", "STRASSE", 0},
      {"abc", "abd", -1},
      {"ab", "abc", -1},
      {"abc", "ab", 1},
      {"abc", "abc", 0},
      {"", "", 0},
      {"", "a", -1},
      {"Dog", "dOG", 0},
      {"I", "i", 0},
      {"\xE2\x84\xAA" "elvin", "kelvin", 0},
      {"caf\xC3\xA9", "caf\xE9", 0},   // the same word in UTF-8 and Latin-1
      {"Z", "a", 1},                    // z after a, whatever the case
      {"[", "a", -1},                   // '[' (0x5B) before 'a' but after 'Z' unfolded
      {"\xC3\x9F", "ss", 0},
      {"\xC3\x9F" "a", "ssb", -1},
  };
  for (const Case& c : cases) {
    // Only the sign of the result is compared, so the size of the number may change freely.
    const int r = compareFolded(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
}

// The ASCII fast path must agree with the plain folded walk on any mix of texts.
TEST(CompareFoldedTest, AgreesWithPlainFoldedWalk) {
  // A lone E9 is never followed by a continuation byte, as no piece starts with one. It therefore
  // switches the rest of its text to single bytes, and the mix covers both ways of reading.
  const std::vector<std::string> pieces = {"a", "A", "b", "s", "S", "k", "[", "1", "\xC3\x9F", "\xE2\x84\xAA",
                                           "\xC3\xA9", "\xC3\x89", "\xE9", "\xEF\xAC\x83", "f", "i", "\xC4\xB0"};
  // The fixed seed makes the same texts on each run, so a failure can be repeated.
  std::mt19937 random(7);
  auto make = [&] {
    std::string text;
    // Zero to four pieces, so empty texts take part as well.
    const int n = random() % 5;
    for (int i = 0; i < n; ++i) text += pieces[random() % pieces.size()];
    return text;
  };
  auto reference = [](const std::string& a, const std::string& b) {
    const std::vector<int32_t> x = foldAll(a.c_str()), y = foldAll(b.c_str());
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end()) ? -1 : x == y ? 0 : 1;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::string a = make(), b = make();
    const int r = compareFolded(a.c_str(), b.c_str());
    ASSERT_EQ((r > 0) - (r < 0), reference(a, b)) << testing::PrintToString(a) << " vs " << testing::PrintToString(b);
  }
}

// The E9 bytes break the decoding inside the comparison. If that reached the shared state, a mere
// comparison would change how later texts are read.
TEST(CompareFoldedTest, LeavesTheProgramWideStateAlone) {
  utf8.utf8 = 1;
  EXPECT_EQ(compareFolded("caf\xE9", "caf\xE9"), 0);
  EXPECT_EQ(utf8.utf8, 1);
}

// Upper and lower case are not opposites: the Kelvin sign 0x212A and the final sigma 0x3C2 are
// letters but count as neither. Negative and oversized values must simply give false, and 0x2FA1D
// and 0x2FA1E stand on either side of the end of the last letters.
TEST(CharacterTest, LetterAndCaseTests) {
  struct Case {
    int32_t c;
    bool letter, upper, lower;
  } cases[] = {
      {'A', true, true, false},      {'a', true, false, true},     {'5', false, false, false},
      {'.', false, false, false},    {0xE9, true, false, true},    {0xC9, true, true, false},
      {0xD7, false, false, false},   {0xDF, true, false, true},    {0x212A, true, false, false},
      {0x3A3, true, true, false},    {0x3C2, true, false, false},  {0x4E01, true, false, false},
      {0xAC01, true, false, false},  {0x20000, true, false, false}, {0x2FA1D, true, false, false},
      {0x2FA1E, false, false, false}, {0x130, true, true, false},  {-5, false, false, false},
      {0x10FFFF, false, false, false}, {0x7FFFFFFF, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isLetter(c.c), c.letter) << std::hex << c.c;
    EXPECT_EQ(isUpperCase(c.c), c.upper) << std::hex << c.c;
    EXPECT_EQ(isLowerCase(c.c), c.lower) << std::hex << c.c;
  }
}

// Finds the first range that starts above c; only the range before it can hold c. This needs the
// ranges sorted by their first code point. The field further counts the letters after the first
// one: for the range at A it is 25, so Z (distance 25) is inside and the bracket after it
// (distance 26) is not.
bool letterByBinarySearch(int32_t c) {
  const LetterRange* end = letterRanges + letterRangeCount;
  const LetterRange* it = std::upper_bound(letterRanges, end, c, [](int32_t v, const LetterRange& r) { return v < r.first; });
  // c lies below the first range, so there is no range to step back to.
  if (it == letterRanges) return false;
  --it;
  return c - it->first <= it->further;
}

// The remembered position of isLetter must only change speed: sweep every code
// point upwards, downwards and in a jumping order.
TEST(CharacterTest, IsLetterSweep) {
  for (int32_t c = 0; c <= 0x10FFFF; ++c) ASSERT_EQ(isLetter(c), letterByBinarySearch(c)) << std::hex << c;
  for (int32_t c = 0x10FFFF; c >= 0; --c) ASSERT_EQ(isLetter(c), letterByBinarySearch(c)) << std::hex << c;
  for (int32_t i = 0; i <= 0x10FFFF; ++i) {
    // 7919 shares no factor with 0x110000, so the steps reach each code point exactly once while
    // jumping between distant ranges. The product grows to almost nine thousand million, hence the
    // 64-bit factor.
    const int32_t c = static_cast<int32_t>((i * 7919LL) % 0x110000);
    ASSERT_EQ(isLetter(c), letterByBinarySearch(c)) << std::hex << c;
  }
}

TEST(CaseTableTest, Facts) {
  int listed = 0, fullFolds = 0, noUpper = 0;
  for (int slot = 0; slot < caseTableSize; ++slot) {
    const CaseEntry& e = caseTable[slot];
    // A code of 0 marks an empty slot, except in slot 0, where 0 is the code that belongs there.
    if (slot != 0 && e.code == 0) continue;
    ++listed;
    // Each entry sits at its code modulo the table size, so a lookup needs a single probe and no
    // two listed codes may share a slot.
    EXPECT_EQ(e.code % caseTableSize, slot);
    if (e.fullFold) ++fullFolds;
    if (e.fold != e.code && e.upper == 0) ++noUpper;
  }
  EXPECT_EQ(listed, 2087);
  EXPECT_EQ(fullFolds, 104);
  EXPECT_EQ(noUpper, 40);

  // Reads the slot without comparing the code, so it is only meaningful for characters the table
  // lists.
  auto entry = [](int32_t c) { return caseTable[c % caseTableSize]; };
  EXPECT_EQ(entry('A').fold, 'a');
  EXPECT_EQ(entry('A').upper, 'A');
  EXPECT_EQ(entry('a').upper, 'A');
  EXPECT_EQ(entry(0xDF).upper, 0);
  EXPECT_EQ(entry(0x130).upper, 0x130);
  EXPECT_EQ(entry(0x3C2).fold, 0x3C3);
  EXPECT_EQ(entry(0x3C2).upper, 0);
  EXPECT_EQ(letterRanges[0].first, 'A');
  EXPECT_EQ(letterRanges[0].further, 25);
  EXPECT_EQ(letterRanges[1].first, 'a');
  EXPECT_EQ(letterRanges[letterRangeCount - 1].first, 0x2F800);
  // One more entry follows the counted ranges as an end mark, so the array must stay one longer
  // than letterRangeCount.
  EXPECT_EQ(letterRanges[letterRangeCount].first, letterRangesEnd);
}

}  // namespace
}  // namespace iterlex
