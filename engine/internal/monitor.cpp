#include "engine/internal/monitor.h"

namespace iterlex {

namespace {

struct Monitor {
  const RunControl* control = nullptr;
  RunStage stage = RunStage::Reading;
  double reported = 0.0;
  // The part of the stage that the current step covers.
  double spanFrom = 0.0, spanWidth = 1.0;
};

// The run in progress; only the thread of the run touches it.
thread_local Monitor monitor;

bool cancelled() {
  return monitor.control && monitor.control->cancel && monitor.control->cancel->load(std::memory_order_relaxed);
}

void report(double fraction) {
  if (monitor.control && monitor.control->progress) monitor.control->progress(monitor.stage, fraction);
  monitor.reported = fraction;
}

}  // namespace

MonitoredRun::MonitoredRun(const RunControl* control) { monitor = Monitor{control}; }

MonitoredRun::~MonitoredRun() { monitor = Monitor{}; }

ProgressSpan::ProgressSpan(double from, double to) : outerFrom(monitor.spanFrom), outerWidth(monitor.spanWidth) {
  monitor.spanFrom = outerFrom + from * outerWidth;
  monitor.spanWidth = (to - from) * outerWidth;
}

ProgressSpan::~ProgressSpan() {
  monitor.spanFrom = outerFrom;
  monitor.spanWidth = outerWidth;
}

void enterStage(RunStage stage) {
  monitor.stage = stage;
  monitor.spanFrom = 0.0;
  monitor.spanWidth = 1.0;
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

}  // namespace iterlex
