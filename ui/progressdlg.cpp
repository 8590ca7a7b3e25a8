/*
 * Turns the signals of an AnalysisRun into a small window. runStarted resets the label, bar and
 * button and arms a single-shot timer; progress signals then update the widgets even while the
 * window is still hidden. A cancel goes the other way, from the window to the run, and the window
 * is hidden only once finished or pairsFinished reaches runEnded.
 */
#include "ui/progressdlg.h"
#include "ui/formstyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/analysisrun.h"

namespace {

// Counts on Pages being the last numbered step and on the stages being numbered from 0, so that
// Pages itself reads as step stageCount of stageCount.
constexpr int stageCount = static_cast<int>(iterlex::RunStage::Pages) + 1;

QString stageText(iterlex::RunStage stage) {
  // After a Version comparison, beyond the run's own steps.
  if (stage == iterlex::RunStage::Pairs) return QString::fromUtf8(iterlex::runStageText(stage));
  return QStringLiteral("Step %1 of %2: %3")
      .arg(static_cast<int>(stage) + 1)
      .arg(stageCount)
      .arg(QString::fromUtf8(iterlex::runStageText(stage)));
}

}  // namespace

TProgressDlg::TProgressDlg(AnalysisRun* run, QWidget* parent) : QDialog(parent), run(run) {
  setObjectName(QStringLiteral("ProgressDlg"));
  setWindowTitle(QStringLiteral("Analysing"));
  setFormFont(this);
  setWindowModality(Qt::NonModal);
  // The close box cancels like the button; there is nothing to minimise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(380, 120);

  StageLabel = new QLabel(this);
  StageLabel->setObjectName(QStringLiteral("StageLabel"));
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setRange(0, AnalysisRun::progressSteps);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  connect(CancelBtn, &QPushButton::clicked, this, &TProgressDlg::reject);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->addWidget(StageLabel);
  column->addWidget(ProgressBar);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(CancelBtn);
  column->addLayout(buttons);

  showTimer.setSingleShot(true);
  showTimer.setInterval(showAfterMs);
  connect(&showTimer, &QTimer::timeout, this, [this] {
    if (this->run->inProgress()) show();
  });
  connect(run, &AnalysisRun::started, this, &TProgressDlg::runStarted);
  connect(run, &AnalysisRun::progressed, this, &TProgressDlg::showProgress);
  connect(run, &AnalysisRun::finished, this, &TProgressDlg::runEnded);
  connect(run, &AnalysisRun::pairsFinished, this, &TProgressDlg::runEnded);
}

void TProgressDlg::runStarted() {
  showProgress(iterlex::RunStage::Reading, 0.0);
  CancelBtn->setEnabled(true);
  showTimer.start();
}

// A stage is shown with a busy bar until the engine tells how much of it is done.
void TProgressDlg::showProgress(iterlex::RunStage stage, double fraction) {
  // Progress that arrives after a cancel would overwrite the "Cancelling..." text.
  if (run->cancelRequested()) return;
  StageLabel->setText(stageText(stage));
  if (fraction <= 0.0) {
    // An empty range, 0 to 0, is what makes a QProgressBar show as busy.
    ProgressBar->setRange(0, 0);
  } else {
    // Ends the busy state an earlier zero fraction may have set; a fraction of 0.5 then puts the
    // bar at half of progressSteps.
    ProgressBar->setRange(0, AnalysisRun::progressSteps);
    ProgressBar->setValue(static_cast<int>(fraction * AnalysisRun::progressSteps));
  }
}

// QDialog::reject is deliberately not called: it would hide the dialog at once, while the run may
// still be stopping.
void TProgressDlg::reject() {
  run->cancel();
  StageLabel->setText(QStringLiteral("Cancelling..."));
  CancelBtn->setEnabled(false);
}

void TProgressDlg::runEnded() {
  // A run that ends before the timer fires never brings the dialog up.
  showTimer.stop();
  hide();
}
