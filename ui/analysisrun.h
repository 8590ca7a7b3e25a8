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
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/repetitions.h"
#include "ui/pairs.h"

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
  // new worker thread; with pairs set, the run keeps what its pairs need (see
  // takePairs). Does nothing while a run is in progress.
  void start(std::vector<std::string> fileNames, bool morphs, bool pairs = false);
  bool inProgress() const { return worker != nullptr; }

  // Asks the run in progress to stop; it ends soon after with a Cancelled
  // status and the engine as it was before. May be called at any time.
  void cancel();
  bool cancelRequested() const { return cancelFlag.load(); }

  // Cancels a run in progress and blocks until its worker has ended; the
  // finished() signal of that run is not emitted.
  void cancelAndWait();

  // After finished(): the pairs of the run that ended, when it was asked for
  // them and completed; else null, and why in reason (a file could not be
  // read again). A run of two files that began with UTF-8 decoding on is the
  // pair's own run, and its pairs come compared; the others' pairs are
  // compared by comparePairs, when they are asked for.
  std::shared_ptr<RunPairs> takePairs(iterlex::Status& reason);

  // Compares every pair of the run's files, read again into memory, on a new
  // worker thread, with the settings and input filter of the run; the
  // engine's state is kept aside meanwhile and stays that of the last run.
  // pairsFinished() tells when it is done. The same rules of ownership as
  // for a run hold, and the progress is reported as the stage Pairs. Does
  // nothing while a run is in progress.
  void comparePairs(std::shared_ptr<RunPairs> pairs);

 signals:
  void started();
  // Emitted on the worker thread when the run enters a stage and whenever the
  // share done of the stage passes another of progressSteps steps, so at most
  // that often per stage however often the engine reports. Receivers in other
  // threads get it queued.
  void progressed(iterlex::RunStage stage, double fraction);
  // On the thread that called start(), once the worker has ended.
  void finished(const iterlex::RunOutcome& outcome);
  // Likewise after comparePairs(): ok, Cancelled, or why the files could not
  // be read again; the pairs given to comparePairs() are compared when ok.
  void pairsFinished(const iterlex::Status& status);

 private:
  void workerEnded();
  void startWorker(std::function<void()> work);
  void report(iterlex::RunStage stage, double fraction);

  QThread* worker = nullptr;
  std::atomic<bool> cancelFlag{false};
  iterlex::RunControl control;
  iterlex::RunOutcome outcome;  // written by the worker, read after it ended
  std::shared_ptr<RunPairs> pairs;  // likewise
  iterlex::Status pairsStatus;      // likewise
  bool pairsJob = false;            // the worker compares pairs, not a run
  // The last progress passed on; touched only by the worker.
  int reportedStage = -1;
  int reportedStep = -1;
};
