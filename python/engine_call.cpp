/*
 * Carries out one request on the engine's global state and lets another thread follow it.
 * runRequest takes the lock, runLocked applies the settings, analyses, compares pairs, commits the
 * files and copies the results into the Answer, and the engine is reset before the lock is
 * released. BackgroundRun wraps that in a thread: record posts a progress report and blocks, wait
 * hands it to the watcher, and acknowledge or cancel lets the run continue. Results must be copied
 * out before the reset.
 */
#include "python/engine_call.h"

#include <time.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <new>

#include "engine/inputguard.h"
#include "engine/weights.h"
#include "exchange/figuresjson.h"
#include "exchange/phrasetable.h"
#include "exchange/runreport.h"

namespace iterlex::python {

namespace {

// The engine keeps one corpus and one set of settings per process.
std::timed_mutex engineLock;

// Counts only the calling thread's processor time, so time spent blocked, such as in record, is
// not included.
int64_t threadCpuNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// Holds the engine's lock; false when the run was cancelled while waiting for it.
bool lockEngine(std::unique_lock<std::timed_mutex>& lock, const RunControl& control) {
  // Waits in 20 ms slices because a blocked lock call could not notice the cancel flag.
  while (!lock.try_lock_for(std::chrono::milliseconds(20)))
    if (control.cancel && control.cancel->load()) return false;
  return true;
}

// The settings of a fresh process with the request's options.
void applyRequest(const Request& request) {
  resetEngineState();
  const AnalysisSettings& s = request.settings;
  settings.versionComparison = request.task == exchange::Task::version;
  settings.caseSensitive = s.caseSensitive;
  setFuzzyLevel(s.fuzzyLevel);
  setWeightFunction(s.weightFunction);
  setMinWords(s.minWords);
  setMaxWordsOrUnlimited(s.maxWords <= 0, s.maxWords);
  setPasses(s.passes);
  for (const auto& [byte, charClass] : request.byteClasses) inputFilter[byte] = charClass;
}

// The pair table of the run's inputs, the files among them read once into
// memory; progress is reported as the stage Pairs, at most once a percent.
Status comparePairsOf(const Request& request, const RunOutcome& outcome, const RunControl& control,
                      PairTable& table) {
  std::vector<std::string> names;
  for (const Input& input : request.inputs) names.push_back(input.name);
  // The run of two inputs, which began from the start-up state, is the pair's own run.
  if (names.size() == 2) {
    table = pairTableOfLastRun(names, outcome.figures.similarities);
    return {};
  }
  // request is const, so the texts are loaded into a copy; inputs that already carry text are left
  // as they are.
  std::vector<Input> inputs = request.inputs;
  for (Input& input : inputs) {
    if (input.text) continue;
    std::vector<Input> loaded;
    if (Status status = loadInputs({input.name}, loaded); !status.ok()) return status;
    input = std::move(loaded.front());
  }
  double reported = -1.0;
  PairControl pairControl;
  if (control.progress) {
    pairControl.progress = [&](uint64_t done, uint64_t total) {
      const double share = total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
      // reported starts at -1 so that the first call passes. After a report at 0.10, 0.105 is
      // skipped and 0.12 passes; the final call passes whatever the step.
      if (share < reported + 0.01 && done != total) return;
      reported = share;
      control.progress(RunStage::Pairs, share);
    };
  }
  pairControl.cancel = control.cancel;
  return comparePairs(inputs, table, &pairControl);
}

// The full names of the files that outputs put in place, without the Morphs word list.
std::vector<std::string> pagesOf(const OutputSet& outputs, const RunFiles& files) {
  std::error_code error;
  // Made absolute and normalised to compare with the committed names. If that fails, error is set
  // and no name is left out.
  const std::filesystem::path wordList =
      std::filesystem::absolute(std::filesystem::path(files.folder) / morphsFileName, error).lexically_normal();
  std::vector<std::string> pages;
  for (const std::string& name : outputs.committed())
    if (error || name != wordList.string()) pages.push_back(name);
  return pages;
}

// What the run leaves, read while the engine still holds it.
void collectAnswer(const Request& request, std::vector<std::string> names, RunOutcome& outcome, int64_t cpuNs,
                   Answer& answer) {
  const bool morphs = request.task == exchange::Task::morphs;
  // Moves the figures out of outcome, so anything that needs them, such as comparePairsOf, must
  // have run before.
  const exchange::RunReport report{request.task, std::move(names), std::move(outcome.figures), cpuNs, 1'000'000'000};
  answer.figuresJson = exchange::jsonText(exchange::figuresJson(report));
  answer.settingsJson = exchange::jsonText(exchange::settingsJson(settings));
  answer.phrases = listedPhrases(morphs);
}

Answer runLocked(const Request& request, const RunControl& control) {
  Answer answer;
  applyRequest(request);
  const bool morphs = request.task == exchange::Task::morphs;
  std::vector<std::string> names;
  for (const Input& input : request.inputs) names.push_back(input.name);
  if (Status distinct = checkOutputsDistinct(runOutputs(names, morphs, request.files)); !distinct.ok()) {
    answer.status = std::move(distinct);
    answer.outputsClash = true;
    return answer;
  }
  std::vector<double> similarities(request.inputs.size(), 0.0);
  // The run's files wait here until the pairs are done too.
  OutputSet outputs(control.cancel);
  const int64_t started = threadCpuNanoseconds();
  RunOutcome outcome = runAnalysis(request.inputs, similarities.data(), morphs, request.files, &control, &outputs);
  // Taken before the pairs are compared, so their time is not part of the figure.
  const int64_t cpuNs = threadCpuNanoseconds() - started;
  Status status = !outcome.status.ok() ? std::move(outcome.status) : std::move(outcome.pages);
  if (status.ok() && request.pairs) status = comparePairsOf(request, outcome, control, answer.pairs);
  if (status.ok()) status = outputs.commit();
  if (!status.ok()) {
    outputs.abandon();
    // A fresh Answer drops pairs already filled in before a failed commit.
    Answer failed;
    failed.status = std::move(status);
    return failed;
  }
  answer.pageNames = pagesOf(outputs, request.files);
  collectAnswer(request, std::move(names), outcome, cpuNs, answer);
  return answer;
}

}  // namespace

Answer runRequest(const Request& request, const RunControl& control) {
  std::unique_lock<std::timed_mutex> lock(engineLock, std::defer_lock);
  if (!lockEngine(lock, control)) {
    Answer cancelled;
    cancelled.status = Status::cancelled();
    return cancelled;
  }
  Answer answer;
  try {
    answer = runLocked(request, control);
  } catch (...) {
    // The lock is still held here, so the next run cannot see the half-finished state.
    resetEngineState();
    throw;
  }
  // Nothing reads the run's corpus after this: its memory goes back at once.
  resetEngineState();
  return answer;
}

BackgroundRun::BackgroundRun(Request runRequestArgs, bool reportProgress) : request(std::move(runRequestArgs)) {
  // Started in the body, when the other members exist, since the new thread uses them at once.
  thread = std::thread([this, reportProgress] {
    RunControl control;
    if (reportProgress) control.progress = [this](RunStage stage, double fraction) { record(stage, fraction); };
    control.cancel = &cancelFlag;
    Answer result;
    // An exception leaving a thread's function would end the process, so it is stored as a fault
    // instead.
    try {
      result = runRequest(request, control);
    } catch (const std::bad_alloc&) {
      result.fault = Answer::Fault::outOfMemory;
    } catch (const std::exception& e) {
      result.fault = Answer::Fault::other;
      result.status.message = e.what();
    }
    {
      const std::lock_guard<std::mutex> guard(mutex);
      answer = std::move(result);
      done = true;
    }
    changed.notify_all();
  });
}

BackgroundRun::~BackgroundRun() {
  // Not joinable once finish has joined it.
  if (!thread.joinable()) return;
  cancel();
  thread.join();
}

void BackgroundRun::record(RunStage stage, double fraction) {
  std::unique_lock<std::mutex> lock(mutex);
  events.push_back({stage, fraction});
  // The report's own number is its ticket: the third report waits until acknowledged reaches 3, or
  // until a cancel.
  const uint64_t report = ++posted;
  changed.notify_all();
  changed.wait(lock, [&] { return acknowledged >= report || cancelFlag.load(); });
}

std::vector<ProgressEvent> BackgroundRun::wait(int milliseconds) {
  std::unique_lock<std::mutex> lock(mutex);
  changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return done || !events.empty(); });
  // Set under the same lock that empties events, so delivered covers exactly the reports handed
  // out so far.
  delivered = posted;
  return std::exchange(events, {});
}

void BackgroundRun::acknowledge() {
  {
    const std::lock_guard<std::mutex> guard(mutex);
    // Copies delivered, not posted, so a report that arrived after the last wait still holds the
    // run.
    acknowledged = delivered;
  }
  changed.notify_all();
}

void BackgroundRun::cancel() {
  {
    const std::lock_guard<std::mutex> guard(mutex);
    // Set under the mutex although atomic: otherwise it could change between record's check and
    // its sleep, and the notification would be lost.
    cancelFlag = true;
  }
  changed.notify_all();
}

bool BackgroundRun::finished() {
  const std::lock_guard<std::mutex> guard(mutex);
  return done;
}

Answer BackgroundRun::finish() {
  // The join makes answer readable without the mutex. A report still unacknowledged would block it
  // for good unless the run was cancelled.
  thread.join();
  return std::move(answer);
}

}  // namespace iterlex::python
