#include "engine/internal/monitor.h"

namespace iterlex {

namespace {

struct Monitor {
  const RunControl* control = nullptr;
  RunStage stage = RunStage::Reading;
  double reported = 0.0;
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

void enterStage(RunStage stage) {
  monitor.stage = stage;
  report(0.0);
  if (cancelled()) throw RunCancelled{};
}

void checkpoint(double fraction) {
  if (!monitor.control) return;
  if (fraction >= monitor.reported + 0.01) report(fraction);
  if (cancelled()) throw RunCancelled{};
}

void checkCancel() {
  if (cancelled()) throw RunCancelled{};
}

}  // namespace iterlex
