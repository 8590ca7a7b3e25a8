// The run's progress display and cancel flag as the stages see them.
//
// runAnalysis installs its caller's RunControl for the length of the run; the
// stages call checkpoint() from time to time in every loop that can run long
// (every few thousand steps, so that a cancel takes effect within a few
// milliseconds). Outside a run, checkpoint() does nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/runcontrol.h"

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

// The steps of a stage: within the lifetime of a span, the fractions that
// checkpoint() is given count as the share from .. to of the enclosing span
// (at first, of the whole stage).
class ProgressSpan {
 public:
  ProgressSpan(double from, double to);
  ~ProgressSpan();
  ProgressSpan(const ProgressSpan&) = delete;
  ProgressSpan& operator=(const ProgressSpan&) = delete;

 private:
  double outerFrom, outerWidth;
};

// Reports the share of the current step that is done (0.0 to 1.0; reported
// only when the stage has grown by a percent or more) and throws RunCancelled
// when the run has been cancelled.
void checkpoint(double fraction);

// Reports as checkpoint() does, without looking at the cancel flag: for code
// that stops by other means.
void reportProgress(double fraction);

// Throws RunCancelled when the run has been cancelled; reports nothing.
void checkCancel();

// Fills first .. last with value a million elements at a time, with
// checkCancel() between: filling the arrays of a long text takes their memory
// afresh, which can take a good part of a second.
template <class T>
void fillChecked(T* first, T* last, const T& value) {
  constexpr std::ptrdiff_t piece = std::ptrdiff_t{1} << 20;
  while (last - first > piece) {
    std::fill(first, first + piece, value);
    first += piece;
    checkCancel();
  }
  std::fill(first, last, value);
}

// Sorts first .. last by less as std::sort does, with checkCancel() every
// 65,536 comparisons: sorting the forms or the phrases of a long text takes a
// good part of a second.
template <class It, class Less>
void sortChecked(It first, It last, Less less) {
  uint32_t compared = 0;
  std::sort(first, last, [&](const auto& a, const auto& b) {
    if (++compared == 1u << 16) {
      compared = 0;
      checkCancel();
    }
    return less(a, b);
  });
}

// Takes the memory of bytes bytes from at now (see prefault), a few megabytes
// at a time with checkCancel() between: for an array about to be written in no
// order, whose pages would otherwise be faulted in at random, with no look at
// the cancel flag between.
void prefaultChecked(void* at, std::size_t bytes);

// Counts steps of work (each a small constant amount: a token, a length, a
// term of a sum) and calls checkCancel() once every workBudget steps, so that
// a loop that may run long looks at the cancel flag on a budget of work
// rather than once per pass over something whose size the input decides.
inline constexpr uint64_t workBudget = uint64_t{1} << 16;
void spendWork(uint64_t steps);

// For tests: the steps spent in the current run, and a cancel that takes
// effect, as if the caller had set the flag, once the run has spent that many
// steps (0: never). Reset by every run.
uint64_t workSpent();
void cancelAfterWork(uint64_t steps);

}  // namespace iterlex
