// How the user at a terminal follows a run and stops it: a progress line on
// standard error, and Ctrl-C as the run's cancel flag.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "engine/repetitions.h"

namespace iterlex::cli {

// From now on the first Ctrl-C (SIGINT) sets the flag that interruptFlag
// returns and puts back the default action, so that a second Ctrl-C ends the
// program at once.
void catchInterrupt();

// True once Ctrl-C was pressed; the run's cancel flag.
const std::atomic<bool>& interruptFlag();

// One line on standard error naming the stage of the run and the share of it
// done, rewritten in place; shown only when standard error is a terminal.
class ProgressLine {
 public:
  ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine() { clear(); }

  void show(RunStage stage, double fraction);
  // Removes the line, leaving the cursor at the start of an empty line.
  void clear();

 private:
  bool onTerminal;
  std::string shown;  // the text on the line now
};

}  // namespace iterlex::cli
