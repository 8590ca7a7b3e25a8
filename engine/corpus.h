// The corpus of the latest run: the records that every stage of the analysis
// shares and the one global instance that holds them.
//
// A run replaces the whole corpus; what it leaves (tokens, types, phrases,
// claims) stays valid until the next run begins to read, because the views and
// reports are produced from it afterwards. Only the thread that runs the
// analysis touches it.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace iterlex {

struct type;
struct phrase;
class RunIndex;

// Values of token::claim.
enum ClaimState : uint8_t {
  ClaimFree = 1,         // only the exact value 1 counts as free
  ClaimFirst = 2,        // first token of a claimed occurrence
  ClaimTentative = 4,    // first token of a tentative claim (version comparison)
  ClaimInner = 8,        // inner token of a claimed or tentative occurrence
  ClaimLastBit = 0x10,   // or-ed onto the last token of an occurrence
};

// One token position of the corpus.
struct token {
  type* wordType = nullptr;  // set for every real token once the types are built
  int32_t start = 0;         // byte offset in its file of the token's first stored byte
  int32_t end = 0;           // byte offset in its file just past the token's text
  uint8_t claim = ClaimFree;
};

// One input file, in the order of the run's file list; the array ends with a
// closing record whose firstToken is tokensEnd and whose name is empty.
struct filedata {
  std::string name;
  int32_t unmatched = 0;   // free word tokens after a claim sweep
  int32_t sentences = 0;   // sentence-delimiter tokens of the file
  token* firstToken = nullptr;
};

// One distinct word form under full case folding (or under byte equality when
// the analysis is case sensitive).
struct type {
  std::unique_ptr<char[]> text;  // the written form of the group's last token in sorted order
  uint8_t allLetters = 1;        // every character of text is a letter
  token** positions = nullptr;   // the first of this type's frequency entries in corpus.positions
  uint32_t frequency = 0;        // tokens of this type in the corpus
  phrase* phraseList = nullptr;  // phrases anchored at this type, in order of discovery
  phrase* phraseListTail = nullptr;  // the last of them, where the next one is appended
};

// One distinct repeated phrase.
struct phrase {
  token* tokens = nullptr;   // first token of the representative occurrence
  phrase* next = nullptr;    // next phrase of the same anchor type
  int32_t anchor = 0;        // index within the phrase of its rarest token
  int32_t length = 0;        // number of tokens
  uint32_t frequency = 0;    // occurrences that pass the occurrence test, overlapping ones included
  uint32_t count = 0;        // occurrences claimed in the latest pass
  double weight = 1.0;
  int32_t textAfter = 0;               // set for listed phrases after the last pass
  double repetitivenessSoFar = 0.0;    // set for listed phrases after the last pass
  // The matches of the phrase: the runs of the corpus with its word types,
  // each inside one file, in the order of the anchor type's positions. Counting
  // keeps them as the slice firstMatch .. firstMatch + matchCount of
  // Corpus::phraseMatches (token indices), or sets firstMatch to
  // matchesNotKept; the claims walk only the matches.
  static constexpr uint32_t matchesNotKept = 0xFFFFFFFF;
  uint32_t firstMatch = matchesNotKept;
  uint32_t matchCount = 0;
};

// Everything a run reads and builds. Arrays are allocated once at their exact size.
struct Corpus {
  std::vector<filedata> files;    // fileCount + 1 records
  std::vector<token> tokens;      // tokenCount + 1 records; the last is a bound, not a token
  token* tokensEnd = nullptr;     // the closing record
  token* lastToken = nullptr;     // the last real token; null without tokens
  std::vector<char> textBuffer;   // every token's text followed by a NUL, in token order
  std::vector<type> types;        // typeCount records, in sorted order of their texts
  std::vector<token*> positions;  // the tokens grouped by type, groups in type order

  // Phrases live here; the types' lists and the phrase table only point into it.
  std::deque<phrase> phraseStore;
  // The phrases of the run, sorted by weight at every pass. hasPhraseTable is
  // false only before the first run has collected phrases.
  std::vector<phrase*> PhraseTable;
  bool hasPhraseTable = false;
  std::vector<uint32_t> phraseMatches;  // see phrase::firstMatch
  // Built when phrases are collected; dropped when the run ends.
  std::shared_ptr<const RunIndex> runIndex;

  uint32_t tokenCount = 0;
  uint32_t typeCount = 0;
  uint32_t fileCount = 0;
  uint32_t charCount = 0;         // bytes stored as token text
  double averageFrequency = 0.0;  // tokenCount / typeCount; 0.0 without types
  uint32_t sentenceCount = 0;     // sentence-delimiter tokens of the corpus
  uint32_t unmatchedTokens = 0;   // free word tokens after a claim sweep

  uint32_t phraseCount() const { return static_cast<uint32_t>(PhraseTable.size()); }
  // Index of t within tokens.
  uint32_t indexOf(const token* t) const { return static_cast<uint32_t>(t - tokens.data()); }
};

extern Corpus corpus;

// The text that stands for a type without one.
inline const char* typeText(const type* t) { return t && t->text ? t->text.get() : "(NULL)"; }

// A phrase is listed when it claimed at least two occurrences in the last pass:
// only listed phrases enter the figures, the fit and the phrase list page.
inline bool isListed(const phrase& p) { return p.count >= 2; }

// Whether the n tokens from a have the word types of the n tokens from b.
inline bool sameTypes(const token* a, const token* b, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (a[i].wordType != b[i].wordType) return false;
  return true;
}

// Whether the first byte of the token's type text has the class SentenceDelimiter
// in the input filter table.
bool isSentenceDelimiter(const token* t);

}  // namespace iterlex
