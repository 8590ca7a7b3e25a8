/*
 * Turns the bytes of the input files into tokens and groups the tokens into word types. Reader
 * splits the bytes by class and appends the token texts to one buffer shared by all files;
 * readCorpus then sorts token indices by text and cuts the sorted list into types. The utf8 flag
 * is handed by reference through these functions, so the order in which texts are decoded belongs
 * to the behaviour and must be kept.
 */
#include "tests/reference_corpus.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "tests/reference_text.h"

namespace iterlex::reference {

// Later loops override earlier ones, so their order matters: 0x5C is first PartOfToken and ends as
// Ignored, while 0x09 and 0x0A go from Ignored to TokenDelimiter and 0x0D stays Ignored.
ByteClasses defaultByteClasses() {
  ByteClasses c;
  c.fill(AtomicToken);
  for (int b = 0; b < 256; ++b)
    if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b >= 0x80) c[b] = PartOfToken;
  for (int b : {0x26, 0x27, 0x2A, 0x2B, 0x2D, 0x2F, 0x3C, 0x3E, 0x5F, 0x5C}) c[b] = PartOfToken;
  for (int b : {0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x5C}) c[b] = Ignored;
  for (int b : {0x00, 0x09, 0x0A, 0x20}) c[b] = TokenDelimiter;
  for (int b : {0x2E, 0x21, 0x3F, 0x3B}) c[b] = SentenceDelimiter;
  return c;
}

namespace {

// The reader's byte-driven state machine, run once over every file in order.
class Reader {
 public:
  explicit Reader(const ByteClasses& classes) : classes(classes) {}

  void readFile(const std::string& bytes) {
    corpusFileFirst.push_back(static_cast<uint32_t>(tokens.size()));
    // Only this flag is reset between files; state and buffer carry on. If the classes let a token
    // stay open past the final 0 byte, no token is recorded for it, but its bytes remain in
    // buffer.
    tokenOpen = false;
    int32_t pos = 0;
    for (char b : bytes) handle(static_cast<unsigned char>(b), pos++);
    handle(0, pos);  // the end of the file reads as one more byte 0
  }

  std::vector<Token> tokens;
  std::vector<uint32_t> corpusFileFirst;
  std::string buffer;                     // every ended token's bytes and a NUL, and any bytes after
  // Holds one entry more than tokens, the last being where the next text will begin.
  std::vector<size_t> textStarts = {0};   // where each token's text begins in buffer

 private:
  enum class State { Start, InToken, AfterDelimiter, AfterIgnored, AfterAtomic, AfterSentenceDelimiter };

  void begin(int32_t s) { open.start = s; }
  void store(unsigned char b) { buffer += static_cast<char>(b); }
  void end(int32_t e) {
    open.end = e;
    buffer += '\0';
    tokens.push_back(open);
    textStarts.push_back(buffer.size());
  }
  void endIfOpen(int32_t pos) {
    if (tokenOpen) end(pos);
    tokenOpen = false;
  }

  void handle(unsigned char b, int32_t pos) {
    switch (classes[b]) {
      case PartOfToken:
        // InToken is the only state tested; all the others merely make the next token byte set a
        // new start.
        if (state != State::InToken) {
          state = State::InToken;
          begin(pos);
          tokenOpen = true;
        }
        store(b);
        break;
      // The open token is not ended, yet the next token byte sets its start again. With the
      // default classes the bytes a, b, 0x0D, c, d give one token with the text abcd, start 3 and
      // end 5.
      case Ignored:
        state = State::AfterIgnored;
        break;
      case AtomicToken:
      case SentenceDelimiter:
        // The open token must be ended before begin overwrites the shared start. With the default
        // classes "a." gives a token from 0 to 1 and another from 1 to 2.
        endIfOpen(pos);
        begin(pos);
        store(b);
        end(pos + 1);
        state = classes[b] == AtomicToken ? State::AfterAtomic : State::AfterSentenceDelimiter;
        break;
      case WhiteSpace:
      case TokenDelimiter:
        endIfOpen(pos);
        state = State::AfterDelimiter;
        break;
    }
  }

  const ByteClasses& classes;
  State state = State::Start;
  bool tokenOpen = false;
  Token open;  // the token being read
};

// Orders by the first differing element; a sequence that is a prefix of the other comes first.
int compareSequences(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
  for (size_t i = 0;; ++i) {
    if (i == a.size()) return i == b.size() ? 0 : -1;
    if (i == b.size()) return 1;
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
}

// memcmp compares unsigned bytes, so those from 0x80 up sort after ASCII whatever the sign of
// char.
int compareBytes(const std::string& a, const std::string& b) {
  const int r = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (r != 0) return r;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Stops decoding at the first code point that is not a letter, so the rest of the text cannot
// affect utf8. An empty text counts as all letters.
bool lettersOnly(const std::string& text, bool& utf8) {
  const char* cursor = text.c_str();
  for (int32_t c; (c = nextCodePoint(cursor, utf8)) != 0;)
    if (!isLetter(c)) return false;
  return true;
}

}  // namespace

Corpus readCorpus(const std::vector<std::string>& files, const ByteClasses& classes, bool caseSensitive, bool& utf8) {
  Reader reader(classes);
  for (const std::string& file : files) reader.readFile(file);

  Corpus corpus;
  corpus.tokens = reader.tokens;
  corpus.fileFirst = reader.corpusFileFirst;
  const auto n = static_cast<uint32_t>(corpus.tokens.size());
  // A closing entry, so the tokens of file f run from fileFirst[f] up to, but not including,
  // fileFirst[f + 1].
  corpus.fileFirst.push_back(n);
  corpus.charCount = static_cast<uint32_t>(reader.buffer.size() - n);  // all but the terminators

  // A token's text runs from its start to the first NUL: a stored 0 byte cuts it short.
  std::vector<std::string> texts;
  for (uint32_t i = 0; i < n; ++i) texts.emplace_back(reader.buffer.c_str() + reader.textStarts[i]);

  // Each token's case rank, in corpus order: 0 when it begins with a capital.
  std::vector<int> caseRank;
  std::vector<std::vector<int32_t>> folded;
  for (uint32_t i = 0; i < n; ++i) {
    caseRank.push_back(isUpperCase(firstCodePoint(texts[i].c_str(), utf8)) ? 0 : 1);
    folded.push_back(foldedCodePoints(texts[i].c_str()));
  }

  // Sorted by folded text, (case sensitive) bytes, case rank and corpus order.
  auto sameGroup = [&](uint32_t a, uint32_t b) {
    return folded[a] == folded[b] && (!caseSensitive || texts[a] == texts[b]);
  };
  std::vector<uint32_t> sorted(n);
  std::iota(sorted.begin(), sorted.end(), 0);
  // The final comparison by index leaves no ties, so the result is fixed although std::sort is not
  // stable.
  std::sort(sorted.begin(), sorted.end(), [&](uint32_t a, uint32_t b) {
    if (const int r = compareSequences(folded[a], folded[b])) return r < 0;
    if (caseSensitive)
      if (const int r = compareBytes(texts[a], texts[b])) return r < 0;
    if (caseRank[a] != caseRank[b]) return caseRank[a] < caseRank[b];
    return a < b;
  });

  for (size_t i = 0; i < sorted.size(); ++i) {
    if (i == 0 || !sameGroup(sorted[i - 1], sorted[i])) corpus.types.emplace_back();
    WordType& t = corpus.types.back();
    t.positions.push_back(sorted[i]);
    // Each token overwrites the text, so the last in sorted order names the type. Without case
    // sensitivity, the tokens the, The, the at 0, 1, 2 give the positions 1, 0, 2 and the text
    // "the".
    t.text = texts[sorted[i]];
    corpus.tokens[sorted[i]].type = static_cast<uint32_t>(corpus.types.size() - 1);
  }
  for (WordType& t : corpus.types) t.allLetters = lettersOnly(t.text, utf8);
  // An empty corpus has no types to divide by and keeps the field's initial value.
  if (!corpus.types.empty())
    corpus.averageFrequency = static_cast<double>(n) / static_cast<double>(corpus.types.size());
  return corpus;
}

// Decodes the texts only for the effect on utf8 and stops as soon as the flag is false.
void checkTypeTexts(const Corpus& corpus, bool& utf8) {
  for (const WordType& t : corpus.types) {
    if (!utf8) return;
    const char* cursor = t.text.c_str();
    while (nextCodePoint(cursor, utf8) != 0) {
    }
  }
}

// Writes one line per type, in type order, with a space after each code point: "ab" becomes "^ a b
// $ ." and an empty text "^ $ .".
std::string morphsWordList(const Corpus& corpus, bool& utf8) {
  std::string out;
  for (const WordType& t : corpus.types) {
    out += "^ ";
    const char* cursor = t.text.c_str();
    for (int32_t c; (c = nextCodePoint(cursor, utf8)) != 0;) out += encodeUtf8(c) + " ";
    out += "$ .\n";
  }
  return out;
}

}  // namespace iterlex::reference
