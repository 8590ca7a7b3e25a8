// One analysis run: the entry point that the desktop program and the command
// line call, and the reset of everything the engine keeps between runs.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "engine/runfigures.h"
#include "engine/status.h"

namespace iterlex {

// The stages of a run, in the order a run goes through them.
enum class RunStage { Reading, FindingPhrases, Counting, Selecting, Figures, Pages };

// How a stage is named to the user: "Reading the files", ...
const char* runStageText(RunStage stage);

// What the caller of a run may watch and stop. Both are used on the thread
// that runs the analysis; the caller may set the cancel flag from any thread.
struct RunControl {
  // Called at the start of every stage and then from time to time with the
  // share of the stage that is done, 0.0 to 1.0. May be empty.
  std::function<void(RunStage stage, double fraction)> progress;
  // When it becomes true the run stops soon after and returns Cancelled. May be null.
  const std::atomic<bool>* cancel = nullptr;
};

struct RunOutcome {
  // Not ok: the inputs could not be read, "words.txt" could not be written, or
  // the run was cancelled; then nothing of the previous run was changed.
  Status status;
  // Not ok: the analysis ran, but a marked-text page could not be written.
  Status pages;
  double repetitiveness = 1.0;
  RunFigures figures;  // the figures of the run, when status is ok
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
// When an input cannot be read (see readCorpus), when "words.txt" cannot be
// written (CannotWrite) or when the run is cancelled (Cancelled), the previous
// run's corpus and figures stay as they were.
RunOutcome runAnalysis(const std::vector<std::string>& fileNames, double* perFile, bool morphs,
                       bool writePages = true, const RunControl* control = nullptr);

// Puts the engine back into its start-up state: default settings and input
// filter, UTF-8 decoding on, no corpus, no figures, no chart.
void resetEngineState();

}  // namespace iterlex
