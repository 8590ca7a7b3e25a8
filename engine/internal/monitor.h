// The run's progress display and cancel flag as the stages see them.
//
// runAnalysis installs its caller's RunControl for the length of the run; the
// stages call checkpoint() from time to time in every loop that can run long
// (every few thousand steps, so that a cancel takes effect within a few
// milliseconds). Outside a run, checkpoint() does nothing.
#pragma once

#include "engine/repetitions.h"

namespace iterlex {

// Thrown by checkpoint() when the caller has cancelled the run; runAnalysis
// catches it, puts the previous run's state back and returns Cancelled. Only
// stage code between runAnalysis and checkpoint() sees it, and all of it
// holds its memory in owning containers.
struct RunCancelled {};

// Installs control as the run's control for the lifetime of the object.
class MonitoredRun {
 public:
  explicit MonitoredRun(const RunControl* control);
  ~MonitoredRun();
  MonitoredRun(const MonitoredRun&) = delete;
  MonitoredRun& operator=(const MonitoredRun&) = delete;
};

// Enters a stage: reports it with fraction 0, then throws RunCancelled when
// the run has been cancelled.
void enterStage(RunStage stage);

// Reports the share of the current stage that is done (0.0 to 1.0; reported
// only when it has grown by a percent or more) and throws RunCancelled when
// the run has been cancelled.
void checkpoint(double fraction);

// Throws RunCancelled when the run has been cancelled; reports nothing.
void checkCancel();

}  // namespace iterlex
