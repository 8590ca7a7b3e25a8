// One analysis at a time on a worker thread, so that the windows keep
// painting while a whole book is analysed.
//
// The engine's state (settings, input filter, corpus, figures, decoder) has
// one owner at a time. From start() until finished() has been emitted the
// worker owns it, and the thread that called start() must neither read nor
// write any of it; the main window guarantees that by disabling every control
// that could, before it calls start(). After finished() the caller owns the
// state again.
#pragma once

#include <QObject>
#include <atomic>
#include <string>
#include <vector>

#include "engine/repetitions.h"

class QThread;

class AnalysisRun : public QObject {
  Q_OBJECT

 public:
  // How many steps the share of a stage is reported in.
  static constexpr int progressSteps = 100;
  // How long after a run its memory is given back once more.
  static constexpr int releaseAgainAfterMs = 1000;

  explicit AnalysisRun(QObject* parent = nullptr);
  // Cancels a run in progress and waits for its worker to give the engine back.
  ~AnalysisRun() override;

  // Starts runAnalysis over the files, writing the marked-text pages, on a
  // new worker thread. Does nothing while a run is in progress.
  void start(std::vector<std::string> fileNames, bool morphs);
  bool inProgress() const { return worker != nullptr; }

  // Asks the run in progress to stop; it ends soon after with a Cancelled
  // status and the engine as it was before. May be called at any time.
  void cancel();
  bool cancelRequested() const { return cancelFlag.load(); }

  // Cancels a run in progress and blocks until its worker has ended; the
  // finished() signal of that run is not emitted.
  void cancelAndWait();

 signals:
  void started();
  // Emitted on the worker thread when the run enters a stage and whenever the
  // share done of the stage passes another of progressSteps steps, so at most
  // that often per stage however often the engine reports. Receivers in other
  // threads get it queued.
  void progressed(iterlex::RunStage stage, double fraction);
  // On the thread that called start(), once the worker has ended.
  void finished(const iterlex::RunOutcome& outcome);

 private:
  void workerEnded();
  void report(iterlex::RunStage stage, double fraction);

  QThread* worker = nullptr;
  std::atomic<bool> cancelFlag{false};
  iterlex::RunControl control;
  iterlex::RunOutcome outcome;  // written by the worker, read after it ended
  // The last progress passed on; touched only by the worker.
  int reportedStage = -1;
  int reportedStep = -1;
};
