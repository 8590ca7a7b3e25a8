#include "ui/repunit.h"
#include "ui/formstyle.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QVBoxLayout>
#include <utility>

#include "engine/figures.h"
#include "engine/markedtext.h"
#include "engine/pairpages.h"
#include "engine/phraselist.h"
#include "engine/repetitions.h"
#include "engine/runfigures.h"
#include "engine/settings.h"
#include "engine/weights.h"
#include "exchange/pairtable.h"
#include "exchange/phrasetable.h"
#include "ui/Files.h"
#include "ui/about.h"
#include "ui/analysisrun.h"
#include "ui/filter.h"
#include "ui/fyzzyness.h"
#include "ui/pairs.h"
#include "ui/phrschrt.h"
#include "ui/progressdlg.h"
#include "ui/wghtform.h"

TForm1* Form1 = nullptr;
std::vector<std::string> selectedFiles;
std::vector<double> similarities;

namespace {

const QString messageCaption = QStringLiteral("Iterlex.");
const QString runFirst =
    QStringLiteral("You must first generate results by doing a repetitiveness check or version comparison.");

std::string localName(const QString& name) { return QFile::encodeName(name).toStdString(); }

const QString textFilesFilter = QStringLiteral("Text files (*.txt)");
const QString csvFilter = QStringLiteral("CSV table (*.csv)");
const QString jsonFilter = QStringLiteral("JSON (*.json)");

// The format of an exported table: that of the name's extension when it is
// one of the two, so that the contents match the name, else the filter's.
iterlex::exchange::PhraseTableFormat exportFormat(const QString& name, const QString& filter) {
  using iterlex::exchange::PhraseTableFormat;
  const QString extension = QFileInfo(name).suffix().toLower();
  if (extension == QLatin1String("json")) return PhraseTableFormat::json;
  if (extension == QLatin1String("csv")) return PhraseTableFormat::csv;
  return filter == jsonFilter ? PhraseTableFormat::json : PhraseTableFormat::csv;
}

// How to see pages when no program could be started to show them.
QString howToOpen(bool onePage) {
  return QStringLiteral(
             "Open %1 with a web browser (install one if there is none, for example firefox-esr or chromium), "
             "or open the folder in a file manager.")
      .arg(onePage ? QStringLiteral("it") : QStringLiteral("them"));
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Iterlex"));
  setFormFont(this);
  resize(652, 628);
  centreOnScreen(this);

  createMenus();
  auto* client = new QWidget(this);
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 4);
  column->setSpacing(6);
  Panel3 = newBar(client, QStringLiteral("Panel3"), 9);
  column->addWidget(Panel3);
  column->addWidget(createSettingsBlock());
  Panel4 = newBar(client, QStringLiteral("Panel4"), 9);
  column->addWidget(Panel4);
  Results = new ResultsArea(client);
  column->addWidget(Results, 1);
  setCentralWidget(client);
  setAcceptDrops(true);

  Analysis = new AnalysisRun(this);
  RunProgress = new TProgressDlg(Analysis, this);
  connect(Analysis, &AnalysisRun::finished, this, &TForm1::showRunOutcome);
  connect(Analysis, &AnalysisRun::pairsFinished, this, &TForm1::showComparedPairs);

  markedFiles.reset();
  phrasesFile.reset();
  showFuzzyLevel();
  for (iterlex::WeightFunction f : iterlex::allWeightFunctions) {
    if (iterlex::isWeightFunction(f)) labelweightfunction->setText(QString::fromUtf8(iterlex::weightDescription(f)));
  }
  showWordsPerPhrase();
  Repetitiveness1Click();
}

TForm1::~TForm1() {
  Analysis->cancelAndWait();
  writtenPages.removeAll();
}

void TForm1::createMenus() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

  File = MainMenu1->addMenu(QStringLiteral("&File"));
  Open1 = File->addAction(QStringLiteral("&Add to file list..."), this, &TForm1::Open1Click);
  Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  Clearfilelist1 = File->addAction(QStringLiteral("&Clear file list"), this, &TForm1::Clearfilelist1Click);
  Editfilelist1 = File->addAction(QStringLiteral("&Select from file list..."), this, &TForm1::Editfilelist1Click);
  Exportphrases1 = File->addAction(QStringLiteral("E&xport phrases..."), this, &TForm1::Exportphrases1Click);
  Exportpairs1 = File->addAction(QStringLiteral("Export &pairs..."), this, &TForm1::Exportpairs1Click);
  N2 = File->addSeparator();
  Exit1 = File->addAction(QStringLiteral("&Exit"), this, &TForm1::Exit1Click);
  Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  Exit1->setShortcutContext(Qt::ApplicationShortcut);  // quits from the program's other windows too

  P1 = MainMenu1->addMenu(QStringLiteral("&Task"));
  taskGroup = new QActionGroup(this);
  Repetitiveness1 = P1->addAction(QStringLiteral("&Repetitiveness"), this, &TForm1::Repetitiveness1Click);
  Versioncomparison1 = P1->addAction(QStringLiteral("&Version comparison"), this, &TForm1::Versioncomparison1Click);
  Morphs1 = P1->addAction(QStringLiteral("&Morphs"), this, &TForm1::Morphs1Click);
  for (QAction* item : {Repetitiveness1, Versioncomparison1, Morphs1}) {
    item->setCheckable(true);
    taskGroup->addAction(item);
  }

  Run1 = MainMenu1->addAction(QStringLiteral("&Run now"), this, &TForm1::Run1Click);
  Run1->setShortcut(QKeySequence(Qt::Key_F5));
  Run1->setShortcutContext(Qt::ApplicationShortcut);  // runs from the file list too, where files are checked
  // A menu bar item shows no shortcut: the Task menu offers the same item with F5.
  P1->addSeparator();
  P1->addAction(Run1);

  View = MainMenu1->addMenu(QStringLiteral("&View"));
  Files1 = View->addAction(QStringLiteral("&File list"), this, &TForm1::Files1Click);
  Markedtext1 = View->addAction(QStringLiteral("&Marked text"), this, &TForm1::Markedtext1Click);
  Listofphrases1 = View->addAction(QStringLiteral("&List of phrases"), this, &TForm1::Listofphrases1Click);
  Chartofphrases1 = View->addAction(QStringLiteral("&Chart of phrases"), this, &TForm1::Chartofphrases1Click);
  Pairs1 = View->addAction(QStringLiteral("&Pairs"), this, &TForm1::Pairs1Click);

  Options1 = MainMenu1->addMenu(QStringLiteral("&Options"));
  Casesensitiveanalysis1 =
      Options1->addAction(QStringLiteral("&Case sensitive analysis"), this, &TForm1::Casesensitiveanalysis1Click);
  Casesensitiveanalysis1->setCheckable(true);
  Inputfilter1 = Options1->addAction(QStringLiteral("&Input filters..."), this, &TForm1::Inputfilter1Click);
  N4 = Options1->addSeparator();
  Weightfunctions1 = Options1->addAction(QStringLiteral("&Weight functions..."), this, &TForm1::Weightfunctions1Click);
  N1 = Options1->addSeparator();
  fuzzyGroup = new QActionGroup(this);
  sentence1 = Options1->addAction(QStringLiteral("&Sentence"), this, &TForm1::sentence1Click);
  N951 = Options1->addAction(QStringLiteral("&95%"), this, &TForm1::N951Click);
  N851 = Options1->addAction(QStringLiteral("&85%"), this, &TForm1::N851Click);
  N751 = Options1->addAction(QStringLiteral("&75%"), this, &TForm1::N751Click);
  N501 = Options1->addAction(QStringLiteral("&50%"), this, &TForm1::N501Click);
  Nolimit1 = Options1->addAction(QStringLiteral("&No limit"), this, &TForm1::Nolimit1Click);
  Other1 = Options1->addAction(QStringLiteral("&Other..."), this, &TForm1::Other1Click);
  for (QAction* item : {sentence1, N951, N851, N751, N501, Nolimit1, Other1}) {
    item->setCheckable(true);
    fuzzyGroup->addAction(item);
  }
  Nolimit1->setChecked(true);

  Help = MainMenu1->addMenu(QStringLiteral("&Help"));
  About = Help->addAction(QStringLiteral("&About"), this, &TForm1::AboutClick);
}

QWidget* TForm1::createSettingsBlock() {
  auto* block = new QWidget(this);
  block->setFont(pointFont(font(), 12));
  auto* grid = new QGridLayout(block);
  grid->setContentsMargins(16, 2, 16, 2);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(4);

  TaskLabel = newLabel({}, block, QStringLiteral("TaskLabel"));
  CaseSensititvity = newLabel(QStringLiteral("no"), block, QStringLiteral("CaseSensititvity"));
  labelweightfunction = newLabel({}, block, QStringLiteral("labelweightfunction"));
  labelweightfunction->setFont(pointFont(font(), 10));
  // A long description wraps instead of widening the window.
  labelweightfunction->setWordWrap(true);
  matchlevel = newLabel(QStringLiteral("Fuzzy match level:"), block, QStringLiteral("matchlevel"));
  fuzzynessText = newLabel({}, block, QStringLiteral("fuzzynessText"));
  Label13 = newLabel(QStringLiteral("Words/phrase"), block, QStringLiteral("Label13"));
  labelmin = newLabel({}, block, QStringLiteral("labelmin"));
  labelmax = newLabel({}, block, QStringLiteral("labelmax"));

  grid->addWidget(newLabel(QStringLiteral("Task:"), block), 0, 0);
  grid->addWidget(TaskLabel, 0, 1);
  grid->addWidget(newLabel(QStringLiteral("Case sensitive:"), block), 1, 0);
  grid->addWidget(CaseSensititvity, 1, 1);
  grid->addWidget(newLabel(QStringLiteral("Weight function:"), block), 2, 0);
  grid->addWidget(labelweightfunction, 2, 1);
  grid->addWidget(matchlevel, 3, 0);
  grid->addWidget(fuzzynessText, 3, 1);
  grid->addWidget(Label13, 4, 0);
  auto* limits = new QHBoxLayout;
  limits->setSpacing(8);
  limits->addWidget(labelmin);
  limits->addWidget(newLabel(QStringLiteral("-"), block));
  limits->addWidget(labelmax);
  limits->addStretch(1);
  grid->addLayout(limits, 4, 1);
  grid->setColumnStretch(1, 1);
  return block;
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (Analysis->inProgress()) {
    closeWhenRunEnds = true;
    RunProgress->reject();  // cancels the run, and says so if the dialog is up
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
  if (event->isAccepted()) emit closed();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (!Analysis->inProgress() && TFileList::carriesFiles(event->mimeData())) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  event->acceptProposedAction();
  addDroppedFiles(event->mimeData());
}

// ---- Settings --------------------------------------------------------------

void TForm1::showFuzzyLevel() {
  const int level = iterlex::getFuzzyLevel();
  struct Named {
    int level;
    const char* text;
    QAction* item;
  };
  const Named named[] = {{0, "no limit", Nolimit1}, {50, "50%", N501},  {75, "75%", N751},
                         {85, "85%", N851},         {95, "95%", N951}, {100, "sentence", sentence1}};
  for (const Named& n : named) {
    if (n.level == level) {
      fuzzynessText->setText(QString::fromLatin1(n.text));
      n.item->setChecked(true);
      return;
    }
  }
  fuzzynessText->setText(QString::number(level));
  Other1->setChecked(true);
}

void TForm1::showWordsPerPhrase() {
  labelmin->setText(QString::number(iterlex::settings.minWords));
  labelmax->setText(iterlex::settings.maxWords < iterlex::settings.minWords
                        ? QStringLiteral("unlimited")
                        : QString::number(iterlex::settings.maxWords));
}

void TForm1::selectTask(QAction* item, bool versionComparison, const QString& taskText) {
  iterlex::settings.versionComparison = versionComparison;
  TaskLabel->setText(taskText);
  Results->showSimilarityTable(versionComparison);
  item->setChecked(true);
}

void TForm1::Repetitiveness1Click() { selectTask(Repetitiveness1, false, QStringLiteral("Repetitiveness.")); }

void TForm1::Versioncomparison1Click() {
  selectTask(Versioncomparison1, true, QStringLiteral("Version comparison."));
}

void TForm1::Morphs1Click() { selectTask(Morphs1, false, QStringLiteral("Morphs.")); }

void TForm1::Casesensitiveanalysis1Click() { Casesensitivity(); }

void TForm1::Casesensitivity() {
  iterlex::settings.caseSensitive = !iterlex::settings.caseSensitive;
  CaseSensititvity->setText(iterlex::settings.caseSensitive ? QStringLiteral("yes") : QStringLiteral("no"));
  Casesensitiveanalysis1->setChecked(iterlex::settings.caseSensitive);
}

void TForm1::setFuzzyLevelAndShow(int level) {
  iterlex::setFuzzyLevel(level);
  showFuzzyLevel();
}

void TForm1::sentenceLevel() { setFuzzyLevelAndShow(100); }
void TForm1::perc95Level() { setFuzzyLevelAndShow(95); }
void TForm1::perc85Level() { setFuzzyLevelAndShow(85); }
void TForm1::perc75Level() { setFuzzyLevelAndShow(75); }
void TForm1::perc50Level() { setFuzzyLevelAndShow(50); }
void TForm1::noLimitLevel() { setFuzzyLevelAndShow(0); }

void TForm1::sentence1Click() { sentenceLevel(); }
void TForm1::N951Click() { perc95Level(); }
void TForm1::N851Click() { perc85Level(); }
void TForm1::N751Click() { perc75Level(); }
void TForm1::N501Click() { perc50Level(); }
void TForm1::Nolimit1Click() { noLimitLevel(); }

void TForm1::Other1Click() {
  int level = 0;
  if (platform::current().execDialog(*OtherFuzzyDlg) == QDialog::Accepted &&
      platform::toInteger(OtherFuzzyDlg->OtherFuzzyMatchLevel->text(), level)) {
    iterlex::setFuzzyLevel(level);
  }
  // The menu checked the item clicked; put the check back on the level in force.
  showFuzzyLevel();
}

// ---- Windows ---------------------------------------------------------------

namespace {

// A minimised window comes back as it was before it was minimised.
void showModeless(QWidget* window) {
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace

void TForm1::Exit1Click() { close(); }

void TForm1::Files1Click() { showModeless(FileList); }

void TForm1::Editfilelist1Click() { showModeless(FileList); }

void TForm1::Chartofphrases1Click() { showModeless(PhraseChart); }

void TForm1::Inputfilter1Click() { showModeless(FilterDlg); }

void TForm1::Weightfunctions1Click() { showModeless(WeightDlg); }

void TForm1::AboutClick() { platform::current().execDialog(*AboutDlg); }

// ---- File list -------------------------------------------------------------

void TForm1::Open1Click() {
  showModeless(FileList);
  ChooseNameOfTextFile();
}

void TForm1::Clearfilelist1Click() { clearFileList(); }

// The dialog lists the text files (*.txt) first and every file on request; it
// starts with an empty name box and takes a name as typed: text files often
// have no extension.
void TForm1::ChooseNameOfTextFile() {
  OpenTextDialog.title = QStringLiteral("Add to file list");
  OpenTextDialog.defaultExtension.clear();
  OpenTextDialog.fileName.clear();
  OpenTextDialog.filters = {textFilesFilter, QStringLiteral("All files (*)")};
  OpenTextDialog.selectedFilter = textFilesFilter;
  OpenTextDialog.multipleSelection = true;
  addToFileList(platform::current().chooseFiles(this, OpenTextDialog));
}

void TForm1::addDroppedFiles(const QMimeData* data) {
  if (Analysis->inProgress()) return;
  const TFileList::Dropped dropped = TFileList::droppedFiles(data);
  addToFileList(dropped.files);
  if (dropped.foldersWithoutText.isEmpty()) return;
  QStringList folders;
  for (const QString& folder : dropped.foldersWithoutText) folders << QDir::toNativeSeparators(folder);
  tell(QStringLiteral("No text file (*.txt) was added from %1: a folder adds the text files it holds itself, "
                      "not those of its subfolders. Other files can be added with File > Add to file list...")
           .arg(folders.join(QStringLiteral(", "))),
       platform::Icon::Information);
}

void TForm1::addToFileList(const QStringList& names) {
  if (names.isEmpty() || Analysis->inProgress()) return;
  for (const QString& name : names) FileList->addFile(name);
  // As with the system's open dialog, the folder of the files added becomes the
  // working directory, where pages with relative names are written.
  QDir::setCurrent(QFileInfo(names.last()).absolutePath());
}

void TForm1::Exportphrases1Click() { exportPhrases(); }

void TForm1::exportPhrases() {
  if (!lastRun) {
    tell(QStringLiteral("Nothing to export yet. ") + runFirst, platform::Icon::Information);
    return;
  }
  const auto target = chooseExportFile(QStringLiteral("Export the list of phrases"), QStringLiteral("phrases"),
                                       iterlex::exchange::phraseTableWhat);
  if (!target) return;
  const iterlex::Status written =
      iterlex::exchange::writePhraseTable(target->path, target->format, lastRun->report, lastRun->settings);
  if (!written.ok()) showFailure(written);
}

void TForm1::Exportpairs1Click() { exportPairs(); }

void TForm1::exportPairs() {
  whenPairsCompared([this] { exportComparedPairs(); });
}

void TForm1::exportComparedPairs() {
  const auto target = chooseExportFile(QStringLiteral("Export the pairs"), QStringLiteral("pairs"),
                                       iterlex::exchange::pairTableWhat);
  if (!target) return;
  const RunPairs& pairs = *PairMatrix->pairs();
  const iterlex::Status written =
      iterlex::exchange::writePairTable(target->path, target->format, pairs.table, pairs.settings);
  if (!written.ok()) showFailure(written);
}

// The dialog starts where the phrase list page goes, with the format chosen
// last. A name that is one of the last run's inputs is refused before the
// question whether to replace an existing file.
std::optional<TForm1::ExportTarget> TForm1::chooseExportFile(const QString& title, const QString& baseName,
                                                              const char* what) {
  platform::Platform& system = platform::current();
  ExportDialog.title = title;
  ExportDialog.directory = QDir::currentPath();
  ExportDialog.filters = {csvFilter, jsonFilter};
  if (!ExportDialog.filters.contains(ExportDialog.selectedFilter)) ExportDialog.selectedFilter = csvFilter;
  ExportDialog.defaultExtension =
      ExportDialog.selectedFilter == jsonFilter ? QStringLiteral("json") : QStringLiteral("csv");
  ExportDialog.fileName = baseName;
  ExportDialog.multipleSelection = false;
  ExportDialog.confirmOverwrite = false;
  const platform::SaveChoice choice = system.chooseSaveFile(this, ExportDialog);
  if (choice.fileName.isEmpty()) return std::nullopt;
  if (ExportDialog.filters.contains(choice.filter)) ExportDialog.selectedFilter = choice.filter;
  const QString& name = choice.fileName;
  const std::string path = localName(name);
  if (!sparesInputs({{path, what}})) return std::nullopt;
  if (QFileInfo(name).isFile() &&
      !system.question(this,
                       QStringLiteral("%1 already exists. Do you want to replace it?")
                           .arg(QDir::toNativeSeparators(name)),
                       messageCaption)) {
    return std::nullopt;
  }
  return ExportTarget{path, exportFormat(name, choice.filter)};
}

void TForm1::clearFileList() {
  FileList->CheckListBox1->clear();
  Results->clearTable();
}

// ---- Run -------------------------------------------------------------------

void TForm1::Run1Click() { Run(); }

void TForm1::Run() {
  if (Analysis->inProgress()) return;
  QListWidget* list = FileList->CheckListBox1;
  if (list->count() == 0) return;
  PendingRun run;
  run.shownBefore = Results->snapshot();
  Results->clear();
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->checkState() == Qt::Checked) run.names << list->item(i)->text();
  }
  if (run.names.isEmpty()) {
    tell(QStringLiteral("You have to select at least one file from the file list."), platform::Icon::Warning);
    return;
  }
  for (const QString& name : run.names) run.files.push_back(localName(name));
  run.versionComparison = iterlex::settings.versionComparison;
  run.morphs = Morphs1->isChecked();

  // From here until the run ends its worker owns the engine's state. Disabling
  // the controls first also ends an edit in the weight dialog, so that a value
  // typed there applies to this run.
  setEngineControlsEnabled(false);
  Results->showProcessing();
  PhraseChart->dropRunPoints();
  run.activeWindow = QApplication::activeWindow();
  run.startTicks = platform::current().processorTicks();
  pendingRun = std::move(run);
  const bool pairs = pendingRun->versionComparison && !pendingRun->morphs && pendingRun->files.size() >= 2;
  Analysis->start(pendingRun->files, pendingRun->morphs, pairs);
}

// Every control through which the user could read or change the settings,
// the input filter, the corpus or the file list, disabled while a run is in
// progress. What stays: the file list and chart windows (shown, not changed),
// About and Exit (which cancels the run first).
void TForm1::setEngineControlsEnabled(bool enabled) {
  for (QAction* item : {Open1, Clearfilelist1, Exportphrases1, Exportpairs1, Run1, Markedtext1, Listofphrases1, Pairs1})
    item->setEnabled(enabled);
  for (QMenu* menu : {P1, Options1}) {
    for (QAction* item : menu->actions()) item->setEnabled(enabled);
  }
  FileList->CheckListBox1->setEnabled(enabled);
  WeightDlg->setEnabled(enabled);
  FilterDlg->setEnabled(enabled);
}

// The worker has ended and the engine's state is the window's again.
void TForm1::showRunOutcome(const iterlex::RunOutcome& outcome) {
  platform::Platform& system = platform::current();
  const qint64 endTicks = system.processorTicks();
  PendingRun run = std::move(*pendingRun);
  pendingRun.reset();
  setEngineControlsEnabled(true);
  if (!closeWhenRunEnds) giveBackTheKeyboard(run.activeWindow);

  if (!outcome.status.ok()) {
    // Nothing was analysed: the previous run's results, chart, list and values stay.
    PhraseChart->dropRunPoints();
    Results->restore(run.shownBefore);
    if (outcome.status.code != iterlex::StatusCode::Cancelled && !closeWhenRunEnds) showFailure(outcome.status);
  } else {
    PhraseChart->showRunPoints();
    for (const std::string& page : outcome.pageNames) writtenPages.keep(page);
    selectedFiles = std::move(run.files);
    similarities = outcome.figures.similarities;
    using iterlex::exchange::Task;
    const Task task = run.morphs ? Task::morphs : run.versionComparison ? Task::version : Task::repetitiveness;
    lastRun = RunRecord{{task, selectedFiles, outcome.figures, endTicks - run.startTicks, system.ticksPerSecond()},
                        iterlex::settings};
    Results->showProcessingTime((endTicks - run.startTicks) * 1000 / system.ticksPerSecond());
    Results->showRun(outcome.figures, run.names, run.versionComparison);
    showRunPairs(run.versionComparison && !run.morphs, run.files.size());
    if (!outcome.pages.ok() && !closeWhenRunEnds) showPagesFailure(outcome);
  }
  emit runEnded();
  if (closeWhenRunEnds) close();
}

// Disabling the file list for the run took the keyboard from it: the list
// has it again, and the window that was active when the run began (which the
// progress dialog may have taken over) is again.
void TForm1::giveBackTheKeyboard(QWidget* activeBefore) {
  FileList->CheckListBox1->setFocus(Qt::OtherFocusReason);
  if (activeBefore && activeBefore->isVisible() && activeBefore != RunProgress) activeBefore->activateWindow();
}

// A file that could not be read or written: which one and why.
void TForm1::showFailure(const iterlex::Status& status) {
  const QString path = QFile::decodeName(status.path.c_str());
  QString message = QString::fromLocal8Bit(status.message.c_str());
  if (status.code == iterlex::StatusCode::CannotOpen) {
    message = QFileInfo(path).isDir() ? QStringLiteral("%1 is a directory, not a text file.").arg(path)
                                      : QStringLiteral("Cannot open %1 for reading").arg(path);
  }
  tell(message, platform::Icon::Warning);
}

// The figures of the run are shown, but none of its pages was written: in
// which folder, and why.
void TForm1::showPagesFailure(const iterlex::RunOutcome& outcome) {
  const iterlex::Status& pages = outcome.pages;
  // A page that cannot be written is told as "Cannot write PAGE: reason";
  // any other failure (an input that cannot be read again) is told whole.
  std::string reason = pages.message;
  const std::string named = "Cannot write " + pages.path + ": ";
  if (pages.code == iterlex::StatusCode::CannotWrite && reason.starts_with(named)) reason.erase(0, named.size());
  tell(QStringLiteral("The marked-text pages could not be written in %1: %2")
           .arg(QDir::toNativeSeparators(QFile::decodeName(outcome.pagesFolder.c_str())),
                QString::fromLocal8Bit(reason.c_str())),
       platform::Icon::Warning);
}

// The pairs of a run that completed: the matrix shows them, or says why there are none.
void TForm1::showRunPairs(bool versionComparison, size_t files) {
  iterlex::Status reason;
  std::shared_ptr<const RunPairs> pairs = Analysis->takePairs(reason);
  QString why;
  if (!versionComparison)
    why = QStringLiteral("The pairs are compared in a Version comparison; the last run was not one.");
  else if (files < 2)
    why = QStringLiteral("The last Version comparison had one file only: there is no pair to show.");
  else if (!reason.ok())
    why = QStringLiteral("The pairs could not be compared: %1").arg(QString::fromLocal8Bit(reason.message.c_str()));
  PairMatrix->showPairs(std::move(pairs), why);
}

void TForm1::whenPairsCompared(std::function<void()> next) {
  if (!PairMatrix->pairs()) {
    tell(PairMatrix->missing(), platform::Icon::Information);
    return;
  }
  if (PairMatrix->compared()) {
    next();
    return;
  }
  if (Analysis->inProgress()) return;
  // The worker compares a copy; the matrix keeps what it shows until then.
  afterPairs = std::move(next);
  setEngineControlsEnabled(false);
  Analysis->comparePairs(std::make_shared<RunPairs>(*PairMatrix->pairs()));
}

// The worker has compared the pairs, or stopped, and the engine's state is
// the window's again; a cancel leaves the pairs to be compared another time.
void TForm1::showComparedPairs(const iterlex::Status& status) {
  setEngineControlsEnabled(true);
  iterlex::Status reason;
  std::shared_ptr<const RunPairs> compared = Analysis->takePairs(reason);
  const std::function<void()> next = std::exchange(afterPairs, {});
  if (compared) {
    PairMatrix->showPairs(std::move(compared));
    if (next && !closeWhenRunEnds) next();
  } else if (status.code != iterlex::StatusCode::Cancelled && !closeWhenRunEnds) {
    showFailure(status);
  }
  if (closeWhenRunEnds) close();
}

std::vector<std::string> TForm1::lastRunInputs() const {
  std::vector<std::string> inputs = selectedFiles;
  if (lastRun && lastRun->report.task == iterlex::exchange::Task::morphs) inputs.push_back(iterlex::morphsFileName);
  return inputs;
}

bool TForm1::sparesInputs(const std::vector<iterlex::PlannedOutput>& outputs) {
  const iterlex::Status spared = iterlex::checkInputsSpared(lastRunInputs(), outputs);
  if (!spared.ok()) showFailure(spared);
  return spared.ok();
}

void TForm1::tell(const QString& text, platform::Icon icon) {
  platform::current().messageBox(this, text, messageCaption, platform::Buttons::Ok, icon);
}

// ---- Views -----------------------------------------------------------------

void TForm1::Markedtext1Click() { Mark(); }

void TForm1::Listofphrases1Click() { phrases(); }

void TForm1::Pairs1Click() {
  whenPairsCompared([] { showModeless(PairMatrix); });
}

// Writes the marked-text pages of the last run again and opens each.
void TForm1::Mark() {
  if (!sparesInputs(iterlex::markedTextOutputs())) return;
  deleteMarkedFiles();
  std::vector<std::string> pages;
  const iterlex::Status written = iterlex::writeMarkedTexts(&pages);
  if (written.code == iterlex::StatusCode::NoResults) {
    tell(QStringLiteral("Nothing to show yet. ") + runFirst, platform::Icon::Information);
    return;
  }
  if (!written.ok()) {
    showFailure(written);
    return;
  }
  // Pages are remembered under their full names: the working directory may
  // change before they are deleted.
  markedFiles.emplace();
  for (const std::string& page : pages) {
    markedFiles->push_back(localName(QFileInfo(QFile::decodeName(page.c_str())).absoluteFilePath()));
    writtenPages.wrote(markedFiles->back());
  }
  QStringList unshown;
  for (const std::string& page : *markedFiles) {
    const QString name = QFile::decodeName(page.c_str());
    if (!showPage(name, platform::documentFallbackProgram())) unshown.prepend(name);
  }
  if (!unshown.isEmpty()) tellPagesUnshown(QStringLiteral("marked-text pages"), unshown);
}

// Writes the phrase list page of the last run into the working directory and opens it.
void TForm1::phrases() {
  if (!lastRun) {
    tell(QStringLiteral("Nothing to show yet. ") + runFirst, platform::Icon::Information);
    return;
  }
  const QString name = QStringLiteral("phrases.html");
  const std::string path = localName(QFileInfo(name).absoluteFilePath());
  if (!sparesInputs({{path, iterlex::phraseListPageWhat}})) return;
  deletePhrasesFile();
  const iterlex::Status written =
      iterlex::writePhraseListFile(path, selectedFiles, similarities.data(), Morphs1->isChecked());
  if (!written.ok()) {
    showFailure(written);
    return;
  }
  phrasesFile = path;
  writtenPages.wrote(path);
  if (!showPage(name, platform::textFallbackProgram())) tellPagesUnshown(QStringLiteral("phrase list page"), {name});
}

// Writes the side-by-side page of a pair into the working directory, under
// the name it has among iterlex-cli's pages, and opens it.
void TForm1::openPairPage(int i, int j) {
  if (!PairMatrix->compared() || Analysis->inProgress()) return;
  const QString name = QString::fromStdString(iterlex::pairPageName(i, j));
  const std::string path = localName(QFileInfo(name).absoluteFilePath());
  if (!sparesInputs({{path, iterlex::pairPageWhat}})) return;
  writtenPages.remove(path);
  const iterlex::Status written = writePairPageFile(*PairMatrix->pairs(), i, j, path);
  if (!written.ok()) {
    showFailure(written);
    return;
  }
  writtenPages.wrote(path);
  const QString page = QFile::decodeName(path.c_str());
  if (!showPage(page, platform::documentFallbackProgram())) tellPagesUnshown(QStringLiteral("pair page"), {page});
}

// Opens a page with the program associated with it, else with the fall-back
// program; false when neither can be started.
bool TForm1::showPage(const QString& name, const QString& fallbackProgram) {
  platform::Platform& system = platform::current();
  return system.openDocument(this, name) || system.startProgram(fallbackProgram, name);
}

// One message for the pages of a view that no program could show: where they
// are, and how to see them.
void TForm1::tellPagesUnshown(const QString& what, const QStringList& pages) {
  QStringList folders, names, paths;
  for (const QString& page : pages) {
    const QFileInfo file(page);
    if (!folders.contains(file.absolutePath())) folders << file.absolutePath();
    names << file.fileName();
    paths << QDir::toNativeSeparators(file.absoluteFilePath());
  }
  const QString where = folders.size() == 1
                            ? QStringLiteral("in %1:\n%2").arg(QDir::toNativeSeparators(folders.first()),
                                                              names.join(QLatin1Char('\n')))
                            : QStringLiteral("beside their input files:\n%1").arg(paths.join(QLatin1Char('\n')));
  tell(QStringLiteral("No program to show the %1 could be started. The %1 %2 written %3\n\n%4")
           .arg(what, pages.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"), where,
                howToOpen(pages.size() == 1)),
       platform::Icon::Warning);
}

// The previous view's pages go, unless the user has changed them since.
void TForm1::deleteMarkedFiles() {
  if (!markedFiles) return;
  for (const std::string& name : *markedFiles) writtenPages.remove(name);
  markedFiles.reset();
}

void TForm1::deletePhrasesFile() {
  if (!phrasesFile) return;
  writtenPages.remove(*phrasesFile);
  phrasesFile.reset();
}
