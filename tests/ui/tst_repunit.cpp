// The main window: its start-up state, the menus that change the settings,
// and the Run command with its results.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QLineSeries>
#include <QSemaphore>
#include <QTableWidget>
#include <QWindow>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/charclass.h"
#include "engine/repetitions.h"
#include "engine/settings.h"
#include "engine/weights.h"
#include "ui/Files.h"
#include "ui/analysisrun.h"
#include "ui/application.h"
#include "ui/filter.h"
#include "ui/fyzzyness.h"
#include "ui/phrschrt.h"
#include "ui/progressdlg.h"
#include "ui/repunit.h"
#include "ui/wghtform.h"
#include "tests/ui/ui_fixture.h"

namespace {

// The order matters: tests take `shown[0]` for the word types label. The pointers are read from
// Form1 on each call, so the list stays right after a test has destroyed the windows and created
// them again. The processing time label is left out because it holds a placeholder text before the
// first run, while these are empty then.
QList<QLabel*> valueLabels() {
  return {Form1->Results->labeltypes,          Form1->Results->labeltokens,        Form1->Results->labelWordRepetitiveness,
          Form1->Results->fiducialTextLengthLabel, Form1->Results->reducedTextLengthLabel, Form1->Results->reducedTextLengthLabel2,
          Form1->Results->RepetitivenessLabel, Form1->Results->realUnmatchedLabel, Form1->Results->realUnmatchedPercLabel,
          Form1->Results->sumofphrasesLabel};
}

// Takes a copy of the texts, so that a test can keep them before a run and compare them with the
// labels afterwards.
QStringList valueTexts() {
  QStringList texts;
  for (QLabel* label : valueLabels()) texts << label->text();
  return texts;
}

// QTableWidget gives a null pointer for a cell without an item or outside the table. That becomes
// an empty string here, so a missing cell fails the caller's comparison instead of crashing the
// test program.
QString cell(int row, int column) {
  const QTableWidgetItem* item = Form1->Results->StringGrid2->item(row, column);
  return item ? item->text() : QString();
}

// Looks an item up by its full text, with the ampersand of its mnemonic: "&50%" finds N501, "50%"
// finds nothing. Callers trigger the result without a check for null, so the names in the data
// rows must match the menu exactly.
QAction* fuzzyItem(const QString& name) {
  const QList<QAction*> items = {Form1->sentence1, Form1->N951,     Form1->N851, Form1->N751,
                                 Form1->N501,      Form1->Nolimit1, Form1->Other1};
  for (QAction* item : items) {
    if (item->text() == name) return item;
  }
  return nullptr;
}

// Joins the texts of all the checked items, so one comparison proves both that the expected item
// is checked and that no other is. If 75% and 50% were both checked, the result would be
// "&75%|&50%"; with none checked it is empty.
QString checkedFuzzyItem() {
  const QList<QAction*> items = {Form1->sentence1, Form1->N951,     Form1->N851, Form1->N751,
                                 Form1->N501,      Form1->Nolimit1, Form1->Other1};
  QStringList checked;
  for (QAction* item : items) {
    if (item->isChecked()) checked << item->text();
  }
  return checked.join(QLatin1Char('|'));
}

// Holds the worker of the next run where it enters the stage after reading,
// until release(), so that a test acts while the run is surely in progress,
// whatever the speed of the machine.
class HeldRun {
 public:
  // The direct connection makes the lambda run in the thread that emits the signal, which is what
  // lets it block the worker. A queued call would run in the receiver's thread and hold that one
  // up instead. The object has to exist before the run is triggered, or the stage may have gone by
  // already.
  HeldRun()
      : hold(QObject::connect(
            Form1->Analysis, &AnalysisRun::progressed, Form1->Analysis,
            [this](iterlex::RunStage stage, double) {
              // The exchange lets only the first report of this stage wait; further reports, also
              // those of a later run, pass straight through. The wait ends by itself after 30
              // seconds, so a test that never opens the gate cannot block the worker for good.
              if (stage == iterlex::RunStage::FindingPhrases && !entered.exchange(true)) gate.tryAcquire(1, 30000);
            },
            Qt::DirectConnection)) {}
  // QVERIFY and QCOMPARE return from the test function when they fail, so the destructor has to
  // open the gate as well. Otherwise the worker would go on waiting until the time limit while the
  // fixture is being taken down.
  ~HeldRun() {
    release();
    QObject::disconnect(hold);
  }
  // Can be called more than once: a test releases in its course and the destructor calls it again,
  // but only the first call adds a permit. If the worker has not reached the gate yet, the permit
  // waits there and the worker passes without stopping.
  void release() {
    if (!released) gate.release();
    released = true;
  }

 private:
  // Starts without a permit, so the first tryAcquire blocks until release().
  QSemaphore gate;
  // Atomic because the lambda sets it in the thread that emits the signal, not in the one that
  // built this object.
  std::atomic<bool> entered{false};
  bool released = false;
  // Declared last, because members are initialised in the order of their declaration: the
  // connection may call the lambda as soon as it is made, and by then the gate and the flag must
  // exist.
  QMetaObject::Connection hold;
};

// A text in which one passage of five words recurs in the next sentence.
const QByteArray catText = "the cat sat on the mat. the cat sat on the hat.";

}  // namespace

// QtTest runs the private slots in the order of their declaration, and runs a test once for each
// row of the function with the same name and "_data". The tests drive the real windows through
// their global pointers, while `ui->fake` stands in for the platform: it supplies the answers of
// dialogs and the clock, and records messages, opened pages and started programs.
class tst_TForm1 : public QObject {
  Q_OBJECT

 private slots:
  // Called before each test and again before each data row, so settings, file list and recorded
  // messages don't pass from one row to the next.
  void init() { ui = std::make_unique<UiFixture>(); }
  // Also called after a failed test. The old fixture must be gone before init() builds the next
  // one: assigning over it would construct the new fixture first and destroy the old one
  // afterwards, although both work on the same global windows.
  void cleanup() { ui.reset(); }

  void markedTextBeforeAnyRunShowsAMessage();
  void listOfPhrasesBeforeAnyRunShowsAMessage();
  void exportBeforeAnyRunShowsAMessage();

  void startUpShowsTheDefaults();
  void fileMenuItemsInOrder();
  void inputFilterHoldsItsDefaultsOnceTheWindowsExist();
  void fixedFuzzyItems_data();
  void fixedFuzzyItems();
  void otherFuzzyLevel_data();
  void otherFuzzyLevel();
  void taskSwitchingShowsAndHidesTheTable();
  void caseSensitivityToggles();
  void runWithAnEmptyListDoesNothing();
  void runWithNothingCheckedAsksForAFile();
  void runThatCannotReadKeepsThePreviousResults_data();
  void runThatCannotReadKeepsThePreviousResults();
  void aLongRunShowsItsProgressAndCancelKeepsThePreviousResults();
  void closingDuringARunCancelsItAndQuits_data();
  void closingDuringARunCancelsItAndQuits();
  void processingTime_data();
  void processingTime();
  void runOnAnEmptyFileLeavesTheWordLevelEmpty();
  void runFillsTheLabels();
  void versionComparisonFillsTheTableInListOrder();
  void markedTextOpensOnePagePerFileAndRewritesThem();
  void listOfPhrasesWritesIntoTheWorkingDirectory();
  void aFileThatWouldOverwriteAnInputStopsTheRun_data();
  void aFileThatWouldOverwriteAnInputStopsTheRun();
  void viewsNeverWriteOverAnInput_data();
  void viewsNeverWriteOverAnInput();
  void pagesThatCannotBeWrittenAreReported_data();
  void pagesThatCannotBeWrittenAreReported();
  void withoutAnAssociatedProgramTheFallBackIsStarted();
  void aPageThatCannotBeShownIsReported_data();
  void aPageThatCannotBeShownIsReported();
  void aLongWeightDescriptionKeepsTheWindowSize();
  void aRunsPagesSurviveTheViewAndTheExit();
  void destroyingTheWindowDeletesOnlyItsPages();
  void pagesChangedSinceTheWindowWroteThemSurviveIt_data();
  void pagesChangedSinceTheWindowWroteThemSurviveIt();
  void exportPhrasesAsCsvOrJsonByTheFilterOrTheName();
  void exportAsksBeforeItReplacesAFile();
  void exportCarriesTheSettingsOfTheRun();
  void exportCancelledOrUnwritable();
  void closingTheWindowAnnouncesTheEnd();
  void aMinimisedToolWindowComesBackFromItsMenuItem_data();
  void aMinimisedToolWindowComesBackFromItsMenuItem();
  void longNamesLoseTheirMiddleAndShowWholeAsTooltips();
  void theFileListHasTheKeyboardAgainAfterARun_data();
  void theFileListHasTheKeyboardAgainAfterARun();
  void f5RunsFromTheFileListAndShowsInTheTaskMenu();
  void everyWindowShowsTheProgramsIcon();

 private:
  // Null between cleanup() and the next init(), and for a moment in the test that rebuilds the
  // windows itself.
  std::unique_ptr<UiFixture> ui;
};

namespace {

// A file that cannot be opened gives a marker text rather than an empty array, so that a page that
// has disappeared is told apart from an empty one and shows up clearly in the failure output.
QByteArray contents(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

}  // namespace

// The command has to end at the message. The last three checks show that it went no further: no
// page was opened, no program was started, and the window holds no record of pages.
void tst_TForm1::markedTextBeforeAnyRunShowsAMessage() {
  Form1->Markedtext1->trigger();
  QCOMPARE(ui->fake.messages.size(), 1);
  QCOMPARE(ui->fake.messages[0].text,
           QStringLiteral("Nothing to show yet. You must first generate results by doing a repetitiveness check "
                          "or version comparison."));
  QCOMPARE(ui->fake.messages[0].caption, QStringLiteral("Iterlex."));
  QCOMPARE(ui->fake.messages[0].buttons, platform::Buttons::Ok);
  QCOMPARE(ui->fake.messages[0].icon, platform::Icon::Information);
  QVERIFY(ui->fake.opened.isEmpty());
  QVERIFY(ui->fake.started.isEmpty());
  QVERIFY(!Form1->markedFiles);
}

// As Marked text does: no empty page is written or opened.
void tst_TForm1::listOfPhrasesBeforeAnyRunShowsAMessage() {
  // The phrase list page goes into the working directory. Without this step a page written by
  // mistake would land elsewhere, and the check for phrases.html in the test's folder would pass
  // without proving anything.
  QDir::setCurrent(ui->folder.path());
  Form1->Listofphrases1->trigger();
  QCOMPARE(ui->fake.messages.size(), 1);
  QCOMPARE(ui->fake.messages[0].text,
           QStringLiteral("Nothing to show yet. You must first generate results by doing a repetitiveness check "
                          "or version comparison."));
  QCOMPARE(ui->fake.messages[0].caption, QStringLiteral("Iterlex."));
  QVERIFY(ui->fake.opened.isEmpty());
  QVERIFY(!QFile::exists(ui->path("phrases.html")));
  QVERIFY(!Form1->phrasesFile);
}

void tst_TForm1::exportBeforeAnyRunShowsAMessage() {
  // A file name is ready although no dialog should appear. If the export went ahead without
  // results, the dialog would be recorded and table.csv could be written, and both are checked
  // below.
  ui->fake.saveChoices = {ui->path("table.csv")};
  Form1->Exportphrases1->trigger();
  QCOMPARE(ui->fake.messages.size(), 1);
  QCOMPARE(ui->fake.messages[0].text,
           QStringLiteral("Nothing to export yet. You must first generate results by doing a repetitiveness check "
                          "or version comparison."));
  QCOMPARE(ui->fake.messages[0].caption, QStringLiteral("Iterlex."));
  QVERIFY(ui->fake.saveDialogs.isEmpty());
  QVERIFY(!QFile::exists(ui->path("table.csv")));
}

// Each setting is checked in both places that show it, the label in the window and the tick in the
// menu, since the two could start out of step.
void tst_TForm1::startUpShowsTheDefaults() {
  QCOMPARE(Form1->windowTitle(), QStringLiteral("Iterlex"));
  // The test with the long weight descriptions expects this same size, so a change of the design
  // has to be made in both.
  QCOMPARE(Form1->size(), QSize(652, 628));
  QCOMPARE(Form1->TaskLabel->text(), QStringLiteral("Repetitiveness."));
  QVERIFY(Form1->Repetitiveness1->isChecked());
  QVERIFY(!Form1->Morphs1->isChecked());
  QCOMPARE(Form1->CaseSensititvity->text(), QStringLiteral("no"));
  QVERIFY(!Form1->Casesensitiveanalysis1->isChecked());
  QCOMPARE(Form1->labelweightfunction->text(), QStringLiteral("Information-theoretical optimal ranking"));
  QCOMPARE(Form1->fuzzynessText->text(), QStringLiteral("no limit"));
  QCOMPARE(checkedFuzzyItem(), QStringLiteral("&No limit"));
  QCOMPARE(Form1->labelmin->text(), QStringLiteral("2"));
  QCOMPARE(Form1->labelmax->text(), QStringLiteral("unlimited"));
  QVERIFY(Form1->Results->StringGrid2->isHidden());
  QVERIFY(Form1->Results->Label1->isHidden());
  // This text stands until a run has measured its time. The test of a run with an empty list
  // relies on it to show that no run took place.
  QCOMPARE(Form1->Results->labeltime->text(), QStringLiteral("(Processing Time)"));
  for (const QString& text : valueTexts()) QVERIFY(text.isEmpty());
  QVERIFY(!Form1->markedFiles);
  QVERIFY(!Form1->phrasesFile);
}

void tst_TForm1::inputFilterHoldsItsDefaultsOnceTheWindowsExist() {
  // The fixture goes first, so that the filter is spoilt while no windows exist and only building
  // them anew can put the defaults back.
  ui.reset();
  // The filter is a global of the engine and outlives the windows. Every entry is overwritten, so
  // defaults left by the first fixture cannot make the checks below pass.
  for (iterlex::CharClass& entry : iterlex::inputFilter) entry = iterlex::WhiteSpace;
  ui = std::make_unique<UiFixture>();
  // One character from each of three classes, none of them the class that was just written
  // everywhere.
  QCOMPARE(iterlex::charClassOf(' '), iterlex::TokenDelimiter);
  QCOMPARE(iterlex::charClassOf('\\'), iterlex::Ignored);
  QCOMPARE(iterlex::charClassOf('.'), iterlex::SentenceDelimiter);
}

// The level 100 is shown as the word "sentence", not as "100%". No limit has no row here because
// the test goes back to it after each of the others.
void tst_TForm1::fixedFuzzyItems_data() {
  QTest::addColumn<QString>("item");
  QTest::addColumn<int>("level");
  QTest::addColumn<QString>("shown");
  QTest::newRow("sentence") << "&Sentence" << 100 << "sentence";
  QTest::newRow("95") << "&95%" << 95 << "95%";
  QTest::newRow("85") << "&85%" << 85 << "85%";
  QTest::newRow("75") << "&75%" << 75 << "75%";
  QTest::newRow("50") << "&50%" << 50 << "50%";
}

void tst_TForm1::fixedFuzzyItems() {
  QFETCH(QString, item);
  QFETCH(int, level);
  QFETCH(QString, shown);
  // The level in the engine, the label and the tick must change together; each is compared after
  // this one click.
  fuzzyItem(item)->trigger();
  QCOMPARE(iterlex::getFuzzyLevel(), level);
  QCOMPARE(Form1->fuzzynessText->text(), shown);
  QCOMPARE(checkedFuzzyItem(), item);
  // Going back within the same row shows that the tick also leaves the fixed item again, and that
  // level 0 is shown in words.
  Form1->Nolimit1->trigger();
  QCOMPARE(iterlex::getFuzzyLevel(), 0);
  QCOMPARE(Form1->fuzzynessText->text(), QStringLiteral("no limit"));
  QCOMPARE(checkedFuzzyItem(), QStringLiteral("&No limit"));
}

// Three outcomes are covered: a value that is accepted, a value that is refused with a message,
// and a cancelled dialog. In the last two the level, the label and the tick stay at 50.
void tst_TForm1::otherFuzzyLevel_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("cancel");
  QTest::addColumn<int>("level");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QString>("checked");
  QTest::addColumn<QString>("message");
  // The level in force before is 50.
  QTest::newRow("75 is a menu level") << "75" << false << 75 << "75%" << "&75%" << "";
  // A level without a menu item of its own is shown as the bare number, without a per cent sign,
  // and the tick goes to "Other...". The level 75 above is shown and ticked as if its own item had
  // been chosen.
  QTest::newRow("60 has no item") << "60" << false << 60 << "60" << "&Other..." << "";
  QTest::newRow("100") << "100" << false << 100 << "sentence" << "&Sentence" << "";
  QTest::newRow("0") << "0" << false << 0 << "no limit" << "&No limit" << "";
  // The range includes both its ends: 0 and 100 are accepted above, while 101 and -1, one step
  // outside, are refused.
  QTest::newRow("101") << "101" << false << 50 << "50%" << "&50%" << "Enter a value between 0 and 100";
  QTest::newRow("-1") << "-1" << false << 50 << "50%" << "&50%" << "Enter a value between 0 and 100";
  // The second character is the letter o, so the text begins like a number but is none. It gets a
  // message of its own, different from the one about the range.
  QTest::newRow("not a number") << "6o" << false << 50 << "50%" << "&50%" << "\"6o\" is not a whole number.";
  QTest::newRow("empty") << "" << false << 50 << "50%" << "&50%" << "\"\" is not a whole number.";
  // The typed value is valid, so only the cancelling can be the reason that the level stays at 50.
  QTest::newRow("cancelled") << "60" << true << 50 << "50%" << "&50%" << "";
}

void tst_TForm1::otherFuzzyLevel() {
  QFETCH(QString, typed);
  QFETCH(bool, cancel);
  QFETCH(int, level);
  QFETCH(QString, shown);
  QFETCH(QString, checked);
  QFETCH(QString, message);
  // Starts from 50 instead of the start-up level 0. Otherwise the row that types 0 would look the
  // same whether the value was taken over or ignored.
  Form1->N501->trigger();

  bool acceptedAtOnce = false;
  QString textAfterOk;
  // This plays the user while the dialog is shown. It has to be in place before Other1 is
  // triggered, and its captures by reference hold because the dialog is over when trigger()
  // returns.
  ui->fake.onDialog = [&](QDialog& dialog) {
    // The field keeps the text of an earlier opening, and the typed keys would be added to it.
    OtherFuzzyDlg->OtherFuzzyMatchLevel->clear();
    QTest::keyClicks(OtherFuzzyDlg->OtherFuzzyMatchLevel, typed);
    if (cancel) {
      OtherFuzzyDlg->CancelBtn->click();
      return;
    }
    OtherFuzzyDlg->OKBtn->click();
    // Read straight after the click, because it tells whether OK closed the dialog or refused the
    // value and left it open. In the second case the result is not yet Accepted.
    acceptedAtOnce = dialog.result() == QDialog::Accepted;
    textAfterOk = OtherFuzzyDlg->OtherFuzzyMatchLevel->text();
    // A refused value leaves the dialog waiting. Without this click the command could not come to
    // its end.
    if (!acceptedAtOnce) OtherFuzzyDlg->CancelBtn->click();  // the user gives up
  };
  Form1->Other1->trigger();

  QCOMPARE(ui->fake.dialogsShown, QStringList{QStringLiteral("OtherFuzzyDlg")});
  QCOMPARE(iterlex::getFuzzyLevel(), level);
  QCOMPARE(Form1->fuzzynessText->text(), shown);
  QCOMPARE(checkedFuzzyItem(), checked);
  if (message.isEmpty()) {
    QVERIFY(ui->fake.messages.isEmpty());
    // Without a message there are two possibilities: OK accepted the value at once, or the dialog
    // was cancelled before OK was reached and the flag kept its first value, false.
    QCOMPARE(acceptedAtOnce, !cancel);
  } else {
    QCOMPARE(ui->fake.messages.size(), 1);
    QCOMPARE(ui->fake.messages[0].text, message);
    QCOMPARE(ui->fake.messages[0].buttons, platform::Buttons::Ok);
    // The two kinds of refusal have different captions: a number outside the range has its own, a
    // text that is no number has the program's name.
    QCOMPARE(ui->fake.messages[0].caption, message.startsWith(QLatin1String("Enter"))
                                               ? QStringLiteral("Invalid fuzzy match level")
                                               : QStringLiteral("Iterlex."));
    QVERIFY(!acceptedAtOnce);
    // The refused text stays in the field, so the user can correct it rather than type it again.
    QCOMPARE(textAfterOk, typed);
  }
  QCOMPARE(OtherFuzzyDlg->OtherFuzzyMatchLevel->text(), typed);  // kept for the next opening
}

void tst_TForm1::taskSwitchingShowsAndHidesTheTable() {
  ui->listFiles({ui->writeFile("one.txt", catText), ui->writeFile("two.txt", catText)});
  Form1->Versioncomparison1->trigger();
  QVERIFY(iterlex::settings.versionComparison);
  QCOMPARE(Form1->TaskLabel->text(), QStringLiteral("Version comparison."));
  QVERIFY(!Form1->Results->StringGrid2->isHidden());
  QVERIFY(!Form1->Results->Label1->isHidden());
  // The table is filled once here. The rest of the test only switches tasks, so its later contents
  // can only come from this run.
  ui->run();
  QCOMPARE(Form1->Results->StringGrid2->rowCount(), 2);

  Form1->Repetitiveness1->trigger();
  QVERIFY(!iterlex::settings.versionComparison);
  QCOMPARE(Form1->TaskLabel->text(), QStringLiteral("Repetitiveness."));
  QVERIFY(Form1->Results->StringGrid2->isHidden());
  QVERIFY(Form1->Results->Label1->isHidden());

  // Leaving version comparison hides the table without emptying it: both rows are still there when
  // the task comes back, without another run.
  Form1->Versioncomparison1->trigger();
  QVERIFY(!Form1->Results->StringGrid2->isHidden());
  QCOMPARE(cell(0, 0), ui->path("one.txt"));
  QCOMPARE(cell(1, 0), ui->path("two.txt"));

  // Morphs is chosen straight from version comparison, so it has to clear that setting and hide
  // the table itself, just as Repetitiveness did above.
  Form1->Morphs1->trigger();
  QVERIFY(Form1->Morphs1->isChecked());
  QVERIFY(!iterlex::settings.versionComparison);
  QCOMPARE(Form1->TaskLabel->text(), QStringLiteral("Morphs."));
  QVERIFY(Form1->Results->StringGrid2->isHidden());
  Form1->Repetitiveness1->trigger();
  QVERIFY(!Form1->Morphs1->isChecked());
  QVERIFY(Form1->Repetitiveness1->isChecked());
}

// One item toggles the setting. After each click the setting, the label and the tick are compared,
// and the second click must bring all three back to the start.
void tst_TForm1::caseSensitivityToggles() {
  Form1->Casesensitiveanalysis1->trigger();
  QVERIFY(iterlex::settings.caseSensitive);
  QCOMPARE(Form1->CaseSensititvity->text(), QStringLiteral("yes"));
  QVERIFY(Form1->Casesensitiveanalysis1->isChecked());
  Form1->Casesensitiveanalysis1->trigger();
  QVERIFY(!iterlex::settings.caseSensitive);
  QCOMPARE(Form1->CaseSensititvity->text(), QStringLiteral("no"));
  QVERIFY(!Form1->Casesensitiveanalysis1->isChecked());
}

void tst_TForm1::runWithAnEmptyListDoesNothing() {
  // A marker planted by hand: a run that cleared or filled the labels would replace it. No file is
  // listed, so the 7 cannot be a count.
  Form1->Results->labeltypes->setText(QStringLiteral("7"));
  ui->run();
  QCOMPARE(Form1->Results->labeltypes->text(), QStringLiteral("7"));
  QCOMPARE(Form1->Results->labeltime->text(), QStringLiteral("(Processing Time)"));
  // An empty list is passed over in silence, unlike a list in which no file is checked, which
  // brings a warning.
  QVERIFY(ui->fake.messages.isEmpty());
}

void tst_TForm1::runWithNothingCheckedAsksForAFile() {
  const QString file = ui->writeFile("one.txt", catText);
  ui->listFiles({file});
  // A real run comes first, so that there are figures and a list of files for the refused run to
  // clear or keep.
  ui->run();
  // The text has seven types: the, cat, sat, on, mat, hat and the full stop. Other tests use the
  // same figure as a quick sign that a run has finished.
  QCOMPARE(Form1->Results->labeltypes->text(), QStringLiteral("7"));
  QCOMPARE(selectedFiles, std::vector<std::string>{file.toStdString()});

  FileList->CheckListBox1->item(0)->setCheckState(Qt::Unchecked);
  ui->run();
  QCOMPARE(ui->fake.messages.size(), 1);
  QCOMPARE(ui->fake.messages[0].text, QStringLiteral("You have to select at least one file from the file list."));
  QCOMPARE(ui->fake.messages[0].caption, QStringLiteral("Iterlex."));
  QCOMPARE(ui->fake.messages[0].buttons, platform::Buttons::Ok);
  QCOMPARE(ui->fake.messages[0].icon, platform::Icon::Warning);
  // Here the labels are cleared although no run took place. A file that cannot be read is treated
  // differently: its test expects the old figures to stay.
  for (const QString& text : valueTexts()) QVERIFY(text.isEmpty());
  QCOMPARE(selectedFiles, std::vector<std::string>{file.toStdString()});  // the last run's list stays
}

// The test fills in the full path for the place marker in the message. Both rows fail on reading,
// but each has a text of its own.
void tst_TForm1::runThatCannotReadKeepsThePreviousResults_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("message");
  QTest::newRow("missing") << "missing.txt" << "Cannot open %1 for reading";
  QTest::newRow("directory") << "folder" << "%1 is a directory, not a text file.";
}

// The first run gives figures, a time and a similarity for one file. The second one fails while
// reading, and every one of these must still be what the first run left.
void tst_TForm1::runThatCannotReadKeepsThePreviousResults() {
  QFETCH(QString, input);
  QFETCH(QString, message);
  const QString file = ui->writeFile("one.txt", catText);
  ui->listFiles({file});
  // The readings of the clock at the start and the end of the first run. They make its time a
  // known text, "0,042 CPU s", that can be looked for after the failed run.
  ui->fake.ticks = {0, 42};
  ui->run();
  const QStringList shown = valueTexts();
  // Without this check two sets of empty labels would compare equal below and the test would prove
  // nothing.
  QVERIFY(!shown[0].isEmpty());

  // Made in both rows, although only the second one opens it as if it were a text file.
  QDir().mkdir(ui->path("folder"));
  const QString unreadable = ui->path(input);
  ui->listFiles({unreadable});
  ui->run();
  QCOMPARE(ui->fake.messages.size(), 1);
  QCOMPARE(ui->fake.messages[0].text, message.arg(unreadable));
  QCOMPARE(ui->fake.messages[0].caption, QStringLiteral("Iterlex."));
  QCOMPARE(ui->fake.messages[0].buttons, platform::Buttons::Ok);
  QCOMPARE(ui->fake.messages[0].icon, platform::Icon::Warning);
  QCOMPARE(valueTexts(), shown);
  QCOMPARE(Form1->Results->labeltime->text(), QStringLiteral("0,042 CPU s"));
  QCOMPARE(selectedFiles, std::vector<std::string>{file.toStdString()});
  // One entry, for the one file of the first run: the failed run has not touched the engine's
  // results either.
  QCOMPARE(similarities.size(), size_t{1});
}

// The time is the difference of the two readings divided by the ticks per second: 1022 - 17 = 1005
// ticks at 1000 per second give "1,005". The decimal sign is a comma, and there are always three
// decimals, as the row with no elapsed time shows.
void tst_TForm1::processingTime_data() {
  QTest::addColumn<qint64>("perSecond");
  QTest::addColumn<qint64>("start");
  QTest::addColumn<qint64>("end");
  QTest::addColumn<QString>("shown");
  QTest::newRow("1005 ms") << qint64(1000) << qint64(17) << qint64(1022) << "1,005 CPU s";
  QTest::newRow("42 ms") << qint64(1000) << qint64(0) << qint64(42) << "0,042 CPU s";
  QTest::newRow("0 ms") << qint64(1000) << qint64(5) << qint64(5) << "0,000 CPU s";
  // 61234567 ticks at a million per second are 61.234567 seconds. The display cuts after the third
  // decimal; rounding would give 61,235.
  QTest::newRow("microsecond ticks") << qint64(1000000) << qint64(0) << qint64(61234567) << "61,234 CPU s";
}

void tst_TForm1::processingTime() {
  QFETCH(qint64, perSecond);
  QFETCH(qint64, start);
  QFETCH(qint64, end);
  QFETCH(QString, shown);
  ui->listFiles({ui->writeFile("one.txt", catText)});
  ui->fake.perSecond = perSecond;
  // The run takes the first value as its start and the second as its end, so the order in this
  // list matters.
  ui->fake.ticks = {start, end};
  ui->run();
  QCOMPARE(Form1->Results->labeltime->text(), shown);
}

void tst_TForm1::runOnAnEmptyFileLeavesTheWordLevelEmpty() {
  ui->listFiles({ui->writeFile("empty.txt", "")});
  ui->run();
  QCOMPARE(Form1->Results->labeltypes->text(), QStringLiteral("0"));
  QCOMPARE(Form1->Results->labeltokens->text(), QStringLiteral("0"));
  // The average is tokens divided by types, which would be 0 divided by 0 here. The label stays
  // empty instead of showing a number.
  QCOMPARE(Form1->Results->labelWordRepetitiveness->text(), QString());
  QCOMPARE(Form1->Results->fiducialTextLengthLabel->text(), QStringLiteral("0"));
  // The repetitiveness of an empty text is given as 1, the value of a text in which nothing
  // recurs, although its length is 0.
  QCOMPARE(Form1->Results->RepetitivenessLabel->text(), QStringLiteral("1.000000"));
  // There is no space before the per cent sign here, while the text for a file with words has one,
  // as in "( 17 % of all tokens in the text. )". The comparison is exact, so the two forms must be
  // kept apart.
  QCOMPARE(Form1->Results->realUnmatchedPercLabel->text(), QStringLiteral("( 0% of all tokens in the text. )"));
}

// One passage of five words, "the cat sat on the", claims both its
// occurrences; "mat" and "hat" stay free. 12 word tokens of 7 types (the full
// stop is a type), reduced length 2 + 5, text length 2 + 2 * 5.
void tst_TForm1::runFillsTheLabels() {
  ui->listFiles({ui->writeFile("cat.txt", catText)});
  ui->run();
  QCOMPARE(Form1->Results->labeltypes->text(), QStringLiteral("7"));
  QCOMPARE(Form1->Results->labeltokens->text(), QStringLiteral("12"));
  // 12 tokens divided by 7 types.
  QCOMPARE(Form1->Results->labelWordRepetitiveness->text(), QStringLiteral("1.714286"));
  QCOMPARE(Form1->Results->fiducialTextLengthLabel->text(), QStringLiteral("12"));
  QCOMPARE(Form1->Results->reducedTextLengthLabel->text(), QStringLiteral("7"));
  QCOMPARE(Form1->Results->reducedTextLengthLabel2->text(), QStringLiteral("7"));
  // The text length 12 divided by the reduced length 7. That this equals the word figure above is
  // a coincidence of this text, not a rule: there the 7 counts types, here it is 2 free words and
  // a passage of 5.
  QCOMPARE(Form1->Results->RepetitivenessLabel->text(), QStringLiteral("1.714286"));
  QCOMPARE(Form1->Results->realUnmatchedLabel->text(), QStringLiteral("2"));
  // 2 unmatched words of 12 are 16.67 per cent, shown rounded as 17. The table of the version
  // comparison cuts its percentages instead.
  QCOMPARE(Form1->Results->realUnmatchedPercLabel->text(), QStringLiteral("( 17 % of all tokens in the text. )"));
  QCOMPARE(Form1->Results->sumofphrasesLabel->text(), QStringLiteral("5"));
  QVERIFY(Form1->Results->StringGrid2->isHidden());
}

// The passage "the cat sat on the" lies in both checked files: 5 of the 6
// word tokens of the first file and 5 of the 9 of the third are claimed.
void tst_TForm1::versionComparisonFillsTheTableInListOrder() {
  const QString first = ui->writeFile("first.txt", "the cat sat on the mat.");
  const QString second = ui->writeFile("second.txt", "the cat sat on the rug.");
  const QString third = ui->writeFile("third.txt", "the cat sat on the hat. a dog ran.");
  // The second argument names the files that are left unchecked, so the run covers the first and
  // the third only.
  ui->listFiles({first, second, third}, {second});
  Form1->Versioncomparison1->trigger();
  ui->run();
  QCOMPARE(Form1->Results->StringGrid2->rowCount(), 2);
  QCOMPARE(cell(0, 0), first);
  // 5 of 6 are 83.3 per cent. The text in the cell ends with a space, which belongs to the
  // comparison.
  QCOMPARE(cell(0, 1), QStringLiteral("83 % "));
  // Rows follow the list but count only the checked files, so the third file stands in the second
  // row.
  QCOMPARE(cell(1, 0), third);
  // 5 of 9 are 55.6 per cent, and the table shows 55: the fraction is cut off, not rounded.
  QCOMPARE(cell(1, 1), QStringLiteral("55 % "));
  // Version comparison gives its results in the table alone; the labels for a single text stay
  // empty.
  for (const QString& text : valueTexts()) QVERIFY(text.isEmpty());
  QCOMPARE(selectedFiles, (std::vector<std::string>{first.toStdString(), third.toStdString()}));
}

void tst_TForm1::markedTextOpensOnePagePerFileAndRewritesThem() {
  const QString one = ui->writeFile("one.txt", catText);
  const QString two = ui->writeFile("two.txt", "the cat sat on the rug.");
  ui->listFiles({one, two});
  ui->run();
  // The run has written both pages already. They are removed so that finding them again proves
  // that the view wrote them.
  QFile::remove(one + ".html");
  QFile::remove(two + ".html");

  Form1->Markedtext1->trigger();
  QStringList opened = ui->fake.opened;
  // Sorted because the test asks only which pages were opened, not in which order.
  opened.sort();
  QCOMPARE(opened, (QStringList{one + ".html", two + ".html"}));
  QVERIFY(contents(one + ".html").contains("<html"));
  QVERIFY(contents(two + ".html").contains("<html"));
  QVERIFY(ui->fake.messages.isEmpty());
  QVERIFY(ui->fake.started.isEmpty());

  // Spoils one page to show that the view writes its pages anew each time instead of opening what
  // is there.
  ui->writeFile("one.txt.html", "stale");
  // The record goes on growing from one command to the next; emptied here, it counts the second
  // command alone.
  ui->fake.opened.clear();
  Form1->Markedtext1->trigger();
  QCOMPARE(ui->fake.opened.size(), 2);
  QVERIFY(contents(one + ".html").contains("<html"));
}

void tst_TForm1::listOfPhrasesWritesIntoTheWorkingDirectory() {
  // The file is chosen through the dialog rather than put into the list directly, because choosing
  // it there is what moves the working directory. For that reason this test does not set the
  // directory itself.
  ui->fake.fileChoices = {{ui->writeFile("cat.txt", catText)}};
  Form1->Open1->trigger();  // the folder of the file becomes the working directory
  ui->run();
  Form1->Listofphrases1->trigger();
  // The page is opened under its bare name, which is taken relative to the working directory. The
  // next line finds it in the folder of the chosen file.
  QCOMPARE(ui->fake.opened, QStringList{QStringLiteral("phrases.html")});
  const QByteArray page = contents(ui->path("phrases.html"));
  QVERIFY(page.contains("<html"));
  QVERIFY(page.contains("the cat sat on the"));
}

// In the first row the page of "a" would be "a.html", which is itself the second input. In the
// second row the word list would fall on the input of the same name. Only the first message names
// the folder; the word list is named relative to the working directory.
void tst_TForm1::aFileThatWouldOverwriteAnInputStopsTheRun_data() {
  QTest::addColumn<QStringList>("inputs");
  QTest::addColumn<bool>("morphs");
  QTest::addColumn<QString>("message");
  QTest::newRow("a page") << QStringList{"a", "a.html"} << false
                          << "%1/a.html is one of the input files; its marked-text page would overwrite it";
  QTest::newRow("the Morphs word list") << QStringList{"words.txt"} << true
                                        << "words.txt is one of the input files; the Morphs word list would overwrite it";
}

// The run stops before it writes anything: the inputs, the pages of the
// previous run and what the window shows stay as they were.
void tst_TForm1::aFileThatWouldOverwriteAnInputStopsTheRun() {
  QFETCH(QStringList, inputs);
  QFETCH(bool, morphs);
  QFETCH(QString, message);
  QDir::setCurrent(ui->folder.path());  // where the Morphs task writes words.txt
  const QString cat = ui->writeFile("cat.txt", catText);
  // A normal run first, to have figures, a time and a page that the refused run could damage.
  ui->listFiles({cat});
  ui->fake.ticks = {0, 42};
  ui->run();
  const QStringList shown = valueTexts();
  const QByteArray page = contents(cat + ".html");

  // Takes the first file out of the second run, so that its page can only change if the refused
  // run reaches back to it.
  FileList->CheckListBox1->item(0)->setCheckState(Qt::Unchecked);
  for (const QString& input : inputs) ui->listFiles({ui->writeFile(input, catText)});
  if (morphs) Form1->Morphs1->trigger();
  ui->run();
  QCOMPARE(ui->fake.messages.size(), 1);
  // Uses replace() because the second message has no place marker: it then stays as it is, whereas
  // arg() would print a warning about the missing marker.
  QCOMPARE(ui->fake.messages[0].text, message.replace(QStringLiteral("%1"), ui->folder.path()));
  QCOMPARE(ui->fake.messages[0].caption, QStringLiteral("Iterlex."));
  QCOMPARE(ui->fake.messages[0].buttons, platform::Buttons::Ok);
  QCOMPARE(ui->fake.messages[0].icon, platform::Icon::Warning);
  for (const QString& input : inputs) {
    QCOMPARE(contents(ui->path(input)), catText);
    // For the input "a" this is "a.html.html", the page of the other input. Nothing stands in the
    // way of that page, so its absence shows that the check covers all the files before the first
    // one is written.
    QVERIFY(!QFile::exists(ui->path(input + ".html.html")));
  }
  QVERIFY(!QFile::exists(ui->path("words.txt.html")));
  QCOMPARE(contents(cat + ".html"), page);
  QCOMPARE(valueTexts(), shown);
  QCOMPARE(Form1->Results->labeltime->text(), QStringLiteral("0,042 CPU s"));
  QCOMPARE(selectedFiles, std::vector<std::string>{cat.toStdString()});
}

// The third column is the part of the message that says what would have been written. The names of
// the menu items must match exactly, since the test searches the menus for them.
void tst_TForm1::viewsNeverWriteOverAnInput_data() {
  QTest::addColumn<QString>("view");
  QTest::addColumn<QString>("target");
  QTest::addColumn<QString>("what");
  // The target is a link to the input, or the input itself.
  QTest::newRow("marked text") << "&Marked text" << "in.txt.html" << "its marked-text page";
  QTest::newRow("list of phrases") << "&List of phrases" << "phrases.html" << "the phrase list page";
  QTest::newRow("export") << "E&xport phrases..." << "in.txt" << "the phrase table";
}

void tst_TForm1::viewsNeverWriteOverAnInput() {
  QFETCH(QString, view);
  QFETCH(QString, target);
  QFETCH(QString, what);
  QDir::setCurrent(ui->folder.path());
  const QString in = ui->writeFile("in.txt", catText);
  ui->listFiles({in});
  ui->run();
  const QString output = ui->path(target);
  // For the two pages the output becomes a link to the input: writing through it would change
  // in.txt although the names differ. The export needs no link because it is pointed at the input
  // directly.
  if (output != in) {
    // The run has written in.txt.html already, and a link cannot be created under a name that
    // exists. Where there is no such file, removing it does nothing.
    QFile::remove(output);
    QVERIFY(QFile::link(in, output));
  }
  // Only the export asks for a name; the two other views leave this choice unused.
  ui->fake.saveChoices = {output};
  // Searches both menus, since two of the commands are under View and the export is under File. A
  // name that matched nothing would show at once as a missing message.
  for (QAction* item : Form1->View->actions() + Form1->File->actions()) {
    if (item->text() == view) item->trigger();
  }
  QCOMPARE(ui->fake.messages.size(), 1);
  QCOMPARE(ui->fake.messages[0].text, output + " is one of the input files; " + what + " would overwrite it");
  QCOMPARE(ui->fake.messages[0].icon, platform::Icon::Warning);
  QCOMPARE(ui->fake.messages[0].buttons, platform::Buttons::Ok);
  QCOMPARE(contents(in), catText);
  // The link must still be a link: the view may neither write through it nor put a page of its own
  // in its place.
  QCOMPARE(QFileInfo(output).isSymLink(), output != in);
  QVERIFY(ui->fake.opened.isEmpty());
  QVERIFY(!Form1->markedFiles);
  QVERIFY(!Form1->phrasesFile);
}

// Both tasks write pages, and each shows its figures in its own place, so the failure is tried
// with both.
void tst_TForm1::pagesThatCannotBeWrittenAreReported_data() {
  QTest::addColumn<bool>("versionComparison");
  QTest::newRow("repetitiveness") << false;
  QTest::newRow("version comparison") << true;
}

// A run whose pages cannot be written shows its figures and then says in
// which folder and why; none of its pages is left. Each page that a view
// cannot write is named with the system's reason.
void tst_TForm1::pagesThatCannotBeWrittenAreReported() {
  QFETCH(bool, versionComparison);
  const QString first = ui->writeFile("first.txt", "the cat sat on the mat.");
  const QString second = ui->writeFile("second.txt", "the cat sat on the hat. a dog ran.");
  ui->listFiles({first, second});
  // A directory under the name of the page makes the writing fail, with a reason that is known in
  // advance. Only the second file's page is blocked.
  QDir().mkdir(second + ".html");
  QDir::setCurrent(ui->folder.path());
  // Blocks the phrase list page in the same way. The run does not write that page, so only the
  // view will report it.
  QDir().mkdir(ui->path("phrases.html"));
  if (versionComparison) Form1->Versioncomparison1->trigger();

  ui->run();
  if (versionComparison) {
    QCOMPARE(cell(0, 1), QStringLiteral("83 % "));
    QCOMPARE(cell(1, 1), QStringLiteral("55 % "));
  } else {
    // The two texts have 6 + 9 = 15 words. The passage of 5 occurs in both, and mat, hat, a, dog
    // and ran stay free, so the reduced length is 5 + 5 = 10, and 15 divided by 10 is 1.5.
    QCOMPARE(Form1->Results->RepetitivenessLabel->text(), QStringLiteral("1.500000"));
  }
  // Nothing blocked this page, yet it is not there: the pages of a run are kept all together or
  // not at all.
  QVERIFY(!QFile::exists(first + ".html"));
  Form1->Markedtext1->trigger();
  Form1->Listofphrases1->trigger();
  const QString reason = QStringLiteral(": Is a directory");
  // One message from the run and one from each view. Marked text names only the page of the second
  // file, the one that is blocked.
  QCOMPARE(ui->fake.messages.size(), 3);
  QCOMPARE(ui->fake.messages[0].text,
           QStringLiteral("The marked-text pages could not be written in ") + ui->folder.path() + reason);
  QCOMPARE(ui->fake.messages[0].icon, platform::Icon::Warning);
  QCOMPARE(ui->fake.messages[1].text, QStringLiteral("Cannot write ") + second + ".html" + reason);
  QCOMPARE(ui->fake.messages[2].text, QStringLiteral("Cannot write ") + ui->path("phrases.html") + reason);
  QCOMPARE(ui->fake.messages[2].caption, QStringLiteral("Iterlex."));
  // The view could write the first file's page but opens nothing once one of its pages has failed.
  QVERIFY(ui->fake.opened.isEmpty());
  QVERIFY(ui->fake.started.isEmpty());
}

void tst_TForm1::withoutAnAssociatedProgramTheFallBackIsStarted() {
  const QString one = ui->writeFile("one.txt", catText);
  ui->listFiles({one});
  ui->run();
  QDir::setCurrent(ui->folder.path());
  // Opening a page as a document fails from here on, while starting a program still works, so the
  // second way of showing a page is taken.
  ui->fake.documentsOpen = false;
  Form1->Markedtext1->trigger();
  Form1->Listofphrases1->trigger();
  QCOMPARE(ui->fake.started.size(), 2);
  // The two views fall back on different programs: the marked text on the one for documents, the
  // phrase list on the one for plain text.
  QCOMPARE(ui->fake.started[0].program, platform::documentFallbackProgram());
  QCOMPARE(ui->fake.started[0].argument, one + ".html");
  QCOMPARE(ui->fake.started[1].program, platform::textFallbackProgram());
  // The bare name is enough because the working directory is the folder of the page; the
  // marked-text page above is passed with its full path.
  QCOMPARE(ui->fake.started[1].argument, QStringLiteral("phrases.html"));
}

// The pages of a run are results: they stay when the program ends, also after
// View > Marked text has written them again under the same names, and after a
// later run over other files.
void tst_TForm1::aRunsPagesSurviveTheViewAndTheExit() {
  const QString one = ui->writeFile("one.txt", catText);
  const QString two = ui->writeFile("two.txt", "the cat sat on the rug. the cat sat on the mat.");
  ui->listFiles({one});
  ui->run();
  const QByteArray page = contents(one + ".html");
  // Makes sure that a marked page was really read, so that the comparisons further down have
  // something to compare.
  QVERIFY(page.contains("<span>"));
  Form1->Markedtext1->trigger();
  Form1->Markedtext1->trigger();  // deletes the view's previous pages, then writes them again
  QCOMPARE(contents(one + ".html"), page);
  FileList->CheckListBox1->item(0)->setCheckState(Qt::Unchecked);
  ui->listFiles({two});
  ui->run();
  Form1->Markedtext1->trigger();
  const QByteArray secondPage = contents(two + ".html");
  // Destroying the windows is what happens to them when the program ends, and it is when pages
  // that only a view wrote are deleted. The fixture stays, so the files can still be examined.
  destroyForms();
  QCOMPARE(contents(one + ".html"), page);
  QCOMPARE(contents(two + ".html"), secondPage);
  createForms();  // for the fixture to destroy
}

// The pages that only a view wrote go when the program ends: here the run
// could not write its page, View > Marked text could later. The phrase list
// page is deleted where it was written, even when the working directory has
// moved on to a folder with a page of the same name since.
void tst_TForm1::destroyingTheWindowDeletesOnlyItsPages() {
  const QString one = ui->writeFile("one.txt", catText);
  ui->listFiles({one});
  // A directory in place of the page keeps the run from writing it. That is what makes the page a
  // view's page later and not a result of the run.
  QVERIFY(QDir().mkdir(one + ".html"));
  ui->run();
  QCOMPARE(ui->fake.messages.size(), 1);  // the run's page could not be written
  // Clears the way, so that the view can now write the page that the run could not.
  QVERIFY(QDir().rmdir(one + ".html"));
  QDir::setCurrent(ui->folder.path());
  Form1->Markedtext1->trigger();
  Form1->Listofphrases1->trigger();
  QVERIFY(QFile::exists(one + ".html"));
  QVERIFY(QFile::exists(ui->path("phrases.html")));

  QTemporaryDir elsewhere;
  // Moves the working directory away after the page was written as "phrases.html". If the window
  // deleted by that relative name, it would now hit the file in the new folder.
  QDir::setCurrent(elsewhere.path());
  QFile theirs(elsewhere.filePath("phrases.html"));
  QVERIFY(theirs.open(QIODevice::WriteOnly));
  theirs.close();
  destroyForms();
  QVERIFY(!QFile::exists(one + ".html"));
  QVERIFY(!QFile::exists(ui->path("phrases.html")));
  // Only the name is the same; this file was not written by the window.
  QVERIFY(QFile::exists(elsewhere.filePath("phrases.html")));
  createForms();  // for the fixture to destroy
}

// A change can show in the size or only in the time of the last writing. Each row alters one page
// in one of these ways, since either must be enough to keep the page.
void tst_TForm1::pagesChangedSinceTheWindowWroteThemSurviveIt_data() {
  QTest::addColumn<bool>("grown");
  QTest::newRow("grown") << true;
  QTest::newRow("same size, touched") << false;
}

// The window deletes the pages of its views only while they are as it wrote
// them: a page the user has changed since is left alone. The pages of a run
// stay whatever happens.
void tst_TForm1::pagesChangedSinceTheWindowWroteThemSurviveIt() {
  QFETCH(bool, grown);
  const QString one = ui->writeFile("one.txt", catText);
  const QString two = ui->writeFile("two.txt", "the cat sat on the rug.");
  ui->listFiles({one, two});
  ui->run();
  // First the simple case: after a run without any view, both pages outlive the windows.
  destroyForms();
  QVERIFY(QFile::exists(one + ".html"));
  QVERIFY(QFile::exists(two + ".html"));
  // New windows know nothing of the pages written before. The run that follows writes them again,
  // so these windows begin with the same state as after a first run.
  createForms();
  ui->listFiles({one, two});
  ui->run();
  QDir::setCurrent(ui->folder.path());
  Form1->Markedtext1->trigger();
  Form1->Listofphrases1->trigger();
  const QString phrasesPage = ui->path("phrases.html");

  QByteArray changed[2];
  int i = 0;
  // The order gives the places in `changed`: 0 is the second file's marked page, 1 is the phrase
  // list page.
  for (const QString& page : {two + ".html", phrasesPage}) {
    if (grown) {
      QFile file(page);
      QVERIFY(file.open(QIODevice::Append));
      file.write("<!-- mine -->");
    } else {
      namespace fs = std::filesystem;
      // Sets the time one hour back and leaves the contents alone, so a comparison of sizes would
      // not notice the change.
      fs::last_write_time(page.toStdString(), fs::last_write_time(page.toStdString()) - std::chrono::hours(1));
    }
    // Read after the change, because this is the state that has to survive.
    changed[i++] = contents(page);
  }
  destroyForms();
  // This page was not changed by the test. It stays because a run wrote it, not because it
  // differs.
  QVERIFY(QFile::exists(one + ".html"));
  QCOMPARE(contents(two + ".html"), changed[0]);
  QCOMPARE(contents(phrasesPage), changed[1]);
  createForms();  // for the fixture to destroy
}

void tst_TForm1::fileMenuItemsInOrder() {
  QStringList items;
  // Separators have no text, so a dash stands for them; their place in the menu is thereby checked
  // too. The mnemonics belong to the expected texts.
  for (const QAction* item : Form1->File->actions())
    items << (item->isSeparator() ? QStringLiteral("-") : item->text());
  QCOMPARE(items, (QStringList{"&Add to file list...", "&Clear file list", "&Select from file list...",
                               "E&xport phrases...", "Export &pairs...", "-", "&Exit"}));
}

// The filter chosen decides the format, unless the name ends in .csv or
// .json; the dialog starts where the phrase list page goes, with the filter
// chosen last.
void tst_TForm1::exportPhrasesAsCsvOrJsonByTheFilterOrTheName() {
  const QString one = ui->writeFile("one.txt", catText);
  ui->listFiles({one});
  ui->run();
  const QString csvFilter = QStringLiteral("CSV table (*.csv)");
  const QString jsonFilter = QStringLiteral("JSON (*.json)");
  struct Case {
    QString name;
    QString filter;
    bool json;
  };
  // A name ending in .csv or .json wins over the filter, in capitals as well: "table.JSON" with
  // the CSV filter gives JSON. With any other ending, or none, the filter decides, so "table.txt"
  // with the JSON filter is JSON. The order of the cases counts, because later checks refer to the
  // fifth dialog.
  const Case cases[] = {
      {"table.csv", csvFilter, false}, {"table.JSON", csvFilter, true}, {"table", csvFilter, false},
      {"table2", jsonFilter, true},    {"table.txt", jsonFilter, true}, {"table3.csv", jsonFilter, false},
  };
  QDir::setCurrent(ui->folder.path());
  for (const Case& c : cases) {
    ui->fake.saveChoices = {ui->path(c.name)};
    ui->fake.saveFilters = {c.filter};
    Form1->Exportphrases1->trigger();
    const QByteArray written = contents(ui->path(c.name));
    // The first characters are enough to tell the formats apart: a JSON object opens with a brace,
    // a table with its row of column names. Reading under the exact name also shows that no ending
    // was added to it.
    QVERIFY2(written.startsWith(c.json ? "{" : "rank,words,wordCount,count,frequency,weight,"), qPrintable(c.name));
  }
  QVERIFY(ui->fake.messages.isEmpty());
  QVERIFY(ui->fake.questions.isEmpty());
  QCOMPARE(ui->fake.saveDialogs.size(), int(std::size(cases)));
  const platform::FileDialogOptions& first = ui->fake.saveDialogs[0];
  QCOMPARE(first.title, QStringLiteral("Export the list of phrases"));
  QCOMPARE(first.directory, QDir::currentPath());
  QCOMPARE(first.filters, (QStringList{csvFilter, jsonFilter}));
  QCOMPARE(first.selectedFilter, csvFilter);
  QCOMPARE(first.defaultExtension, QStringLiteral("csv"));
  QCOMPARE(first.fileName, QStringLiteral("phrases"));
  // The dialog must not ask about replacing a file, because the window does so itself after
  // checking that the file is no input. Otherwise the user would be asked twice, or asked about a
  // file that is refused anyway.
  QVERIFY(!first.confirmOverwrite);
  // The fifth dialog follows the one for "table2", where JSON was chosen. Both the filter and the
  // default ending carry over from it.
  QCOMPARE(ui->fake.saveDialogs[4].selectedFilter, jsonFilter);  // chosen the time before
  QCOMPARE(ui->fake.saveDialogs[4].defaultExtension, QStringLiteral("json"));

  const QByteArray csv = contents(ui->path("table.csv"));
  // Lines end with a carriage return and a line feed. The one phrase has rank 1, five words, and 2
  // for both count and frequency; the comparison stops before the weight, so a change of the
  // weighting leaves this test alone.
  QVERIFY2(csv.startsWith("rank,words,wordCount,count,frequency,weight,cumulativeRepetitiveness\r\n"
                          "1,the cat sat on the,5,2,2,"),
           csv.constData());
  // The name has no influence on the contents: the same format gives the same bytes.
  QCOMPARE(contents(ui->path("table")), csv);
  const QJsonObject json = QJsonDocument::fromJson(contents(ui->path("table.JSON"))).object();
  QCOMPARE(json.value("figures")["task"].toString(), QStringLiteral("repetitiveness"));
  QCOMPARE(json.value("figures")["files"][0]["name"].toString(), one);
  QCOMPARE(json.value("figures")["listedPhrases"].toInt(), 1);
  QCOMPARE(json.value("phrases")[0]["words"].toString(), QStringLiteral("the cat sat on the"));
  QCOMPARE(json.value("phrases")[0]["count"].toInt(), 2);
  QCOMPARE(contents(ui->path("table2")), contents(ui->path("table.JSON")));
}

// An existing file is replaced only when the user says so; the question
// comes after the check that the file is no input of the run.
void tst_TForm1::exportAsksBeforeItReplacesAFile() {
  const QString one = ui->writeFile("one.txt", catText);
  ui->listFiles({one});
  ui->run();
  const QString old = ui->writeFile("old.csv", "mine");
  ui->fake.saveChoices = {old, old};
  // The first answer refuses the replacement, the second allows it, so the same file is tried both
  // ways.
  ui->fake.answers = {false, true};
  Form1->Exportphrases1->trigger();
  QCOMPARE(contents(old), QByteArray("mine"));
  Form1->Exportphrases1->trigger();
  QVERIFY(contents(old).startsWith("rank,"));
  QCOMPARE(ui->fake.questions.size(), 2);
  QCOMPARE(ui->fake.questions[0].text, old + " already exists. Do you want to replace it?");
  QCOMPARE(ui->fake.questions[0].caption, QStringLiteral("Iterlex."));
  QVERIFY(ui->fake.messages.isEmpty());

  ui->fake.saveChoices = {one};
  // A yes is ready in case the question should come: then the input would be overwritten, and the
  // last check would show it.
  ui->fake.answers = {true};
  Form1->Exportphrases1->trigger();
  QCOMPARE(ui->fake.questions.size(), 2);  // refused before any question
  QCOMPARE(ui->fake.messages.size(), 1);
  QCOMPARE(contents(one), catText);
}

// The tables describe the run, whatever has been chosen since.
void tst_TForm1::exportCarriesTheSettingsOfTheRun() {
  const QString one = ui->writeFile("one.txt", catText);
  ui->listFiles({one});
  QDir::setCurrent(ui->folder.path());  // where the Morphs task writes words.txt
  // The run is made as Morphs, with the case ignored and without a fuzzy limit. All three are
  // changed after it, so the exported values tell whether they come from the run or from the
  // menus.
  Form1->Morphs1->trigger();
  ui->run();
  Form1->Repetitiveness1->trigger();
  Form1->Casesensitiveanalysis1->trigger();
  Form1->N501->trigger();
  ui->fake.saveChoices = {ui->path("table.json"), ui->path("morphs.csv")};
  Form1->Exportphrases1->trigger();
  const QJsonObject json = QJsonDocument::fromJson(contents(ui->path("table.json"))).object();
  QCOMPARE(json.value("figures")["task"].toString(), QStringLiteral("morphs"));
  QCOMPARE(json.value("settings")["caseSensitive"].toBool(), false);
  // The level in force during the run; by the time of the export the menu is at 50.
  QCOMPARE(json.value("settings")["fuzzyLevel"].toInt(), 0);
  // Morphs run the characters of a phrase together.
  const QString words = json.value("phrases")[0]["words"].toString();
  QVERIFY2(!words.isEmpty() && !words.contains(QLatin1Char(' ')), qPrintable(words));
}

void tst_TForm1::exportCancelledOrUnwritable() {
  const QString one = ui->writeFile("one.txt", catText);
  ui->listFiles({one});
  ui->run();
  // The names of all the files in the folder, so that a file written under any name would be
  // noticed.
  const QStringList before = QDir(ui->folder.path()).entryList(QDir::Files);
  // No file name has been prepared, which the fake dialog treats as the user cancelling it.
  Form1->Exportphrases1->trigger();  // cancelled
  QCOMPARE(QDir(ui->folder.path()).entryList(QDir::Files), before);
  QVERIFY(ui->fake.messages.isEmpty());

  // A directory under the chosen name cannot be written as a file. Only the beginning of the
  // message is compared; the reason after the colon is left open.
  QVERIFY(QDir(ui->folder.path()).mkdir("folder.csv"));
  ui->fake.saveChoices = {ui->path("folder.csv")};
  Form1->Exportphrases1->trigger();
  QCOMPARE(ui->fake.messages.size(), 1);
  QVERIFY2(ui->fake.messages[0].text.startsWith(QStringLiteral("Cannot write %1: ").arg(ui->path("folder.csv"))),
           qPrintable(ui->fake.messages[0].text));
  QCOMPARE(ui->fake.messages[0].caption, QStringLiteral("Iterlex."));
}

void tst_TForm1::closingTheWindowAnnouncesTheEnd() {
  QSignalSpy closed(Form1, &TForm1::closed);
  Form1->show();
  Form1->Exit1->trigger();
  // Exactly one signal: closing must not announce the end twice.
  QCOMPARE(closed.count(), 1);
  QVERIFY(!Form1->isVisible());
}

// The message has two forms. With one folder it names the folder once and lists bare file names;
// with two it lists the full path of each page.
void tst_TForm1::aPageThatCannotBeShownIsReported_data() {
  QTest::addColumn<bool>("twoFolders");
  QTest::newRow("one folder") << false;
  QTest::newRow("two folders") << true;
}

// One message for all the pages of a view: where they are, in the order of
// the file list, and how to see them.
void tst_TForm1::aPageThatCannotBeShownIsReported() {
  QFETCH(bool, twoFolders);
  const QString one = ui->writeFile("one.txt", catText);
  QDir().mkdir(ui->path("sub"));
  const QString two = ui->writeFile(twoFolders ? "sub/two.txt" : "two.txt", catText);
  ui->listFiles({one, two});
  ui->run();
  QDir::setCurrent(ui->folder.path());
  // Neither way of showing a page works now, neither opening it as a document nor starting a
  // program, so the message is all that is left to the user.
  ui->fake.documentsOpen = false;
  ui->fake.programsStart = false;
  Form1->Markedtext1->trigger();
  Form1->Listofphrases1->trigger();
  // A start was tried for each of the two marked pages and for the phrase list, but the two
  // failures of the marked text share one message.
  QCOMPARE(ui->fake.started.size(), 3);
  QCOMPARE(ui->fake.messages.size(), 2);
  const QString where = twoFolders ? "beside their input files:\n" + one + ".html\n" + two + ".html"
                                   : "in " + ui->folder.path() + ":\none.txt.html\ntwo.txt.html";
  QCOMPARE(ui->fake.messages[0].text,
           "No program to show the marked-text pages could be started. The marked-text pages are written " + where +
               "\n\nOpen them with a web browser (install one if there is none, for example firefox-esr or "
               "chromium), or open the folder in a file manager.");
  QCOMPARE(ui->fake.messages[1].text,
           "No program to show the phrase list page could be started. The phrase list page is written in " +
               ui->folder.path() +
               ":\nphrases.html\n\nOpen it with a web browser (install one if there is none, for example "
               "firefox-esr or chromium), or open the folder in a file manager.");
  for (const FakePlatform::Message& message : ui->fake.messages) {
    QCOMPARE(message.caption, QStringLiteral("Iterlex."));
    QCOMPARE(message.icon, platform::Icon::Warning);
    QCOMPARE(message.buttons, platform::Buttons::Ok);
  }
}

// The description wraps; the window keeps the size it was given.
void tst_TForm1::aLongWeightDescriptionKeepsTheWindowSize() {
  Form1->show();
  // Sizes mean something only once the window has been laid out on the screen.
  QVERIFY(QTest::qWaitForWindowExposed(Form1));
  for (iterlex::WeightFunction f : iterlex::allWeightFunctions) {
    Form1->labelweightfunction->setText(QString::fromUtf8(iterlex::weightDescription(f)));
    // Lets the layout react to the new text before the size is compared; a window that grew with
    // the text would do so here.
    QCoreApplication::processEvents();
    QCOMPARE(Form1->size(), QSize(652, 628));
    QLabel* label = Form1->labelweightfunction;
    // The height the wrapped text needs at the label's present width must fit into the label. A
    // fixed window size alone could hide a text that is cut off at the bottom.
    QVERIFY(label->heightForWidth(label->width()) <= label->height());
  }
}

// A run that goes on past half a second shows a modal progress dialog. From
// its start to its end nothing that could reach the engine's state can be
// used; Cancel leaves the previous run's figures, table, chart, values and
// pages exactly as they were.
void tst_TForm1::aLongRunShowsItsProgressAndCancelKeepsThePreviousResults() {
  const QString cat = ui->writeFile("cat.txt", catText);
  ui->listFiles({cat});
  ui->fake.ticks = {0, 42};
  ui->run();
  const QStringList shown = valueTexts();
  const QList<QPointF> points = PhraseChart->Series1->points();
  // An empty chart would compare equal to an empty chart later, so there must be points to lose.
  QVERIFY(!points.isEmpty());
  const QByteArray page = contents(cat + ".html");
  // The file now has another text. If the cancelled run left anything behind, the figures, the
  // chart or the page would differ from those kept above.
  ui->writeFile("cat.txt", "a text that would give other figures. a text that would give other figures.");

  // Made before the trigger, so that the worker is sure to be caught on its way into the second
  // stage.
  HeldRun held;
  QSignalSpy ended(Form1, &TForm1::runEnded);
  // The action returns while the run goes on in the background, and the checks that follow need
  // just that.
  Form1->Run1->trigger();
  QVERIFY(Form1->Analysis->inProgress());
  // The dialog does not appear at once but only after the run has lasted for a while, so a short
  // run does not make it flash up.
  QVERIFY(!Form1->RunProgress->isVisible());
  QCOMPARE(Form1->Results->labeltime->text(), QStringLiteral("(processing...)"));
  for (QAction* item : {Form1->Run1, Form1->Open1, Form1->Clearfilelist1, Form1->Markedtext1, Form1->Listofphrases1,
                        Form1->Repetitiveness1, Form1->Versioncomparison1, Form1->Morphs1, Form1->Casesensitiveanalysis1,
                        Form1->Inputfilter1, Form1->Weightfunctions1, Form1->N501, Form1->Other1}) {
    QVERIFY2(!item->isEnabled(), qPrintable(item->text()));
  }
  QVERIFY(!FileList->CheckListBox1->isEnabled());
  QVERIFY(!WeightDlg->isEnabled());
  QVERIFY(!FilterDlg->isEnabled());
  // Leaving the program and looking at the chart remain possible, in contrast to everything in the
  // list above.
  QVERIFY(Form1->Exit1->isEnabled());
  QVERIFY(Form1->Chartofphrases1->isEnabled());

  // The limit of 20 seconds lies below the 30 seconds for which the worker is held, so the wait
  // fails before the run could go on by itself.
  QTRY_VERIFY_WITH_TIMEOUT(Form1->RunProgress->isVisible(), 20000);
  QVERIFY(!Form1->RunProgress->isModal());  // the main window can still be closed
  // The second step is the stage at which the worker is held, so this text stands still long
  // enough to be read.
  QTRY_COMPARE(Form1->RunProgress->StageLabel->text(), QStringLiteral("Step 2 of 6: Finding repeated phrases"));
  QTest::mouseClick(Form1->RunProgress->CancelBtn, Qt::LeftButton);
  // Cancelling is only a request: the worker is still held and has not seen it. The disabled
  // button shows that the request was taken and cannot be repeated.
  QVERIFY(Form1->Analysis->cancelRequested());
  QVERIFY(!Form1->RunProgress->CancelBtn->isEnabled());
  // Only now can the worker go on, notice the request and end the run.
  held.release();
  QVERIFY(ended.wait(20000));

  QVERIFY(!Form1->RunProgress->isVisible());
  QVERIFY(ui->fake.messages.isEmpty());
  QCOMPARE(valueTexts(), shown);
  // The time of the earlier run has to come back, because the label said "(processing...)" in
  // between.
  QCOMPARE(Form1->Results->labeltime->text(), QStringLiteral("0,042 CPU s"));
  QCOMPARE(PhraseChart->Series1->points(), points);
  QCOMPARE(contents(cat + ".html"), page);
  QCOMPARE(selectedFiles, std::vector<std::string>{cat.toStdString()});
  QCOMPARE(Form1->Run1->isEnabled(), true);
  QVERIFY(FileList->CheckListBox1->isEnabled());
  QVERIFY(WeightDlg->isEnabled());
  QVERIFY(FilterDlg->isEnabled());
  QVERIFY(Form1->Casesensitiveanalysis1->isEnabled());
}

void tst_TForm1::closingDuringARunCancelsItAndQuits_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("File > Exit") << "exit";
  QTest::newRow("Ctrl+Q") << "ctrl+q";
  QTest::newRow("close box") << "close box";
}

// Closing the window during a run, while the progress dialog is up, cancels
// the run; the window closes, and the program ends, once the worker has given
// the engine back. The pages of the previous run stay as they were.
void tst_TForm1::closingDuringARunCancelsItAndQuits() {
  QFETCH(QString, how);
  const QString cat = ui->writeFile("cat.txt", catText);
  ui->listFiles({cat});
  ui->run();
  const QByteArray page = contents(cat + ".html");
  ui->writeFile("cat.txt", "a text that would give another page. a text that would give another page.");
  Form1->show();
  QVERIFY(QTest::qWaitForWindowExposed(Form1));
  // Holds the worker, so the closing is sure to meet a run in progress.
  HeldRun held;
  QSignalSpy closed(Form1, &TForm1::closed);
  Form1->Run1->trigger();
  QTRY_VERIFY_WITH_TIMEOUT(Form1->RunProgress->isVisible(), 20000);
  QVERIFY(!QGuiApplication::modalWindow());  // nothing keeps the main window from closing
  // The three ways reach the window differently: through the action, through the keyboard
  // shortcut, and through a close request to the native window, as the title bar would send it.
  if (how == "exit")
    Form1->Exit1->trigger();
  else if (how == "ctrl+q")
    QTest::keyClick(Form1, Qt::Key_Q, Qt::ControlModifier);
  else
    Form1->windowHandle()->close();
  // The window has accepted the wish to close but stays until the worker has finished; it may not
  // go while the run is still using the engine.
  QVERIFY(Form1->isVisible());
  QVERIFY(Form1->Analysis->cancelRequested());
  QCOMPARE(Form1->RunProgress->StageLabel->text(), QStringLiteral("Cancelling..."));
  held.release();
  // The signal comes only after the release above, so the order of closing after the run has ended
  // is tested too.
  QVERIFY(closed.wait(20000));
  QVERIFY(!Form1->isVisible());
  QVERIFY(!Form1->Analysis->inProgress());
  QVERIFY(ui->fake.messages.isEmpty());
  QCOMPARE(contents(cat + ".html"), page);
}

// The second column is the object name of the window that has to appear. Three items lead to the
// file list, and each must bring it back by itself.
void tst_TForm1::aMinimisedToolWindowComesBackFromItsMenuItem_data() {
  QTest::addColumn<QString>("item");
  QTest::addColumn<QString>("window");
  QTest::newRow("View > File list") << "&File list" << "FileList";
  QTest::newRow("File > Select from file list") << "&Select from file list..." << "FileList";
  QTest::newRow("File > Add to file list (Ctrl+O)") << "&Add to file list..." << "FileList";
  QTest::newRow("View > Chart of phrases") << "&Chart of phrases" << "PhraseChart";
  QTest::newRow("Options > Weight functions") << "&Weight functions..." << "WeightDlg";
  QTest::newRow("Options > Input filters") << "&Input filters..." << "FilterDlg";
}

// The menu item shows the window normal again, in front and active.
void tst_TForm1::aMinimisedToolWindowComesBackFromItsMenuItem() {
  QFETCH(QString, item);
  QFETCH(QString, window);
  Form1->show();
  QWidget* tool = nullptr;
  // The windows are found by object name, since the data rows hold only text. If a name changed,
  // the pointer would stay null and the check after the loop would stop the test.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == window) tool = w;
  }
  QVERIFY(tool);
  tool->show();
  // The window must really be on the screen before it is minimised, or the state would be set on a
  // window that was never shown.
  QVERIFY(QTest::qWaitForWindowExposed(tool));
  tool->showMinimized();
  QVERIFY(tool->isMinimized());
  for (QMenu* menu : {Form1->File, Form1->View, Form1->Options1}) {
    for (QAction* action : menu->actions()) {
      if (action->text() == item) action->trigger();
    }
  }
  QVERIFY(!tool->isMinimized());
  QVERIFY(tool->isVisible());
  // The window system decides about the active window in its own time, so this waits, whereas the
  // two states above are set at once.
  QTRY_VERIFY(tool->isActiveWindow());
}

// Two files of one deep folder: the table and the list shorten them in the
// middle, so that their own names show, and give the whole name on hovering;
// the table's name column grows with the window.
void tst_TForm1::longNamesLoseTheirMiddleAndShowWholeAsTooltips() {
  const QString deep = QStringLiteral("a folder with a long name/and another one inside it/and a third one");
  // A deep path makes the names longer than the column. The two files differ only near their ends,
  // which is the part that shortening in the middle keeps visible.
  QVERIFY(QDir(ui->folder.path()).mkpath(deep));
  const QString one = ui->writeFile(deep + "/chapter one, first version.txt", "the cat sat on the mat.");
  const QString two = ui->writeFile(deep + "/chapter one, second version.txt", "the cat sat on the mat.");
  ui->listFiles({one, two});
  Form1->Versioncomparison1->trigger();
  Form1->show();
  FileList->show();
  QVERIFY(QTest::qWaitForWindowExposed(FileList));
  ui->run();

  QTableWidget* table = Form1->Results->StringGrid2;
  QListWidget* list = FileList->CheckListBox1;
  QCOMPARE(table->textElideMode(), Qt::ElideMiddle);
  // With wrapping on, a long name could be broken over several lines instead of being shortened.
  QVERIFY(!table->wordWrap());
  QCOMPARE(list->textElideMode(), Qt::ElideMiddle);
  for (int row = 0; row < 2; ++row) {
    const QString name = row == 0 ? one : two;
    QCOMPARE(table->item(row, 0)->toolTip(), name);
    QCOMPARE(list->item(row)->toolTip(), name);
    // The names are wider than their places, which are as wide as the view.
    QVERIFY(table->fontMetrics().horizontalAdvance(name) > table->columnWidth(0));
    QCOMPARE(list->visualItemRect(list->item(row)).width(), list->viewport()->width());
  }
  const int narrow = table->columnWidth(0);
  Form1->resize(Form1->width() + 300, Form1->height());
  // The name column takes up the whole 300 pixels by which the window grew, and the column with
  // the percentages keeps its width. The layout follows the resize later, hence the waiting
  // comparison.
  QTRY_COMPARE(table->columnWidth(0), narrow + 300);
  QCOMPARE(table->columnWidth(1), 312);
}

void tst_TForm1::theFileListHasTheKeyboardAgainAfterARun_data() {
  QTest::addColumn<bool>("withProgress");
  QTest::newRow("short run") << false;
  QTest::newRow("run with the progress dialog") << true;
}

// The list is disabled during a run, which takes the keyboard from it: once
// the run has ended it has the keyboard again, in the window that was active.
void tst_TForm1::theFileListHasTheKeyboardAgainAfterARun() {
  QFETCH(bool, withProgress);
  ui->listFiles({ui->writeFile("cat.txt", catText)});
  Form1->show();
  Form1->Files1->trigger();
  QVERIFY(QTest::qWaitForWindowActive(FileList));
  QVERIFY(FileList->CheckListBox1->hasFocus());
  // Optional because only one of the two rows holds the worker. A HeldRun can be neither copied
  // nor moved, since its lambda points to the object, so it is built in place.
  std::optional<HeldRun> held;
  if (withProgress) held.emplace();
  QSignalSpy ended(Form1, &TForm1::runEnded);
  // The key goes to the list itself, which has the keyboard, as it would when a user presses it
  // there.
  QTest::keyClick(FileList->CheckListBox1, Qt::Key_F5);
  QVERIFY(Form1->Analysis->inProgress());
  QVERIFY(!FileList->CheckListBox1->hasFocus());
  if (withProgress) {
    QTRY_VERIFY_WITH_TIMEOUT(Form1->RunProgress->isVisible(), 20000);
    // Makes another window active on purpose, so that the list has to get the keyboard back from
    // the dialog and not just keep its window active.
    Form1->RunProgress->activateWindow();
    QTRY_VERIFY(Form1->RunProgress->isActiveWindow());
    held->release();
  }
  QVERIFY(ended.wait(20000));
  // The activation comes from the window system and may take a moment after the run has ended.
  QTRY_VERIFY(FileList->isActiveWindow());
  QVERIFY(FileList->CheckListBox1->hasFocus());
  QCOMPARE(Form1->Results->labeltypes->text(), QStringLiteral("7"));
}

// F5 is the program's: it runs from the file list window too, where files are
// checked, and the Task menu shows it.
void tst_TForm1::f5RunsFromTheFileListAndShowsInTheTaskMenu() {
  QVERIFY(Form1->P1->actions().contains(Form1->Run1));
  QCOMPARE(Form1->Run1->shortcut(), QKeySequence(Qt::Key_F5));
  ui->listFiles({ui->writeFile("cat.txt", catText)});
  // With no file checked, the command answers with its message at once, so the test needs no run
  // to see that F5 arrived from this window.
  FileList->CheckListBox1->item(0)->setCheckState(Qt::Unchecked);
  Form1->show();
  Form1->Files1->trigger();
  QVERIFY(QTest::qWaitForWindowActive(FileList));
  QTest::keyClick(FileList->CheckListBox1, Qt::Key_F5);
  // Exactly one message: the key must not trigger the command twice, once in each window.
  QCOMPARE(ui->fake.messages.size(), 1);
  QCOMPARE(ui->fake.messages[0].text, QStringLiteral("You have to select at least one file from the file list."));
}

void tst_TForm1::everyWindowShowsTheProgramsIcon() {
  for (QWidget* window : QList<QWidget*>{Form1, FileList, PhraseChart, WeightDlg, FilterDlg, OtherFuzzyDlg}) {
    QVERIFY2(!window->windowIcon().isNull(), qPrintable(window->objectName()));
    // An icon can be set and still hold no picture. A list of sizes shows that there is an image
    // to draw.
    QVERIFY(!window->windowIcon().availableSizes().isEmpty());
  }
}

// Supplies the main function with the application object that the windows need. The moc file has
// to be included at the end because the class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_MAIN(tst_TForm1)
#include "tst_repunit.moc"
