#include "ui/analysisrun.h"
#include "ui/platform.h"

#include <QThread>
#include <QTimer>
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

void AnalysisRun::start(std::vector<std::string> fileNames, bool morphs, bool keepPairs) {
  if (inProgress()) return;
  outcome = {};
  pairs.reset();
  if (keepPairs) {
    // The settings and the input filter of the run, which its pairs are
    // compared and their pages written with.
    pairs = std::make_shared<RunPairs>();
    pairs->files = fileNames;
    pairs->settings = iterlex::settings;
    std::copy(std::begin(iterlex::inputFilter), std::end(iterlex::inputFilter), pairs->filter.begin());
  }
  // A Version comparison of two files that begins as a fresh program would
  // is the pair's own run.
  const bool runIsThePair = keepPairs && fileNames.size() == 2 && iterlex::utf8.utf8;
  pairsJob = false;
  startWorker([this, fileNames = std::move(fileNames), morphs, runIsThePair] {
    outcome = iterlex::runAnalysis(fileNames, nullptr, morphs, true, &control);
    if (!outcome.status.ok() || !runIsThePair) return;
    pairsStatus = iterlex::loadInputs(fileNames, pairs->inputs);
    if (!pairsStatus.ok()) return;
    pairs->table = iterlex::pairTableOfLastRun(fileNames, outcome.figures.similarities);
    pairs->compared = true;
  });
}

void AnalysisRun::comparePairs(std::shared_ptr<RunPairs> toCompare) {
  if (inProgress()) return;
  pairs = std::move(toCompare);
  pairsJob = true;
  startWorker([this] {
    pairsStatus = iterlex::loadInputs(pairs->files, pairs->inputs);
    if (!pairsStatus.ok()) return;
    const RunSettings runSettings(*pairs);
    iterlex::PairControl pairControl;
    pairControl.cancel = &cancelFlag;
    pairControl.progress = [this](uint64_t done, uint64_t total) {
      report(iterlex::RunStage::Pairs, total ? static_cast<double>(done) / static_cast<double>(total) : 1.0);
    };
    pairsStatus = iterlex::comparePairs(pairs->inputs, pairs->table, &pairControl);
    pairs->compared = pairsStatus.ok();
  });
}

void AnalysisRun::startWorker(std::function<void()> work) {
  cancelFlag = false;
  reportedStage = -1;
  reportedStep = -1;
  pairsStatus = {};
  worker = QThread::create(std::move(work));
  connect(worker, &QThread::finished, this, &AnalysisRun::workerEnded);
  emit started();
  worker->start();
}

std::shared_ptr<RunPairs> AnalysisRun::takePairs(iterlex::Status& reason) {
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
  if (pairsJob) {
    emit pairsFinished(pairsStatus);
  } else {
    const iterlex::RunOutcome ended = std::exchange(outcome, {});
    emit finished(ended);
  }
  // What only the run needed (the reading buffers, the sort space, the pages
  // on their way to the disk) has been freed, most of it in the worker's own
  // heap, which the C library would keep: it goes back to the system. What
  // stays is the corpus and the phrases that the views read. Once more a
  // moment later, when the windows have drawn the results and dropped what
  // they held of the previous ones.
  platform::releaseFreedMemory();
  QTimer::singleShot(releaseAgainAfterMs, this, &platform::releaseFreedMemory);
}

void AnalysisRun::report(iterlex::RunStage stage, double fraction) {
  const int stageIndex = static_cast<int>(stage);
  const int step = static_cast<int>(fraction * progressSteps);
  if (stageIndex == reportedStage && step == reportedStep) return;
  reportedStage = stageIndex;
  reportedStep = step;
  emit progressed(stage, fraction);
}
