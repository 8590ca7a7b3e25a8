// What the caller of a run may watch and stop: its stages, its progress and
// its cancel flag.
#pragma once

#include <atomic>
#include <functional>

namespace iterlex {

// The stages of a run, in the order a run goes through them; then, after a
// Version comparison, the comparison of every pair of its files (see pairs.h).
enum class RunStage { Reading, FindingPhrases, Counting, Selecting, Figures, Pages, Pairs };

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

}  // namespace iterlex
