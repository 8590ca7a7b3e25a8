// The corpus of the latest run: the records that every stage of the analysis
// shares and the one global instance that holds them.
//
// A run replaces the whole corpus; what it leaves (tokens, types, the phrases
// that claimed text, claims) stays valid until the next run begins to read,
// because the views and reports are produced from it afterwards. Only the
// thread that runs the analysis touches it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/largevector.h"
#include "engine/tokenoffsets.h"

namespace iterlex {

// Values of the claim state of a token (Corpus::claims).
enum ClaimState : uint8_t {
  ClaimFree = 1,         // only the exact value 1 counts as free
  ClaimFirst = 2,        // first token of a claimed occurrence
  ClaimTentative = 4,    // first token of a tentative claim (version comparison)
  ClaimInner = 8,        // inner token of a claimed or tentative occurrence
  ClaimLastBit = 0x10,   // or-ed onto the last token of an occurrence
};

// One token position of the corpus. Its claim state is kept beside it in
// Corpus::claims and where it lies in its file in Corpus::offsets, so that
// the record the analysis walks is its type alone.
struct token {
  uint32_t wordType = 0;  // index of the token's type in Corpus::types, once the types are built
};
static_assert(sizeof(token) == 4);

// What a file was when it was read: a page written later from it first checks
// that the file is still the same one, with as many bytes and the same time
// of its last change.
struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedNs = 0;  // time of the last change to its content, in nanoseconds
  bool operator==(const FileStamp&) const = default;
};

// One input file, in the order of the run's file list; the array ends with a
// closing record whose firstToken is tokensEnd and whose name is empty.
struct filedata {
  std::string name;
  int32_t unmatched = 0;   // free word tokens after a claim sweep
  int32_t sentences = 0;   // sentence-delimiter tokens of the file
  token* firstToken = nullptr;
  // The bytes of an input given in memory; null for a file, which is read
  // again by its name and must still match its stamp.
  std::shared_ptr<const std::string> text;
  FileStamp stamp;
};

// One distinct word form under full case folding (or under byte equality when
// the analysis is case sensitive).
struct type {
  static constexpr uint32_t noText = 0xFFFFFFFF;
  uint32_t text = noText;    // offset of the NUL-terminated text in Corpus::typeTexts
  uint32_t positions = 0;    // the first of this type's frequency entries in Corpus::positions
  uint32_t frequency = 0;    // tokens of this type in the corpus
  // Its entries in Corpus::positions are those of the tokens that begin with
  // a capital, in corpus order, then the others, in corpus order; this many
  // are of the first kind.
  uint32_t capitalized : 31 = 0;
  uint32_t allLetters : 1 = 1;  // every character of text is a letter
};
static_assert(sizeof(type) == 16);

// A repeated phrase that claimed text in the last pass.
struct phrase {
  const token* tokens = nullptr;  // first token of an occurrence; the phrase's words are its types
  int32_t anchor = 0;             // index within the phrase of its rarest token (the leftmost of them)
  int32_t length = 0;             // number of tokens
  uint32_t frequency = 0;         // occurrences that pass the occurrence test, overlapping ones included
  uint32_t count = 0;             // occurrences claimed in the last pass
  double weight = 1.0;            // weight in the last pass
  int32_t textAfter = 0;               // set for listed phrases after the last pass
  double repetitivenessSoFar = 0.0;    // set for listed phrases after the last pass
};

// Everything a run reads and builds. Arrays are allocated once at their exact size.
struct Corpus {
  std::vector<filedata> files;    // fileCount + 1 records
  LargeVector<token> tokens;      // tokenCount + 1 records; the last is a bound, not a token
  LargeVector<uint8_t> claims;    // the claim state of every token (ClaimState), by token index
  TokenOffsets offsets;           // where every token lies in its file, by token index
  token* tokensEnd = nullptr;     // the closing record
  token* lastToken = nullptr;     // the last real token; null without tokens
  // Every token's text followed by a NUL, in token order. Kept by the reader;
  // a run drops it once the types are built, since nothing after reads it.
  LargeVector<char> textBuffer;
  // Where each token's text begins in textBuffer, one entry per token; filled
  // by the reader only while byte 0 is stored as token text (its class is
  // PartOfToken, AtomicToken or SentenceDelimiter), since a stored 0 byte then
  // ends a text before its terminator. Empty otherwise: the texts then follow
  // each other, each after the previous one's NUL. Dropped with textBuffer.
  LargeVector<uint32_t> textStarts;
  std::vector<char> typeTexts;    // the texts of the types, each followed by a NUL
  std::vector<type> types;        // typeCount records, in sorted order of their texts
  LargeVector<uint32_t> positions;  // token indices grouped by type, groups in type order
  std::vector<uint64_t> capitals;   // a bit per token: it begins with a capital (see type::capitalized)

  // The phrases that claimed text in the last pass, in the order of that pass
  // (heaviest first). The other phrases of the run claimed nothing and are
  // only counted. hasPhraseTable is false only before the first run has
  // collected phrases.
  std::vector<phrase> phrases;
  uint64_t phraseCount = 0;       // every distinct repeated phrase the run found
  bool hasPhraseTable = false;

  uint32_t tokenCount = 0;
  uint32_t typeCount = 0;
  uint32_t fileCount = 0;
  uint32_t charCount = 0;         // bytes stored as token text
  double averageFrequency = 0.0;  // tokenCount / typeCount; 0.0 without types
  uint32_t sentenceCount = 0;     // sentence-delimiter tokens of the corpus
  uint32_t unmatchedTokens = 0;   // free word tokens after a claim sweep

  // Index of t within tokens.
  uint32_t indexOf(const token* t) const { return static_cast<uint32_t>(t - tokens.data()); }
  uint8_t claimOf(const token& t) const { return claims[indexOf(&t)]; }
  const type& typeOf(const token& t) const { return types[t.wordType]; }
  // The tokens of a type, in the order of its positions.
  const uint32_t* positionsOf(const type& t) const { return positions.data() + t.positions; }
};

extern Corpus corpus;

// The text of a type; "(NULL)" stands for a type without one.
const char* typeText(const type& t);
inline const char* typeText(const token& t) { return typeText(corpus.typeOf(t)); }

// A phrase is listed when it claimed at least two occurrences in the last pass:
// only listed phrases enter the figures, the fit and the phrase list page.
inline bool isListed(const phrase& p) { return p.count >= 2; }

// Whether the first byte of the token's type text has the class SentenceDelimiter
// in the input filter table.
bool isSentenceDelimiter(const token& t);

}  // namespace iterlex
