#include "ui/analysisrun.h"
#include "ui/platform.h"

#include <QThread>
#include <QTimer>
#include <utility>

AnalysisRun::AnalysisRun(QObject* parent) : QObject(parent) {
  control.cancel = &cancelFlag;
  control.progress = [this](iterlex::RunStage stage, double fraction) { report(stage, fraction); };
}

AnalysisRun::~AnalysisRun() { cancelAndWait(); }

void AnalysisRun::start(std::vector<std::string> fileNames, bool morphs) {
  if (inProgress()) return;
  cancelFlag = false;
  reportedStage = -1;
  reportedStep = -1;
  outcome = {};
  worker = QThread::create([this, fileNames = std::move(fileNames), morphs] {
    outcome = iterlex::runAnalysis(fileNames, nullptr, morphs, true, &control);
  });
  connect(worker, &QThread::finished, this, &AnalysisRun::workerEnded);
  emit started();
  worker->start();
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
  {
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
