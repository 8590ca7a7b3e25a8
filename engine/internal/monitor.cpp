/*
 * Holds the progress and cancel state of the run in one thread-local record. MonitoredRun fills
 * and clears it, enterStage restarts it for a stage, and nested ProgressSpans narrow the share
 * that reported fractions map to. The checking functions throw RunCancelled, while reportProgress
 * only reports.
 */
#include "engine/internal/monitor.h"

#include "engine/largevector.h"

namespace iterlex {

namespace {

struct Monitor {
  const RunControl* control = nullptr;
  RunStage stage = RunStage::Reading;
  double reported = 0.0;
  // The part of the stage that the current step covers.
  double spanFrom = 0.0, spanWidth = 1.0;
  uint64_t spent = 0, sinceCheck = 0;
  uint64_t cancelAt = 0;  // for tests: cancelled once spent reaches it
};

uint64_t testCancelAt = 0;

// The run in progress; only the thread of the run touches it.
thread_local Monitor monitor;

bool cancelled() {
  if (monitor.cancelAt && monitor.spent >= monitor.cancelAt) return true;
  // Relaxed order is enough because only the flag's own value is used.
  return monitor.control && monitor.control->cancel && monitor.control->cancel->load(std::memory_order_relaxed);
}

void report(double fraction) {
  if (monitor.control && monitor.control->progress) monitor.control->progress(monitor.stage, fraction);
  monitor.reported = fraction;
}

}  // namespace

MonitoredRun::MonitoredRun(const RunControl* control) {
  monitor = Monitor{control};
  monitor.cancelAt = testCancelAt;
}

MonitoredRun::~MonitoredRun() {
  releaseLargeBlocks();
  // The step count outlives the run so that workSpent can be read afterwards; the control and the
  // test limit do not.
  const uint64_t spent = monitor.spent;
  monitor = Monitor{};
  monitor.spent = spent;
}

ProgressSpan::ProgressSpan(double from, double to) : outerFrom(monitor.spanFrom), outerWidth(monitor.spanWidth) {
  // A span 0.5 to 1.0 inside one covering 0.2 to 0.6 starts at 0.4 with width 0.2. Spans must end
  // in reverse order, as each restores what it found.
  monitor.spanFrom = outerFrom + from * outerWidth;
  monitor.spanWidth = (to - from) * outerWidth;
}

ProgressSpan::~ProgressSpan() {
  monitor.spanFrom = outerFrom;
  monitor.spanWidth = outerWidth;
}

void enterStage(RunStage stage) {
  releaseLargeBlocks();  // reused within a stage; what one stage freed is not held through the next
  monitor.stage = stage;
  monitor.spanFrom = 0.0;
  monitor.spanWidth = 1.0;
  // Reported directly, past the one percent threshold, which also resets the mark that later
  // reports are measured against.
  report(0.0);
  if (cancelled()) throw RunCancelled{};
}

void reportProgress(double fraction) {
  if (!monitor.control) return;
  const double share = monitor.spanFrom + fraction * monitor.spanWidth;
  if (share >= monitor.reported + 0.01) report(share);
}

void checkpoint(double fraction) {
  reportProgress(fraction);
  if (cancelled()) throw RunCancelled{};
}

void checkCancel() {
  if (cancelled()) throw RunCancelled{};
}

void prefaultChecked(void* at, std::size_t bytes) {
  constexpr std::size_t piece = std::size_t{8} << 20;
  auto* const from = static_cast<char*>(at);
  for (std::size_t done = 0; done < bytes; done += piece) {
    // 20 MiB is taken as 8, 8 and 4, with a cancel check after each.
    prefault(from + done, std::min(piece, bytes - done));
    checkCancel();
  }
}

void spendWork(uint64_t steps) {
  monitor.spent += steps;
  monitor.sinceCheck += steps;
  if (monitor.sinceCheck >= workBudget) {
    // Steps beyond the budget are dropped, so one large call causes a single check.
    monitor.sinceCheck = 0;
    checkCancel();
  }
}

uint64_t workSpent() { return monitor.spent; }

// Takes effect from the next MonitoredRun, which copies the value when it is constructed.
void cancelAfterWork(uint64_t steps) { testCancelAt = steps; }

}  // namespace iterlex
