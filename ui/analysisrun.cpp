#include "ui/analysisrun.h"

#include <QThread>
#include <algorithm>
#include <utility>

#include "engine/charclass.h"
#include "engine/pairs.h"
#include "engine/settings.h"
#include "engine/utf8func.h"

AnalysisRun::AnalysisRun(QObject* parent) : QObject(parent) {
  control.cancel = &cancelFlag;
  control.progress = [this](iterlex::RunStage stage, double fraction) { report(stage, fraction); };
}

AnalysisRun::~AnalysisRun() { cancelAndWait(); }

void AnalysisRun::start(std::vector<std::string> fileNames, bool morphs, bool comparePairs) {
  if (inProgress()) return;
  cancelFlag = false;
  reportedStage = -1;
  reportedStep = -1;
  outcome = {};
  pairs.reset();
  pairsStatus = {};
  if (comparePairs) {
    // The settings and the input filter of the run, which its pages are
    // written with again later.
    pairs = std::make_shared<RunPairs>();
    pairs->settings = iterlex::settings;
    std::copy(std::begin(iterlex::inputFilter), std::end(iterlex::inputFilter), pairs->filter.begin());
  }
  // A Version comparison of two files that starts as a fresh program would
  // is the pair's own run.
  const bool runIsThePair = comparePairs && fileNames.size() == 2 && iterlex::utf8.utf8;
  worker = QThread::create([this, fileNames = std::move(fileNames), morphs, runIsThePair] {
    outcome = iterlex::runAnalysis(fileNames, nullptr, morphs, true, &control);
    if (outcome.status.ok() && pairs) comparePairsOf(fileNames, runIsThePair);
  });
  connect(worker, &QThread::finished, this, &AnalysisRun::workerEnded);
  emit started();
  worker->start();
}

// On the worker, after the run: the files are read once more, into memory,
// and every pair compared from there. The engine's state stays the run's.
void AnalysisRun::comparePairsOf(const std::vector<std::string>& fileNames, bool runIsThePair) {
  pairsStatus = iterlex::loadInputs(fileNames, pairs->inputs);
  if (!pairsStatus.ok()) return;
  if (runIsThePair) {
    pairs->table = iterlex::pairTableOfLastRun(fileNames, outcome.figures.similarities);
    return;
  }
  iterlex::PairControl pairControl;
  pairControl.cancel = &cancelFlag;
  pairControl.progress = [this](uint64_t done, uint64_t total) {
    report(iterlex::RunStage::Pairs, total ? static_cast<double>(done) / static_cast<double>(total) : 1.0);
  };
  pairsStatus = iterlex::comparePairs(pairs->inputs, pairs->table, &pairControl);
}

std::shared_ptr<const RunPairs> AnalysisRun::takePairs(iterlex::Status& reason) {
  reason = pairsStatus;
  std::shared_ptr<RunPairs> taken = std::move(pairs);
  pairs.reset();
  if (!reason.ok()) return nullptr;
  return taken;
}

void AnalysisRun::cancel() { cancelFlag = true; }

void AnalysisRun::cancelAndWait() {
  if (!inProgress()) return;
  cancel();
  worker->disconnect(this);
  worker->wait();
  delete worker;
  worker = nullptr;
}

// The worker's finished signal, delivered on this object's thread: the thread
// has ended, so its outcome and the engine's state are ours again.
void AnalysisRun::workerEnded() {
  if (!worker) return;  // a run that cancelAndWait() already ended
  worker->wait();
  delete worker;
  worker = nullptr;
  const iterlex::RunOutcome ended = std::exchange(outcome, {});
  emit finished(ended);
}

void AnalysisRun::report(iterlex::RunStage stage, double fraction) {
  const int stageIndex = static_cast<int>(stage);
  const int step = static_cast<int>(fraction * progressSteps);
  if (stageIndex == reportedStage && step == reportedStep) return;
  reportedStage = stageIndex;
  reportedStep = step;
  emit progressed(stage, fraction);
}
