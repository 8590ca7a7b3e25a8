// How the user at a terminal follows a run and stops it: a progress line on
// standard error, and Ctrl-C as the run's cancel flag.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "engine/repetitions.h"

namespace iterlex::cli {

// From now on the first Ctrl-C (SIGINT), SIGTERM or SIGHUP sets the flag that
// interruptFlag returns and puts back the default action of that signal, so
// that a second one ends the program at once.
void catchInterrupt();

// True once one of those signals came; the run's cancel flag.
const std::atomic<bool>& interruptFlag();

// The exit status of a program stopped by that signal: 128 plus its number
// (130 for Ctrl-C, 143 for SIGTERM, 129 for SIGHUP).
int interruptedStatus();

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
