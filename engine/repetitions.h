// One analysis run: the entry point that the desktop program and the command
// line call, and the reset of everything the engine keeps between runs.
#pragma once

#include <string>
#include <vector>

#include "engine/inputguard.h"
#include "engine/outputset.h"
#include "engine/reader.h"
#include "engine/runcontrol.h"
#include "engine/runfigures.h"
#include "engine/status.h"

namespace iterlex {

struct RunOutcome {
  // Not ok: a file the run would write is one of its inputs, the inputs could
  // not be read, "words.txt" could not be written, or the run was cancelled;
  // then nothing of the previous run was changed and no file was written.
  Status status;
  // Not ok: the analysis ran and its figures are here, but the marked-text
  // pages (or, in the Morphs task, "words.txt" with them) could not be put in
  // place; then none of them was (see pagesFolder).
  Status pages;
  double repetitiveness = 1.0;
  RunFigures figures;  // the figures of the run, when status is ok
  // The full names of the pages the run put in place, most recent first; empty
  // when the caller's output set holds them.
  std::vector<std::string> pageNames;
  // When pages is not ok: the full name of the folder the failed page was for.
  std::string pagesFolder;
};

// The name of the intermediate file of the Morphs task, in the working directory.
inline constexpr const char* morphsFileName = "words.txt";

// Which files a run writes, and where.
struct RunFiles {
  bool pages = true;     // the marked-text pages
  bool wordList = true;  // in the Morphs task, "words.txt"
  // Empty: every page beside its input and "words.txt" in the working
  // directory. Otherwise all of them in this folder: the page of an input under
  // the last component of the input's name with ".html" appended, and
  // "words.txt", so that no name of an input can put a file elsewhere.
  std::string folder;
};

// Every file a run of runAnalysis with these arguments may write, with what it
// is: a page for each input, or in the Morphs task "words.txt" and its page.
// A caller that writes more files after the run adds them to this list before
// it checks the list against the inputs (checkInputsSpared).
std::vector<PlannedOutput> runOutputs(const std::vector<std::string>& fileNames, bool morphs, bool writePages);
std::vector<PlannedOutput> runOutputs(const std::vector<std::string>& names, bool morphs, const RunFiles& files);

// Reads the files as one corpus and analyses it with the current settings.
// perFile is null or has room for one value per name; entry i receives the
// similarity of file i. With morphs set, the word types of the files become
// the Morphs word list, one per line as a sentence of characters, which is
// analysed instead under the name "words.txt" and written to "words.txt" with
// the pages (into pages, when given); the run reads it from memory, never from
// the file, which another run may be writing too.
//
// Before anything is read or written, the files of runOutputs are checked
// against the inputs: when one of them is an input the run fails with
// WouldOverwriteInput.
//
// The run ends by writing the marked-text pages beside the inputs, unless
// writePages is false, each whole or not at all: all of them replace their
// previous files together, or none does. With pages given, they join that
// set instead and take their place when the caller commits it (after adding
// files of its own); on any failure or a cancel the run abandons the set.
//
// When a file would overwrite an input, when an input cannot be read (see
// readCorpus), when "words.txt" cannot be written (CannotWrite) or when the
// run is cancelled (Cancelled), even while pages are written, the previous
// run's corpus and figures stay as they were.
RunOutcome runAnalysis(const std::vector<std::string>& fileNames, double* perFile, bool morphs,
                       bool writePages = true, const RunControl* control = nullptr, OutputSet* pages = nullptr);

// As above, for inputs that may be given in memory (see Input): they are read
// as files holding those bytes would be, and the page of one is written, from
// its bytes, under its name with ".html" appended.
RunOutcome runAnalysis(const std::vector<Input>& inputs, double* perFile, bool morphs, bool writePages = true,
                       const RunControl* control = nullptr, OutputSet* pages = nullptr);

// As above, writing the files that files names, where it says.
RunOutcome runAnalysis(const std::vector<Input>& inputs, double* perFile, bool morphs, const RunFiles& files,
                       const RunControl* control = nullptr, OutputSet* pages = nullptr);

// Puts the engine back into its start-up state: default settings and input
// filter, UTF-8 decoding on, no corpus, no figures, no chart.
void resetEngineState();

}  // namespace iterlex
