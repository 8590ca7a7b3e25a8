/*
 * Turns stop signals into a flag that the run can poll, and keeps a progress line on standard
 * error. The handler installed by catchInterrupt only stores into two atomics, from which
 * interruptFlag and interruptedStatus read. ProgressLine remembers the text it last wrote, to skip
 * repeats and to know how much to blank out.
 */
#include "cli/terminal.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace iterlex::cli {

namespace {

// Set from the signal handler: lock-free atomics are safe to store there.
std::atomic<bool> interrupted{false};
std::atomic<int> firstSignal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

// The exchange succeeds only while firstSignal is still 0, so SIGINT followed by SIGTERM keeps
// SIGINT and the status 130.
extern "C" void onInterrupt(int signal) {
  int none = 0;
  firstSignal.compare_exchange_strong(none, signal, std::memory_order_relaxed);
  interrupted.store(true, std::memory_order_relaxed);
}

}  // namespace

void catchInterrupt() {
  struct sigaction action = {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;  // the second signal meets the default action
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

const std::atomic<bool>& interruptFlag() { return interrupted; }

int interruptedStatus() {
  const int signal = firstSignal.load(std::memory_order_relaxed);
  return 128 + (signal ? signal : SIGINT);
}

ProgressLine::ProgressLine() : onTerminal(isatty(STDERR_FILENO) == 1) {}

void ProgressLine::show(RunStage stage, double fraction) {
  if (!onTerminal) return;
  // Negative fractions and NaN fail the comparison and show as 0.
  const int percent = fraction > 0.0 ? static_cast<int>(std::min(fraction, 1.0) * 100) : 0;
  char text[120];
  std::snprintf(text, sizeof text, "%s %3d%%", runStageText(stage), percent);
  if (shown == text) return;
  // Blanks cover what is left of a longer line before.
  const int cover = static_cast<int>(shown.size()) - static_cast<int>(std::char_traits<char>::length(text));
  // The width must not be negative: printf would take -5 as left-justified in 5 columns and print
  // blanks all the same.
  std::fprintf(stderr, "\r%s%*s", text, std::max(cover, 0), "");
  std::fflush(stderr);
  shown = text;
}

void ProgressLine::clear() {
  if (!onTerminal || shown.empty()) return;
  std::fprintf(stderr, "\r%*s\r", static_cast<int>(shown.size()), "");
  std::fflush(stderr);
  shown.clear();
}

}  // namespace iterlex::cli
