// The reference analysis's text input: the byte classes, the reader's state
// machine over the files' bytes, the word types, and the Morphs word list.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace iterlex::reference {

// The class of every byte value: 1 part of token, 2 ignored, 3 atomic token,
// 4 white space, 5 token delimiter, 6 sentence delimiter.
enum ByteClass : uint8_t { PartOfToken = 1, Ignored, AtomicToken, WhiteSpace, TokenDelimiter, SentenceDelimiter };
using ByteClasses = std::array<ByteClass, 256>;

// The table the program starts with.
ByteClasses defaultByteClasses();

struct Token {
  int32_t start = 0;  // offset of its first byte (after the last ignored byte inside it)
  int32_t end = 0;    // offset just past it
  uint32_t type = 0;  // index in Corpus::types
};

struct WordType {
  std::string text;                 // that of its last token in sorted order
  bool allLetters = true;
  std::vector<uint32_t> positions;  // its tokens, in sorted order
};

struct Corpus {
  std::vector<Token> tokens;
  std::vector<uint32_t> fileFirst;  // the first token of every file, then the number of tokens
  std::vector<WordType> types;      // in sorted order
  uint32_t charCount = 0;           // bytes stored as token text, those of tokens left open included
  double averageFrequency = 0.0;    // tokens / types; 0.0 without types

  uint32_t fileCount() const { return static_cast<uint32_t>(fileFirst.size() - 1); }
  const WordType& typeAt(uint32_t token) const { return types[tokens[token].type]; }
};

// Reads the files' bytes as one corpus and groups the tokens into word types.
// utf8 is the program-wide decoder flag, which ranking the tokens by case and
// testing the types for letters may clear.
Corpus readCorpus(const std::vector<std::string>& files, const ByteClasses& classes, bool caseSensitive, bool& utf8);

// Decodes every type's text while utf8 is on, as the run does to check them.
void checkTypeTexts(const Corpus& corpus, bool& utf8);

// The bytes of "words.txt" in the Morphs task: a line per type.
std::string morphsWordList(const Corpus& corpus, bool& utf8);

}  // namespace iterlex::reference
