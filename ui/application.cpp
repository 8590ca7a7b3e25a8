/*
 * Manages the life of the global window pointers: createForms fills them, and destroyForms deletes
 * the windows and clears the pointers again. addFilesFromCommandLine goes through FileList, so it
 * may run only between those two calls.
 */
#include "ui/application.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

#include "ui/Files.h"
#include "ui/about.h"
#include "ui/filter.h"
#include "ui/fyzzyness.h"
#include "ui/pairs.h"
#include "ui/phrschrt.h"
#include "ui/repunit.h"
#include "ui/wghtform.h"

void createForms() {
  // Every window shows the program's icon: the installed one, else its copy
  // built into the program.
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("iterlex"), QIcon(QStringLiteral(":/iterlex.png"))));
  Form1 = new TForm1;
  OtherFuzzyDlg = new TOtherFuzzyDlg;
  AboutDlg = new TAboutDlg;
  FilterDlg = new TFilterDlg;
  WeightDlg = new TWeightDlg;
  PhraseChart = new TPhraseChart;
  FileList = new TFileList;
  PairMatrix = new TPairMatrix;
  // Connected last because both ends must exist; Qt drops the connection by itself when either
  // window is deleted.
  QObject::connect(PairMatrix, &TPairMatrix::pairChosen, Form1, &TForm1::openPairPage);
}

namespace {

// Takes the pointer by reference so that the global itself becomes null; a second call then
// deletes null, which does nothing.
template <typename Window>
void destroy(Window*& window) {
  delete window;
  window = nullptr;
}

}  // namespace

void destroyForms() {
  destroy(Form1);
  destroy(OtherFuzzyDlg);
  destroy(AboutDlg);
  destroy(FilterDlg);
  destroy(WeightDlg);
  destroy(PhraseChart);
  destroy(FileList);
  destroy(PairMatrix);
}

void addFilesFromCommandLine(const QStringList& names) {
  for (const QString& name : names) FileList->addFile(QFileInfo(name).absoluteFilePath());
}
