// The corpus reader: turns a list of inputs into one token sequence.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/status.h"

namespace iterlex {

// One input of a run: a file, read by its name, or bytes given in memory
// under a name of their own. Both go through the same reader.
struct Input {
  std::string name;
  std::shared_ptr<const std::string> text;  // null: read the file name

  static Input file(std::string name) { return Input{std::move(name), nullptr}; }
  static Input inMemory(std::string name, std::string bytes) {
    return Input{std::move(name), std::make_shared<const std::string>(std::move(bytes))};
  }
};

// Reads every file once into memory, for runs that share it (the pairs): the
// inputs come back as inputs in memory under the files' names. Fails as the
// reader does: CannotOpen ("Cannot open NAME for reading") for a file that is
// not a regular file or cannot be opened, CannotRead for a read that fails
// half way, TooLarge for a file of 2 GiB or more.
Status loadInputs(const std::vector<std::string>& fileNames, std::vector<Input>& inputs);

// Reads the inputs, in order, as one sequence of tokens through the input
// filter table, then builds the word types. Every input is scanned twice:
// once to count tokens and text bytes, once to store them into arrays of
// exactly that size. A large file is read from disk for each scan; a small one
// once, its bytes kept in memory in between. Each file's record keeps its
// stamp (see FileStamp); an input in memory keeps its bytes.
//
// On success the previous corpus (files, tokens, text buffer, types, positions,
// phrases) is replaced, and the corpus has no phrase table until phrases are
// collected again.
//
// Fails, leaving the previous corpus untouched, when a file is not a regular
// file or cannot be opened (CannotOpen, message "Cannot open NAME for
// reading"), when reading it fails half way (CannotRead, "Cannot read NAME:
// reason"), when an input holds 2 GiB or more or the corpus more tokens or text
// bytes than the 32-bit counts hold (TooLarge), or when a file changes between
// the two readings (InputChanged).
//
// A full reading keeps the token texts (textBuffer, textStarts), lists every
// type's positions and frees every claim; a reading for the analysis does
// none of that: the token texts go as soon as the types have theirs, and the
// analysis lists the positions and makes the claim states when it needs them.
enum class Reading { Full, ForAnalysis };
Status readCorpus(const std::vector<Input>& inputs, Reading reading = Reading::Full);
Status readCorpus(const std::vector<std::string>& fileNames);

}  // namespace iterlex
