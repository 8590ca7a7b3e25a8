// One analysis run: the entry point that the desktop program and the command
// line call.
#pragma once

#include <string>
#include <vector>

#include "status.h"

namespace iterlex {

struct RunOutcome {
  Status status;               // not ok: the inputs could not be read, nothing was analysed
  Status pages;                // not ok: the analysis ran, but a marked-text page could not be written
  double repetitiveness = 1.0;
};

// The name of the intermediate file of the Morphs task, in the working directory.
inline constexpr const char* morphsFileName = "words.txt";

// Reads the files as one corpus and analyses it with the current settings.
// perFile is null or has room for one value per name; entry i receives the
// similarity of file i. With morphs set, the word types of the files are
// written to "words.txt", one per line as a sentence of characters, and that
// file is analysed instead.
//
// The run ends by writing the marked-text pages beside the inputs, unless
// writePages is false.
//
// When an input cannot be read (see readCorpus) the previous run's corpus and
// figures stay as they were. When "words.txt" cannot be written the run stops
// with CannotWrite.
RunOutcome runAnalysis(const std::vector<std::string>& fileNames, double* perFile, bool morphs,
                       bool writePages = true);

}  // namespace iterlex
