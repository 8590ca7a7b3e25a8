// The file list: adding files through the open dialog and the command line,
// and clearing the list.
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QtTest>
#include <memory>

#include "ui/Files.h"
#include "ui/application.h"
#include "ui/repunit.h"
#include "tests/ui/ui_fixture.h"

namespace {

QStringList listed() {
  QStringList names;
  for (int i = 0; i < FileList->CheckListBox1->count(); ++i) {
    const QListWidgetItem* item = FileList->CheckListBox1->item(i);
    names << item->text() + (item->checkState() == Qt::Checked ? QStringLiteral(" [x]") : QStringLiteral(" [ ]"));
  }
  return names;
}

}  // namespace

class tst_TFileList : public QObject {
  Q_OBJECT

 private slots:
  void init() { ui = std::make_unique<UiFixture>(); }
  void cleanup() { ui.reset(); }

  void design();
  void addingShowsTheListThenAddsTheChosenFilesChecked();
  void theDialogOpensWithTheTxtPatternEveryTime();
  void cancellingAddsNothing();
  void aFileAddedTwiceIsReadTwice();
  void clearingEmptiesTheListAndTheTable();
  void commandLineFilesAreListedChecked();

 private:
  std::unique_ptr<UiFixture> ui;
};

void tst_TFileList::design() {
  QCOMPARE(FileList->windowTitle(), QStringLiteral("File list"));
  QCOMPARE(FileList->size(), QSize(389, 171));
  QVERIFY(FileList->isHidden());
  QVERIFY(!(FileList->CheckListBox1->focusPolicy() & Qt::TabFocus));
}

void tst_TFileList::addingShowsTheListThenAddsTheChosenFilesChecked() {
  const QStringList three = {ui->path("a.txt"), ui->path("b.txt"), ui->path("c.txt")};
  ui->fake.fileChoices = {three};
  Form1->Open1->trigger();
  QVERIFY(FileList->isVisible());
  QCOMPARE(listed(), (QStringList{three[0] + " [x]", three[1] + " [x]", three[2] + " [x]"}));
  // The folder of the files chosen is now the working directory.
  QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(ui->folder.path()).canonicalFilePath());
}

void tst_TFileList::theDialogOpensWithTheTxtPatternEveryTime() {
  ui->fake.fileChoices = {{ui->path("notes.md")}, {ui->path("other.html")}};
  Form1->Open1->trigger();
  Form1->Open1->trigger();
  QCOMPARE(ui->fake.fileDialogs.size(), 2);
  for (const platform::FileDialogOptions& options : ui->fake.fileDialogs) {
    QCOMPARE(options.defaultExtension, QStringLiteral("txt"));
    QCOMPARE(options.fileName, QStringLiteral("*.txt"));
    QVERIFY(options.multipleSelection);
  }
}

void tst_TFileList::cancellingAddsNothing() {
  const QString before = QDir::currentPath();
  Form1->Open1->trigger();
  QCOMPARE(FileList->CheckListBox1->count(), 0);
  QCOMPARE(QDir::currentPath(), before);
}

void tst_TFileList::aFileAddedTwiceIsReadTwice() {
  const QString file = ui->writeFile("a.txt", "one two. one two.");
  ui->fake.fileChoices = {{file}, {file}};
  Form1->Open1->trigger();
  Form1->Open1->trigger();
  QCOMPARE(listed(), (QStringList{file + " [x]", file + " [x]"}));
  Form1->Run();
  QCOMPARE(selectedFiles, (std::vector<std::string>{file.toStdString(), file.toStdString()}));
}

void tst_TFileList::clearingEmptiesTheListAndTheTable() {
  ui->listFiles({ui->writeFile("a.txt", "one two. one two."), ui->writeFile("b.txt", "one two.")});
  Form1->Versioncomparison1->trigger();
  Form1->Run();
  QCOMPARE(Form1->StringGrid2->rowCount(), 2);

  Form1->Clearfilelist1->trigger();
  QCOMPARE(FileList->CheckListBox1->count(), 0);
  QCOMPARE(Form1->StringGrid2->rowCount(), 0);
  QCOMPARE(selectedFiles.size(), size_t{2});  // the last run's list stays for its pages

  Form1->labeltime->setText(QStringLiteral("unchanged"));
  Form1->Run();
  QCOMPARE(Form1->labeltime->text(), QStringLiteral("unchanged"));
  QVERIFY(ui->fake.messages.isEmpty());
}

void tst_TFileList::commandLineFilesAreListedChecked() {
  QDir::setCurrent(ui->folder.path());
  addFilesFromCommandLine({QStringLiteral("a.txt"), ui->path("b.txt")});
  const QString here = QDir::current().absoluteFilePath(QStringLiteral("a.txt"));
  QCOMPARE(listed(), (QStringList{here + " [x]", ui->path("b.txt") + " [x]"}));
}

QTEST_MAIN(tst_TFileList)
#include "tst_Files.moc"
