#include "python/engine_call.h"

#include <time.h>

#include <chrono>
#include <exception>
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

int64_t threadCpuNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// Holds the engine's lock; false when the run was cancelled while waiting for it.
bool lockEngine(std::unique_lock<std::timed_mutex>& lock, const RunControl& control) {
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

// What the run leaves, read while the engine still holds it.
void collectAnswer(const Request& request, std::vector<std::string> names, RunOutcome& outcome, int64_t cpuNs,
                   Answer& answer) {
  const bool morphs = request.task == exchange::Task::morphs;
  const exchange::RunReport report{request.task, std::move(names), std::move(outcome.figures), cpuNs, 1'000'000'000};
  answer.figuresJson = exchange::jsonText(exchange::figuresJson(report));
  answer.settingsJson = exchange::jsonText(exchange::settingsJson(settings));
  answer.phrases = listedPhrases(morphs);
  answer.pageNames.assign(outcome.pageNames.rbegin(), outcome.pageNames.rend());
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
  const int64_t started = threadCpuNanoseconds();
  RunOutcome outcome = runAnalysis(request.inputs, similarities.data(), morphs, request.files, &control);
  const int64_t cpuNs = threadCpuNanoseconds() - started;
  if (!outcome.status.ok()) {
    answer.status = std::move(outcome.status);
  } else if (!outcome.pages.ok()) {
    answer.status = std::move(outcome.pages);
  } else {
    collectAnswer(request, std::move(names), outcome, cpuNs, answer);
  }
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
    resetEngineState();
    throw;
  }
  // Nothing reads the run's corpus after this: its memory goes back at once.
  resetEngineState();
  return answer;
}

BackgroundRun::BackgroundRun(Request runRequestArgs, bool reportProgress) : request(std::move(runRequestArgs)) {
  thread = std::thread([this, reportProgress] {
    RunControl control;
    if (reportProgress) control.progress = [this](RunStage stage, double fraction) { record(stage, fraction); };
    control.cancel = &cancelFlag;
    Answer result;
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
  if (!thread.joinable()) return;
  cancel();
  thread.join();
}

void BackgroundRun::record(RunStage stage, double fraction) {
  std::unique_lock<std::mutex> lock(mutex);
  events.push_back({stage, fraction});
  const uint64_t report = ++posted;
  changed.notify_all();
  changed.wait(lock, [&] { return acknowledged >= report || cancelFlag.load(); });
}

std::vector<ProgressEvent> BackgroundRun::wait(int milliseconds) {
  std::unique_lock<std::mutex> lock(mutex);
  changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return done || !events.empty(); });
  delivered = posted;
  return std::exchange(events, {});
}

void BackgroundRun::acknowledge() {
  {
    const std::lock_guard<std::mutex> guard(mutex);
    acknowledged = delivered;
  }
  changed.notify_all();
}

void BackgroundRun::cancel() {
  {
    const std::lock_guard<std::mutex> guard(mutex);
    cancelFlag = true;
  }
  changed.notify_all();
}

bool BackgroundRun::finished() {
  const std::lock_guard<std::mutex> guard(mutex);
  return done;
}

Answer BackgroundRun::finish() {
  thread.join();
  return std::move(answer);
}

}  // namespace iterlex::python
