// The progress of a run: once a run has taken longer than half a second, a
// dialog over the main window shows its stage, a bar and a Cancel button,
// until it ends. It is not modal: the main window's close box and Ctrl+Q stay
// usable during a run (they cancel it, then the program ends), while every
// control that could reach the engine is disabled by the main window.
#pragma once

#include <QDialog>
#include <QTimer>

#include "engine/repetitions.h"

class AnalysisRun;
class QLabel;
class QProgressBar;
class QPushButton;

class TProgressDlg : public QDialog {
  Q_OBJECT

 public:
  // How long a run goes on before the dialog appears.
  static constexpr int showAfterMs = 500;

  // Follows the runs of run; shown over parent.
  TProgressDlg(AnalysisRun* run, QWidget* parent);

  QLabel* StageLabel;
  QProgressBar* ProgressBar;
  QPushButton* CancelBtn;

 public slots:
  // Cancel, Escape and the close box: asks the run to stop.
  void reject() override;

 private:
  void runStarted();
  void showProgress(iterlex::RunStage stage, double fraction);
  void runEnded();

  AnalysisRun* run;
  QTimer showTimer;
};
