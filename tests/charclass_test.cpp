/*
 * Checks the table that maps a byte to its character class: its state before a reset, the defaults
 * after one, the order in which a class is stepped on, and the texts shown for the classes. The
 * table is shared by the tests, so those that depend on the defaults or change an entry begin with
 * resetInputFilter.
 */
#include "engine/charclass.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/test_support.h"

namespace iterlex {
namespace {

TEST(InputFilterTest, DefaultsHoldFromProgramStart) {
  // Before any reset: the table must already hold its defaults.
  EXPECT_EQ(charClassOf('\\'), Ignored);
  EXPECT_EQ(charClassOf(' '), TokenDelimiter);
}

TEST(InputFilterTest, DefaultClasses) {
  resetInputFilter();
  struct Case {
    unsigned char byte;
    CharClass want;
  } cases[] = {
      {0x00, TokenDelimiter}, {0x01, AtomicToken},   {0x07, Ignored},           {0x08, Ignored},
      {0x09, TokenDelimiter}, {0x0A, TokenDelimiter}, {0x0B, Ignored},          {0x0D, Ignored},
      {0x0E, AtomicToken},   {0x1F, AtomicToken},   {' ', TokenDelimiter},     {'!', SentenceDelimiter},
      {'.', SentenceDelimiter}, {';', SentenceDelimiter}, {'?', SentenceDelimiter}, {'0', PartOfToken},
      {'z', PartOfToken},    {'\'', PartOfToken},   {'-', PartOfToken},        {'/', PartOfToken},
      {'<', PartOfToken},    {'_', PartOfToken},    {'\\', Ignored},           {',', AtomicToken},
      {':', AtomicToken},    {'(', AtomicToken},    {'"', AtomicToken},        {'~', AtomicToken},
      {0x7F, AtomicToken},   {0x80, PartOfToken},   {0xE9, PartOfToken},       {0xFF, PartOfToken},
  };
  for (const Case& c : cases) EXPECT_EQ(charClassOf(c.byte), c.want) << "byte " << int(c.byte);

  // The expected counts add up to 256 (199 + 43 + 6 + 4 + 4 + 0), so a byte that isn't in the list
  // above can't change class without upsetting one of them.
  std::map<CharClass, int> counts;
  for (int b = 0; b < 256; ++b) ++counts[charClassOf(b)];
  EXPECT_EQ(counts[PartOfToken], 199);
  EXPECT_EQ(counts[AtomicToken], 43);
  EXPECT_EQ(counts[Ignored], 6);
  EXPECT_EQ(counts[TokenDelimiter], 4);
  EXPECT_EQ(counts[SentenceDelimiter], 4);
  EXPECT_EQ(counts[WhiteSpace], 0);
}

TEST(InputFilterTest, NextCharClassCycles) {
  resetInputFilter();
  // The default of '.' is SentenceDelimiter, the last class of the cycle, so one step wraps round
  // to PartOfToken.
  nextCharClass('.');
  EXPECT_EQ(charClassOf('.'), PartOfToken);

  // Six steps from the default of 'a', PartOfToken, pass through the other five classes and end
  // where they began.
  const CharClass expected[] = {Ignored, AtomicToken, WhiteSpace, TokenDelimiter, SentenceDelimiter, PartOfToken};
  for (CharClass want : expected) {
    nextCharClass('a');
    EXPECT_EQ(charClassOf('a'), want);
  }
  EXPECT_EQ(charClassOf('b'), PartOfToken);  // neighbours untouched
  // The reset has to undo the step made on '.' above, not just fill a table that was empty.
  resetInputFilter();
  EXPECT_EQ(charClassOf('.'), SentenceDelimiter);
}

TEST(InputFilterTest, DialogTexts) {
  EXPECT_STREQ(charClassText(PartOfToken), "part of token");
  EXPECT_STREQ(charClassText(Ignored), "ignored");
  EXPECT_STREQ(charClassText(AtomicToken), "atomic token");
  EXPECT_STREQ(charClassText(WhiteSpace), "white space");
  EXPECT_STREQ(charClassText(TokenDelimiter), "token delimiter");
  EXPECT_STREQ(charClassText(SentenceDelimiter), "sentence delimiter");
}

}  // namespace
}  // namespace iterlex
