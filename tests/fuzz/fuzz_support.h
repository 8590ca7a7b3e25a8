// What the libFuzzer harnesses share: a scratch folder for the files of each
// input, the engine's start-up state, and decoding random settings, byte
// classes and small input files from the fuzzer's bytes.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/repetitions.h"

namespace iterlex::fuzz {

// Stops the process with a message naming the broken property; the fuzzer
// keeps the input that broke it as a crash.
void check(bool condition, const char* property);

// Runs one input: puts the engine back into its start-up state (settings,
// input filter, decoder state, figures, corpus), empties this process's
// scratch folder and makes it the working directory until the object ends. A
// run then writes its pages beside its inputs and "words.txt" there, and
// nowhere else.
class InputScope {
 public:
  InputScope();
  ~InputScope();
  InputScope(const InputScope&) = delete;
  InputScope& operator=(const InputScope&) = delete;

 private:
  std::filesystem::path startFolder;
};

// Changes up to 16 entries of the input filter table, or with the first
// decoded flag set, gives every one of the 256 entries a random class; then,
// with the next flag set, gives byte 0 (the end of every file) a random class.
void randomByteClasses(FuzzedDataProvider& data);

// Sets every option of a run at random: the task, case sensitivity, fuzzy
// level, fewest and most words, passes, weight function and byte classes.
// Returns whether the task is Morphs.
bool randomSettings(FuzzedDataProvider& data);

// Cuts one to maxFiles texts, together at most maxBytes long, from the rest of
// the data and writes them into the working directory as "a.txt", "b.txt",
// ... Returns their names in order; texts (when given) receives their bytes.
std::vector<std::string> writeInputs(FuzzedDataProvider& data, size_t maxFiles, size_t maxBytes,
                                     std::vector<std::string>* texts = nullptr);

// A run on a tiny corpus: the inputs are small enough that no input makes the
// analysis slow, however repetitive.
inline constexpr size_t maxRunBytes = 256;

struct RandomRun {
  std::vector<std::string> names;
  std::vector<std::string> texts;  // the bytes of each input as written
  std::vector<double> similarities;
  bool morphs = false;
  RunOutcome outcome;
};

// Sets random settings and writes one to three files cut from the data (at
// most maxRunBytes in all).
RandomRun prepareRandomRun(FuzzedDataProvider& data);
// Runs the analysis on the prepared files, writing the marked-text pages when
// asked. Stops the process when the inputs cannot be read.
void runPrepared(RandomRun& run, bool writePages);
// Both of the above.
RandomRun runRandomAnalysis(FuzzedDataProvider& data, bool writePages);

}  // namespace iterlex::fuzz
