// One analysis as the Python module asks for it: run on a thread of its own,
// under the lock that keeps one run at a time on the engine's global state,
// from the engine's start-up state. Nothing here knows Python; the binding
// converts the arguments into a Request and the Answer into Python objects.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/charclass.h"
#include "engine/pairs.h"
#include "engine/phraselist.h"
#include "engine/reader.h"
#include "engine/repetitions.h"
#include "engine/runcontrol.h"
#include "engine/settings.h"
#include "engine/status.h"
#include "exchange/names.h"

namespace iterlex::python {

struct Request {
  std::vector<Input> inputs;
  exchange::Task task = exchange::Task::repetitiveness;
  // Everything but versionComparison, which follows from the task.
  AnalysisSettings settings;
  // Entries of the input filter table that differ from its defaults, in the
  // order given; later ones win.
  std::vector<std::pair<unsigned char, CharClass>> byteClasses;
  RunFiles files;  // files.pages false: the run writes no file at all
  bool pairs = false;  // also the similarity of every pair of inputs (task version)
};

struct Answer {
  // Not ok: the run failed (an input that cannot be read, a page over an
  // input, two outputs of one name, a page that cannot be written) or was
  // cancelled; then the rest is empty and no file was written.
  Status status;
  // The status concerns the options rather than a file: two outputs of the
  // run have one name.
  bool outputsClash = false;
  // The run ended with an exception instead: out of memory, or another one,
  // whose text is then status.message.
  enum class Fault { none, outOfMemory, other } fault = Fault::none;
  std::string figuresJson;   // the object of iterlex-cli --json, as text
  std::string settingsJson;  // the settings object of the JSON phrase table, as text
  std::vector<ListedPhrase> phrases;
  std::vector<std::string> pageNames;  // the pages written, in input order
  PairTable pairs;                     // when asked for
};

// Runs request as a fresh iterlex-cli process with the same options would:
// resets the engine to its start-up state (settings, input filter, UTF-8
// decoding on), applies the request's settings and byte classes, analyses,
// and compares the pairs when asked (in this process alone: its other
// threads rule out forking workers). The files of the run take their places
// only when all of it is done. Waits for the engine's lock first; a cancel
// while it waits ends the call with Cancelled. Thread-safe: calls from
// several threads run one after the other.
Answer runRequest(const Request& request, const RunControl& control);

// One progress report of a run.
struct ProgressEvent {
  RunStage stage;
  double fraction;
};

// runRequest on a thread of its own, watched from the thread that started it:
// that thread waits for progress reports and for the end of the run in short
// steps, so that it can look at other things (signals) in between, and may
// cancel the run at any time. The destructor cancels a run that has not
// finished and waits for its thread.
//
// A progress report holds the run until the watching thread acknowledges it:
// whatever that thread does about a report (show it, cancel the run) happens
// before the run goes on, so that a cancel on a report is never too late.
class BackgroundRun {
 public:
  // Starts the run. With reportProgress false no progress is collected.
  BackgroundRun(Request request, bool reportProgress);
  ~BackgroundRun();
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;

  // Waits at most the given time for progress or the end of the run; returns
  // the progress reports collected since the last call, in order. The run
  // waits until they are acknowledged.
  std::vector<ProgressEvent> wait(int milliseconds);
  // Lets the run go on after the reports that wait returned.
  void acknowledge();
  bool finished();
  // Asks the run to stop; it ends soon after with Cancelled.
  void cancel();
  // Waits for the run's thread and gives its answer. Call once.
  Answer finish();

 private:
  void record(RunStage stage, double fraction);

  Request request;
  std::atomic<bool> cancelFlag{false};
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<ProgressEvent> events;  // guarded by mutex
  uint64_t posted = 0;                // reports recorded; guarded by mutex
  uint64_t delivered = 0;             // reports wait returned; guarded by mutex
  uint64_t acknowledged = 0;          // reports acknowledged; guarded by mutex
  bool done = false;                  // guarded by mutex
  Answer answer;                      // written by the run's thread before done is set
  std::thread thread;
};

}  // namespace iterlex::python
