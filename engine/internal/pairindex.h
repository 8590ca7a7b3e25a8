// What every pair of a set of files can share: the files read and typed once
// as one corpus, and one index of the runs of word types that recur in two
// or more of them. See doc/pairs.md.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/largevector.h"
#include "engine/reader.h"
#include "engine/status.h"

namespace iterlex {

class PairIndex {
 public:
  // Whether the settings in force allow pairs to be compared from the index:
  // every file must be read as it would be read after any other (the end of
  // a file, read as byte 0, must close its last token), and the fuzzy level
  // must not be "Sentence", whose phrases are whole sentences found otherwise.
  static bool suitsSettings();

  // Reads the inputs as one corpus with the settings and the input filter in
  // force and indexes them. Replaces the engine's corpus (the caller keeps
  // its own aside) and leaves it empty. Fails as readCorpus does, or with
  // Cancelled when the cancel flag was set.
  Status build(const std::vector<Input>& inputs, const std::atomic<bool>* cancel);

  // What is known of every token, by its index among all tokens.
  enum TokenFlag : uint8_t {
    Letters = 1,          // its type is a word of letters only
    Delimiter = 2,        // its type is a sentence delimiter
    RangeStart = 4,       // first token of its sentence in its file
    RangeEnd = 8,         // last token of its sentence in its file
    Searched = 16,        // its sentence is searched for phrases even when it is its only token
    Capital = 32,         // begins with a capital, as a run of its file first ranks it
    CapitalBytewise = 64, // begins with a capital, read byte by byte (after invalid UTF-8)
  };

  struct File {
    uint32_t first = 0;   // index of its first token among all tokens
    uint32_t tokens = 0;
    uint32_t sentences = 0;  // its sentence delimiters
    // Tokens before its first sentence delimiter and after its last (all of
    // them when it has none): the sentences that run on into the next file
    // and from the previous one when the fuzzy test reads a pair as one text.
    uint32_t headSentence = 0, tailSentence = 0;
    bool startsWithDelimiter = false;
    // Its last sentence is one token at its end: it is searched only when the
    // file after it begins with a sentence delimiter.
    bool loneTail = false;
    // One of its tokens begins with invalid UTF-8: a file read after it ranks
    // its tokens' capitals byte by byte.
    bool decoderOff = false;
    // It holds a word form whose type's text, chosen among the forms of the
    // files a run reads, can differ in being a word of letters or a sentence
    // delimiter: its pairs are not compared from the index.
    bool unsure = false;
    std::vector<std::pair<uint32_t, uint32_t>> typeCounts;  // (type, tokens), by type
    std::vector<uint32_t> byRank;  // its tokens, as indices within the file, in the order of their runs
    std::vector<uint32_t> shares;  // its shares of groups found in two files or more
  };

  // The runs of word types that begin at the same tokens: a group of phrases
  // of shortest to longest tokens, occurring in the files of its shares.
  struct Group {
    uint32_t shortest = 0, longest = 0;
    uint32_t firstShare = 0, shareCount = 0;  // in shares
  };
  // A file's occurrences of a group: byRank[from .. to) of the file.
  struct Share {
    uint32_t file = 0, from = 0, to = 0, group = 0;
  };

  const std::vector<File>& files() const { return files_; }
  const std::vector<Group>& groups() const { return groups_; }
  const std::vector<Share>& shares() const { return shares_; }
  uint32_t typeOf(uint32_t token) const { return types_[token]; }
  uint8_t flagsOf(uint32_t token) const { return flags_[token]; }
  // Tokens of the token's sentence in its file (0 for a sentence delimiter);
  // kept only when the fuzzy level asks for it.
  uint32_t sentenceOf(uint32_t token) const { return sentenceLengths_[token]; }
  uint32_t typeCount() const { return typeCount_; }
  bool built() const { return built_; }

 private:
  void readTokens();
  void readFiles();
  void indexRuns();
  void collectGroups(const LargeVector<uint32_t>& sa, const std::vector<uint32_t>& shared);

  bool built_ = false;
  uint32_t typeCount_ = 0;
  std::vector<File> files_;
  std::vector<uint32_t> types_;
  std::vector<uint8_t> flags_;
  std::vector<uint32_t> sentenceLengths_;
  std::vector<uint32_t> fileOfToken_;
  std::vector<uint8_t> unsureTypes_;  // by type: its forms disagree (see File::unsure)
  std::vector<uint32_t> room_;        // by token: tokens from it to the end of its sentence, while indexing
  std::vector<Group> groups_;
  std::vector<Share> shares_;
};

}  // namespace iterlex
