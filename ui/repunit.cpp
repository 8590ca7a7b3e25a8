#include "ui/repunit.h"
#include "ui/formstyle.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "engine/figures.h"
#include "engine/markedtext.h"
#include "engine/phraselist.h"
#include "engine/repetitions.h"
#include "engine/runfigures.h"
#include "engine/settings.h"
#include "engine/weights.h"
#include "ui/Files.h"
#include "ui/about.h"
#include "ui/filter.h"
#include "ui/fyzzyness.h"
#include "ui/phrschrt.h"
#include "ui/wghtform.h"

TForm1* Form1 = nullptr;
std::vector<std::string> selectedFiles;
std::vector<double> similarities;

namespace {

const QString messageCaption = QStringLiteral("Iterlex.");

QLabel* newLabel(const QString& text, QWidget* parent, const QString& name = {}) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  if (!name.isEmpty()) label->setObjectName(name);
  return label;
}

// A thin bar across the window between two groups.
QFrame* newBar(QWidget* parent, const QString& name, int height) {
  auto* bar = new QFrame(parent);
  bar->setObjectName(name);
  bar->setFrameStyle(QFrame::Panel | QFrame::Raised);
  bar->setLineWidth(1);
  bar->setFixedHeight(height);
  return bar;
}

// A fraction bar or the line under a sum.
QFrame* newLine(QWidget* parent, const QString& name) {
  auto* line = new QFrame(parent);
  line->setObjectName(name);
  line->setFrameStyle(QFrame::HLine | QFrame::Plain);
  line->setLineWidth(1);
  return line;
}

std::string localName(const QString& name) { return QFile::encodeName(name).toStdString(); }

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
  column->addWidget(createResultsArea(), 1);
  setCentralWidget(client);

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
  deleteMarkedFiles();
  deletePhrasesFile();
}

void TForm1::createMenus() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

  File = MainMenu1->addMenu(QStringLiteral("&File"));
  Open1 = File->addAction(QStringLiteral("&Add to file list..."), this, &TForm1::Open1Click);
  Clearfilelist1 = File->addAction(QStringLiteral("&Clear file list"), this, &TForm1::Clearfilelist1Click);
  Editfilelist1 = File->addAction(QStringLiteral("&Select from file list..."), this, &TForm1::Editfilelist1Click);
  N2 = File->addSeparator();
  Exit1 = File->addAction(QStringLiteral("&Exit"), this, &TForm1::Exit1Click);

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

  View = MainMenu1->addMenu(QStringLiteral("&View"));
  Files1 = View->addAction(QStringLiteral("&File list"), this, &TForm1::Files1Click);
  Markedtext1 = View->addAction(QStringLiteral("&Marked text"), this, &TForm1::Markedtext1Click);
  Listofphrases1 = View->addAction(QStringLiteral("&List of phrases"), this, &TForm1::Listofphrases1Click);
  Chartofphrases1 = View->addAction(QStringLiteral("&Chart of phrases"), this, &TForm1::Chartofphrases1Click);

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

QWidget* TForm1::createFormula(const QString& over, QLabel* overValue, QFrame* bar, const QString& under,
                               QLabel* underValue, QLabel* equals, QLabel* result, const QString& level) {
  auto* formula = new QWidget(this);
  auto* grid = new QGridLayout(formula);
  grid->setContentsMargins(16, 0, 16, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(2);
  const QFont big = pointFont(font(), 12);

  QLabel* caption = newLabel(QStringLiteral("repetitiveness = "), formula);
  caption->setFont(big);
  grid->addWidget(caption, 0, 0, 3, 1, Qt::AlignVCenter);
  grid->addWidget(newLabel(level, formula), 3, 0);
  QLabel* overCaption = newLabel(over, formula);
  grid->addWidget(overCaption, 0, 1, Qt::AlignRight);
  grid->addWidget(bar, 1, 1, 1, 2);
  grid->addWidget(newLabel(under, formula), 2, 1, Qt::AlignRight);
  overValue->setMinimumWidth(70);
  underValue->setMinimumWidth(70);
  grid->addWidget(overValue, 0, 2);
  grid->addWidget(underValue, 2, 2);
  equals->setFont(big);
  grid->addWidget(equals, 0, 3, 3, 1, Qt::AlignVCenter);
  result->setFont(big);
  result->setMinimumWidth(110);
  grid->addWidget(result, 0, 4, 3, 1, Qt::AlignVCenter);
  grid->setColumnStretch(5, 1);
  return formula;
}

QWidget* TForm1::createBreakdown() {
  auto* breakdown = new QWidget(this);
  auto* grid = new QGridLayout(breakdown);
  grid->setContentsMargins(16, 0, 16, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(2);

  QLabel* heading = newLabel(QStringLiteral("The reduced text length is computed as follows:"), breakdown);
  heading->setFont(pointFont(font(), 10, true));
  grid->addWidget(heading, 0, 0, 1, 4);
  grid->addWidget(newLabel(QStringLiteral("Non-repeated text:"), breakdown), 1, 0);
  grid->addWidget(realUnmatchedLabel, 1, 1);
  grid->addWidget(realUnmatchedPercLabel, 1, 3);
  grid->addWidget(newLabel(QStringLiteral("Repeated text:"), breakdown), 2, 0);
  grid->addWidget(sumofphrasesLabel, 2, 1);
  QLabel* plus = newLabel(QStringLiteral("+"), breakdown);
  QFont courier(QStringLiteral("Courier New"));
  courier.setStyleHint(QFont::Monospace);
  courier.setFamilies({QStringLiteral("Courier New"), QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
  courier.setPointSize(12);
  plus->setFont(courier);
  grid->addWidget(plus, 2, 2);
  grid->addWidget(Shape2, 3, 1, 1, 2);
  grid->addWidget(newLabel(QStringLiteral("Reduced text length:"), breakdown), 4, 0);
  grid->addWidget(reducedTextLengthLabel2, 4, 1);
  for (QLabel* figure : {realUnmatchedLabel, sumofphrasesLabel, reducedTextLengthLabel2}) {
    figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    figure->setMinimumWidth(80);
  }
  grid->setColumnStretch(4, 1);
  return breakdown;
}

QWidget* TForm1::createResultsArea() {
  auto* area = new QWidget(this);
  const auto value = [area](const char* name) { return newLabel({}, area, QString::fromLatin1(name)); };
  fiducialTextLengthLabel = value("fiducialTextLengthLabel");
  reducedTextLengthLabel = value("reducedTextLengthLabel");
  StaticText2 = newLabel(QStringLiteral("="), area, QStringLiteral("StaticText2"));
  RepetitivenessLabel = value("RepetitivenessLabel");
  Shape1 = newLine(area, QStringLiteral("Shape1"));
  realUnmatchedLabel = value("realUnmatchedLabel");
  realUnmatchedPercLabel = value("realUnmatchedPercLabel");
  sumofphrasesLabel = value("sumofphrasesLabel");
  Shape2 = newLine(area, QStringLiteral("Shape2"));
  reducedTextLengthLabel2 = value("reducedTextLengthLabel2");
  labeltokens = value("labeltokens");
  labeltypes = value("labeltypes");
  Shape3 = newLine(area, QStringLiteral("Shape3"));
  StaticText4 = newLabel(QStringLiteral("="), area, QStringLiteral("StaticText4"));
  labelWordRepetitiveness = value("labelWordRepetitiveness");
  labeltime = newLabel(QStringLiteral("(Processing Time)"), area, QStringLiteral("labeltime"));
  Panel1 = newBar(area, QStringLiteral("Panel1"), 9);
  Panel2 = newBar(area, QStringLiteral("Panel2"), 9);

  auto* figures = new QWidget(area);
  auto* column = new QVBoxLayout(figures);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(10);
  column->addWidget(createFormula(QStringLiteral("text length    ="), fiducialTextLengthLabel, Shape1,
                                  QStringLiteral("reduced text length ="), reducedTextLengthLabel, StaticText2,
                                  RepetitivenessLabel, QStringLiteral("(phrase & sentence level)")));
  column->addWidget(Panel1);
  column->addWidget(createBreakdown());
  column->addWidget(Panel2);
  column->addWidget(createFormula(QStringLiteral("tokens ="), labeltokens, Shape3, QStringLiteral("types   ="),
                                  labeltypes, StaticText4, labelWordRepetitiveness, QStringLiteral("(word level)")));
  column->addStretch(1);

  // The similarity table lies over the figures and hides them while it is shown.
  similarityPanel = new QWidget(area);
  similarityPanel->setAutoFillBackground(true);
  auto* tableColumn = new QVBoxLayout(similarityPanel);
  tableColumn->setContentsMargins(16, 8, 0, 0);
  Label1 = newLabel(QStringLiteral("Similarity to all other selected texts (percents):"), similarityPanel,
                    QStringLiteral("Label1"));
  Label1->setFont(pointFont(font(), 12));
  StringGrid2 = new QTableWidget(0, 2, similarityPanel);
  StringGrid2->setObjectName(QStringLiteral("StringGrid2"));
  StringGrid2->horizontalHeader()->hide();
  StringGrid2->verticalHeader()->hide();
  StringGrid2->horizontalHeader()->setDefaultSectionSize(312);
  StringGrid2->verticalHeader()->setDefaultSectionSize(24);
  StringGrid2->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  StringGrid2->setFrameShape(QFrame::NoFrame);
  StringGrid2->setFocusPolicy(Qt::ClickFocus);
  StringGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid2->setShowGrid(true);
  tableColumn->addWidget(Label1);
  tableColumn->addWidget(StringGrid2, 1);

  auto* grid = new QGridLayout(area);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(figures, 0, 0);
  grid->addWidget(similarityPanel, 0, 0);
  grid->addWidget(labeltime, 1, 0, Qt::AlignRight);
  grid->setRowStretch(0, 1);
  labeltime->setContentsMargins(0, 0, 12, 0);
  return area;
}

void TForm1::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  if (event->isAccepted()) emit closed();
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
  showSimilarityTable(versionComparison);
  item->setChecked(true);
}

void TForm1::showSimilarityTable(bool visible) {
  similarityPanel->setVisible(visible);
  StringGrid2->setVisible(visible);
  Label1->setVisible(visible);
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

void showModeless(QWidget* window) {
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

void TForm1::ChooseNameOfTextFile() {
  OpenTextDialog.defaultExtension = QStringLiteral("txt");
  OpenTextDialog.fileName = QStringLiteral("*.%1").arg(OpenTextDialog.defaultExtension);
  OpenTextDialog.multipleSelection = true;
  const QStringList chosen = platform::current().chooseFiles(this, OpenTextDialog);
  if (chosen.isEmpty()) return;
  for (const QString& name : chosen) FileList->addFile(name);
  // As with the system's open dialog, the folder of the files chosen becomes the
  // working directory, where pages with relative names are written.
  QDir::setCurrent(QFileInfo(chosen.last()).absolutePath());
}

void TForm1::clearFileList() {
  FileList->CheckListBox1->clear();
  StringGrid2->clearContents();
  StringGrid2->setRowCount(0);
}

// ---- Run -------------------------------------------------------------------

void TForm1::Run1Click() { Run(); }

namespace {

QList<QLabel*> valueLabels(TForm1& form) {
  return {form.labeltypes,          form.labeltokens,        form.labelWordRepetitiveness,
          form.fiducialTextLengthLabel, form.reducedTextLengthLabel, form.reducedTextLengthLabel2,
          form.RepetitivenessLabel, form.realUnmatchedLabel, form.realUnmatchedPercLabel,
          form.sumofphrasesLabel};
}

// What the results area shows, kept while a run is under way so that a run
// that cannot read its inputs leaves the previous results on screen.
struct ShownResults {
  QStringList labels;
  QString time;
  QList<QStringList> rows;

  static ShownResults take(TForm1& form) {
    ShownResults shown;
    for (QLabel* label : valueLabels(form)) shown.labels << label->text();
    shown.time = form.labeltime->text();
    for (int row = 0; row < form.StringGrid2->rowCount(); ++row) {
      QStringList cells;
      for (int column = 0; column < 2; ++column) {
        const QTableWidgetItem* item = form.StringGrid2->item(row, column);
        cells << (item ? item->text() : QString());
      }
      shown.rows << cells;
    }
    return shown;
  }

  void restore(TForm1& form) const {
    const QList<QLabel*> labelList = valueLabels(form);
    for (int i = 0; i < labelList.size(); ++i) labelList[i]->setText(labels[i]);
    form.labeltime->setText(time);
    form.StringGrid2->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
      for (int column = 0; column < 2; ++column) {
        form.StringGrid2->setItem(row, column, new QTableWidgetItem(rows[row][column]));
      }
    }
  }
};

}  // namespace

void TForm1::clearResults() {
  for (QLabel* label : valueLabels(*this)) label->clear();
  StringGrid2->clearContents();
}

void TForm1::Run() {
  QListWidget* list = FileList->CheckListBox1;
  if (list->count() == 0) return;
  const ShownResults previous = ShownResults::take(*this);
  clearResults();

  std::vector<std::string> files;
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->checkState() == Qt::Checked) files.push_back(localName(list->item(i)->text()));
  }
  if (files.empty()) {
    platform::current().messageBox(this, QStringLiteral("You have to select at least one file from the file list."),
                                   messageCaption, platform::Buttons::OkCancel);
    return;
  }
  std::vector<double> values(files.size(), 0.0);

  labeltime->setText(QStringLiteral("(processing...)"));
  labeltime->repaint();
  platform::Platform& system = platform::current();
  const qint64 before = system.processorTicks();
  const iterlex::RunOutcome outcome = iterlex::runAnalysis(files, values.data(), Morphs1->isChecked());
  const qint64 after = system.processorTicks();

  if (!outcome.status.ok()) {
    // Nothing was analysed: the previous run's results, list and values stay.
    previous.restore(*this);
    const QString message =
        outcome.status.code == iterlex::StatusCode::CannotOpen
            ? QStringLiteral("Cannot open %1 for reading").arg(QFile::decodeName(outcome.status.path.c_str()))
            : QString::fromStdString(outcome.status.message);
    system.messageBox(this, message, messageCaption, platform::Buttons::OkCancel);
    return;
  }
  selectedFiles = std::move(files);
  similarities = std::move(values);

  labeltime->setText(QString::fromStdString(
      iterlex::processingTimeText((after - before) * 1000 / system.ticksPerSecond())));
  StringGrid2->setRowCount(static_cast<int>(selectedFiles.size()));
  if (iterlex::settings.versionComparison) {
    showSimilarityTable(true);
    showSimilarities();
  } else {
    showFigures(outcome.figures);
  }
  if (!outcome.pages.ok()) showFailure(outcome.pages);
}

void TForm1::showSimilarities() {
  QListWidget* list = FileList->CheckListBox1;
  int row = 0;
  for (int i = 0; i < list->count() && row < static_cast<int>(similarities.size()); ++i) {
    if (list->item(i)->checkState() != Qt::Checked) continue;
    const int percent = static_cast<int>(similarities[row] * 100);
    StringGrid2->setItem(row, 1, new QTableWidgetItem(QString::asprintf("%d %% ", percent)));
    StringGrid2->setItem(row, 0, new QTableWidgetItem(list->item(i)->text()));
    ++row;
  }
}

void TForm1::showFigures(const iterlex::RunFigures& figures) {
  labeltypes->setText(QString::number(figures.typeCount));
  labeltokens->setText(QString::number(static_cast<uint32_t>(figures.wordTokenCount)));
  if (figures.wordRepetitiveness) labelWordRepetitiveness->setText(QString::asprintf("%f", *figures.wordRepetitiveness));
  fiducialTextLengthLabel->setText(QString::number(figures.fiducialTextLength));
  reducedTextLengthLabel->setText(QString::number(figures.reducedTextLength));
  reducedTextLengthLabel2->setText(QString::number(figures.reducedTextLength));
  RepetitivenessLabel->setText(QString::asprintf("%f", figures.repetitiveness));
  realUnmatchedLabel->setText(QString::number(figures.unmatchedTokens));
  realUnmatchedPercLabel->setText(QString::fromStdString(iterlex::unmatchedShareText(figures)));
  sumofphrasesLabel->setText(QString::number(figures.sumOfPhrases));
}

// An output of the engine that could not be written: which file and why.
void TForm1::showFailure(const iterlex::Status& status) {
  platform::current().messageBox(this, QString::fromLocal8Bit(status.message.c_str()), messageCaption,
                                 platform::Buttons::OkCancel);
}

// ---- Views -----------------------------------------------------------------

void TForm1::Markedtext1Click() { Mark(); }

void TForm1::Listofphrases1Click() { phrases(); }

// Writes the marked-text pages of the last run again and opens each.
void TForm1::Mark() {
  deleteMarkedFiles();
  std::vector<std::string> pages;
  const iterlex::Status written = iterlex::writeMarkedTexts(&pages);
  if (written.code == iterlex::StatusCode::NoResults) {
    platform::current().messageBox(this,
                                   QStringLiteral("Nothing to show yet. You must first generate results by doing a "
                                                  "repetitiveness check or version comparison."),
                                   messageCaption, platform::Buttons::OkCancel);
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
  }
  for (const std::string& page : *markedFiles) {
    const QString name = QFile::decodeName(page.c_str());
    if (!platform::current().openDocument(this, name)) {
      platform::current().startProgram(platform::documentFallbackProgram(), name);
    }
  }
}

// Writes the phrase list page of the last run into the working directory and opens it.
void TForm1::phrases() {
  deletePhrasesFile();
  const QString name = QStringLiteral("phrases.html");
  const std::string path = localName(QFileInfo(name).absoluteFilePath());
  const iterlex::Status written =
      iterlex::writePhraseListFile(path, selectedFiles, similarities.data(), Morphs1->isChecked());
  if (!written.ok()) {
    showFailure(written);
    return;
  }
  phrasesFile = path;
  if (!platform::current().openDocument(this, name)) {
    platform::current().startProgram(platform::textFallbackProgram(), name);
  }
}

void TForm1::deleteMarkedFiles() {
  if (!markedFiles) return;
  for (const std::string& name : *markedFiles) std::remove(name.c_str());
  markedFiles.reset();
}

void TForm1::deletePhrasesFile() {
  if (!phrasesFile) return;
  std::remove(phrasesFile->c_str());
  phrasesFile.reset();
}
