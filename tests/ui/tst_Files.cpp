// The file list: adding files through the open dialog, by dropping them and
// from the command line; the keyboard; removing and clearing.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QTableWidget>
#include <QtTest>
#include <memory>

#include "ui/Files.h"
#include "ui/application.h"
#include "ui/formstyle.h"
#include "ui/repunit.h"
#include "tests/ui/ui_fixture.h"

namespace {

// Gives each row as its text and its check mark, so that one comparison covers order, names and
// states: a checked "a.txt" reads "a.txt [x]".
QStringList listed() {
  QStringList names;
  for (int i = 0; i < FileList->CheckListBox1->count(); ++i) {
    const QListWidgetItem* item = FileList->CheckListBox1->item(i);
    names << item->text() + (item->checkState() == Qt::Checked ? QStringLiteral(" [x]") : QStringLiteral(" [ ]"));
  }
  return names;
}

}  // namespace

// Qt Test calls init and cleanup around every test function and every data row, so no test sees
// the files or recorded messages of another. A slot ending in _data is no test itself: it fills
// the table for the test of the same name.
class tst_TFileList : public QObject {
  Q_OBJECT

 private slots:
  void init() { ui = std::make_unique<UiFixture>(); }
  // Destroyed here and not by the next init, whose assignment would build the new fixture before
  // the old one is gone; two would then exist at once.
  void cleanup() { ui.reset(); }

  void design();
  void addingShowsTheListThenAddsTheChosenFilesChecked();
  void theDialogOpensWithAnEmptyNameAndNoExtensionEveryTime();
  void cancellingAddsNothing();
  void aFileAddedTwiceIsReadTwice();
  void clearingEmptiesTheListAndTheTable();
  void commandLineFilesAreListedChecked();
  void droppedFilesJoinTheList_data();
  void droppedFilesJoinTheList();
  void theKeyboardMovesTogglesAndRemoves();
  void theMenuItemRemovesTheSelectedFiles();
  void theWindowOpensBesideTheMainWindow();
  void placesBesideTheMainWindowOnScreensOfSeveralSizes_data();
  void placesBesideTheMainWindowOnScreensOfSeveralSizes();

 private:
  std::unique_ptr<UiFixture> ui;
};

void tst_TFileList::design() {
  QCOMPARE(FileList->windowTitle(), QStringLiteral("File list"));
  QCOMPARE(FileList->size(), QSize(389, 171));
  QVERIFY(FileList->isHidden());
  // Tab must not lead to the list; theKeyboardMovesTogglesAndRemoves expects it to have the focus
  // anyway once the window is opened.
  QVERIFY(!(FileList->CheckListBox1->focusPolicy() & Qt::TabFocus));
}

void tst_TFileList::addingShowsTheListThenAddsTheChosenFilesChecked() {
  // Only names are needed here: a file does not have to exist to be listed.
  const QStringList three = {ui->path("a.txt"), ui->path("b.txt"), ui->path("c.txt")};
  ui->fake.fileChoices = {three};
  Form1->Open1->trigger();
  QVERIFY(FileList->isVisible());
  QCOMPARE(listed(), (QStringList{three[0] + " [x]", three[1] + " [x]", three[2] + " [x]"}));
  // The folder of the files chosen is now the working directory.
  QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(ui->folder.path()).canonicalFilePath());
}

// A name typed without an extension ("GPL-2") is taken as it is. The dialog
// lists the text files, and every file on request.
void tst_TFileList::theDialogOpensWithAnEmptyNameAndNoExtensionEveryTime() {
  // One answer for each of the two showings. The second dialog must again start with an empty
  // name, although "notes.md" was chosen in the first.
  ui->fake.fileChoices = {{ui->path("notes.md")}, {ui->path("GPL-2")}};
  Form1->Open1->trigger();
  Form1->Open1->trigger();
  QCOMPARE(ui->fake.fileDialogs.size(), 2);
  for (const platform::FileDialogOptions& options : ui->fake.fileDialogs) {
    QVERIFY(options.defaultExtension.isEmpty());
    QVERIFY(options.fileName.isEmpty());
    QVERIFY(options.multipleSelection);
    QCOMPARE(options.filters, (QStringList{"Text files (*.txt)", "All files (*)"}));
    QCOMPARE(options.selectedFilter, QStringLiteral("Text files (*.txt)"));
    QCOMPARE(options.title, QStringLiteral("Add to file list"));
  }
  QCOMPARE(listed(), (QStringList{ui->path("notes.md") + " [x]", ui->path("GPL-2") + " [x]"}));
}

void tst_TFileList::cancellingAddsNothing() {
  const QString before = QDir::currentPath();
  // No answer is queued in fileChoices, so the fake returns an empty list, as a cancelled dialog
  // does.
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
  ui->run();
  // The duplicate must survive the run too: the engine's own list holds the path twice, not merged
  // into one.
  QCOMPARE(selectedFiles, (std::vector<std::string>{file.toStdString(), file.toStdString()}));
}

void tst_TFileList::clearingEmptiesTheListAndTheTable() {
  ui->listFiles({ui->writeFile("a.txt", "one two. one two."), ui->writeFile("b.txt", "one two.")});
  // With the version comparison on, the table is expected to hold a row for each of the two files,
  // which gives the clearing below something to remove.
  Form1->Versioncomparison1->trigger();
  ui->run();
  QCOMPARE(Form1->Results->StringGrid2->rowCount(), 2);

  Form1->Clearfilelist1->trigger();
  QCOMPARE(FileList->CheckListBox1->count(), 0);
  QCOMPARE(Form1->Results->StringGrid2->rowCount(), 0);
  QCOMPARE(selectedFiles.size(), size_t{2});  // the last run's list stays for its pages

  // A marker text: a run that really took place would replace it with its time. That it stays, and
  // that no message appears, shows that running with an empty list does nothing, silently.
  Form1->Results->labeltime->setText(QStringLiteral("unchanged"));
  ui->run();
  QCOMPARE(Form1->Results->labeltime->text(), QStringLiteral("unchanged"));
  QVERIFY(ui->fake.messages.isEmpty());
}

void tst_TFileList::commandLineFilesAreListedChecked() {
  // A relative name is completed from the working directory, so that is set to a known folder
  // first.
  QDir::setCurrent(ui->folder.path());
  addFilesFromCommandLine({QStringLiteral("a.txt"), ui->path("b.txt")});
  // Built from the current directory and not with ui->path, since the system may report the same
  // folder under another name, for example with a symbolic link resolved.
  const QString here = QDir::current().absoluteFilePath(QStringLiteral("a.txt"));
  QCOMPARE(listed(), (QStringList{here + " [x]", ui->path("b.txt") + " [x]"}));
}

namespace {

// The caller owns the result and must keep it until the drop is over, as the events hold only a
// pointer to it.
QMimeData* carrying(const QStringList& names) {
  auto* data = new QMimeData;
  QList<QUrl> urls;
  for (const QString& name : names) urls << QUrl::fromLocalFile(name);
  data->setUrls(urls);
  return data;
}

// Drags the data onto the window and drops it there when the window takes it.
bool drop(QWidget* window, const QMimeData* data) {
  const QPoint middle = window->rect().center();
  // sendEvent returns after the window has handled the event, so isAccepted is already the
  // window's answer. As in a real drag, a window that refuses the enter event gets no drop.
  QDragEnterEvent enter(middle, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent dropped(QPointF(middle), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &dropped);
  // True says only that the window took the drag, not that a file was added: the empty folder
  // below is accepted and adds none.
  return true;
}

}  // namespace

void tst_TFileList::droppedFilesJoinTheList_data() {
  QTest::addColumn<bool>("ontoTheList");
  QTest::newRow("main window") << false;
  QTest::newRow("file list") << true;
}

// Files are added checked, in the order of the drag, and their folder becomes
// the working directory. A folder adds the text files (*.txt) it holds
// itself, by name; a folder without any is named in a message.
void tst_TFileList::droppedFilesJoinTheList() {
  QFETCH(bool, ontoTheList);
  QWidget* window = ontoTheList ? static_cast<QWidget*>(FileList) : Form1;
  const QString one = ui->writeFile("one.txt", "one two.");
  const QString gpl = ui->writeFile("GPL-2", "three four.");
  QVERIFY(QDir().mkpath(ui->path("folder/sub")));
  QVERIFY(QDir().mkdir(ui->path("empty")));
  // "b.TXT" checks that the extension is matched in either case, and it is written before "a.txt"
  // so that the order by name cannot come from the order of creation. "notes.md" and "sub/c.txt"
  // must be left out.
  const QString b = ui->writeFile("folder/b.TXT", "five six.");
  const QString a = ui->writeFile("folder/a.txt", "seven eight.");
  ui->writeFile("folder/notes.md", "nine.");
  ui->writeFile("folder/sub/c.txt", "ten.");

  const std::unique_ptr<QMimeData> files(carrying({one, ui->path("folder"), gpl}));
  QVERIFY(drop(window, files.get()));
  // The folder's files take the folder's place in the drag, between "one.txt" and "GPL-2". The
  // latter has no extension and is still added, because it was dragged itself.
  QCOMPARE(listed(), (QStringList{one + " [x]", a + " [x]", b + " [x]", gpl + " [x]"}));
  QVERIFY(ui->fake.messages.isEmpty());
  // Compared in canonical form, as the temporary folder may be reached through a symbolic link.
  // The dragged "folder" does not become the working directory, its parent does.
  QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(ui->folder.path()).canonicalFilePath());

  const std::unique_ptr<QMimeData> empty(carrying({ui->path("empty")}));
  QVERIFY(drop(window, empty.get()));
  // Still the four files of the first drop.
  QCOMPARE(listed().size(), 4);
  QCOMPARE(ui->fake.messages.size(), 1);
  QCOMPARE(ui->fake.messages[0].text,
           "No text file (*.txt) was added from " + ui->path("empty") +
               ": a folder adds the text files it holds itself, not those of its subfolders. Other files can be "
               "added with File > Add to file list...");
  QCOMPARE(ui->fake.messages[0].caption, QStringLiteral("Iterlex."));

  // This name is neither a file nor a folder, so the drag is already refused on entering the
  // window.
  const std::unique_ptr<QMimeData> nothing(carrying({ui->path("missing.txt")}));
  QVERIFY(!drop(window, nothing.get()));
}

void tst_TFileList::theKeyboardMovesTogglesAndRemoves() {
  ui->listFiles({ui->path("a.txt"), ui->path("b.txt"), ui->path("c.txt")});
  Form1->Files1->trigger();
  // A widget has the keyboard focus only while its window is active, and activation arrives later
  // through the event loop; without the wait hasFocus could still be false.
  QVERIFY(QTest::qWaitForWindowActive(FileList));
  QListWidget* list = FileList->CheckListBox1;
  QVERIFY(list->hasFocus());
  QCOMPARE(list->currentRow(), 0);
  QTest::keyClick(list, Qt::Key_Down);
  QCOMPARE(list->currentRow(), 1);
  QTest::keyClick(list, Qt::Key_Space);
  QCOMPARE(listed(), (QStringList{ui->path("a.txt") + " [x]", ui->path("b.txt") + " [ ]", ui->path("c.txt") + " [x]"}));
  QTest::keyClick(list, Qt::Key_Space);
  QCOMPARE(list->item(1)->checkState(), Qt::Checked);
  QTest::keyClick(list, Qt::Key_Delete);
  QCOMPARE(listed(), (QStringList{ui->path("a.txt") + " [x]", ui->path("c.txt") + " [x]"}));
  QCOMPARE(list->currentRow(), 1);  // the next file
  // The current row is now the last one, so after this removal the selection has to move up to
  // "a.txt" for the next Delete to empty the list.
  QTest::keyClick(list, Qt::Key_Delete);
  QTest::keyClick(list, Qt::Key_Delete);
  QCOMPARE(list->count(), 0);
  // Delete in an empty list, where there is no current row, must be harmless.
  QTest::keyClick(list, Qt::Key_Delete);
}

void tst_TFileList::theMenuItemRemovesTheSelectedFiles() {
  ui->listFiles({ui->path("a.txt"), ui->path("b.txt"), ui->path("c.txt")});
  QListWidget* list = FileList->CheckListBox1;
  QVERIFY(list->actions().contains(FileList->Remove1));
  // Two rows that are not neighbours: once row 0 is gone, "c.txt" is row 1 and no longer row 2, so
  // a removal that went by the old numbers from the top would miss it.
  list->item(0)->setSelected(true);
  list->item(2)->setSelected(true);
  FileList->Remove1->trigger();
  QCOMPARE(listed(), QStringList{ui->path("b.txt") + " [x]"});
}

// The screen of the tests is 800 pixels wide: the windows are made to fit on it side by side.
void tst_TFileList::theWindowOpensBesideTheMainWindow() {
  Form1->setGeometry(10, 10, 300, 300);
  FileList->resize(200, 100);
  Form1->show();
  Form1->Files1->trigger();
  // QRect::right() is the last column inside the rectangle, so adding 9 leaves 8 free pixels: a
  // frame ending in column 309 puts the list at 318.
  QCOMPARE(FileList->frameGeometry().topLeft(), QPoint(Form1->frameGeometry().right() + 9, Form1->frameGeometry().top()));
  // Moved by the user, it stays there.
  FileList->hide();
  FileList->move(40, 50);
  Form1->Files1->trigger();
  QCOMPARE(FileList->pos(), QPoint(40, 50));
}

void tst_TFileList::placesBesideTheMainWindowOnScreensOfSeveralSizes_data() {
  // The expected places follow from a gap of 8 pixels. At 1920 by 1080 the main window starts at
  // ((1920 - 652) / 2, (1080 - 628) / 2) = (634, 226) and ends before 1286, so the list starts at
  // 1294. The chart goes below the list, at 226 + 171 + 8 = 405.
  QTest::addColumn<QSize>("screen");
  QTest::addColumn<QRect>("fileList");
  QTest::addColumn<QRect>("chart");
  // The main window, 652 by 628, is centred; the file list (389 by 171) opens
  // first, then the chart (388 by 481). Frames are left out.
  QTest::newRow("1920 by 1080: both right, the chart below")
      << QSize(1920, 1080) << QRect(1294, 226, 389, 171) << QRect(1294, 405, 388, 481);
  // The main window ends before 357 + 652 = 1009, so the list starts at 1017 and 1366 - 1017 = 349
  // pixels are left, for list and chart alike.
  QTest::newRow("1366 by 768: both right, a little narrower")
      << QSize(1366, 768) << QRect(1017, 70, 349, 171) << QRect(1017, 249, 349, 481);
  // Here 1280 - 974 = 306 pixels are left, still above the 259 and 258 that the test passes as two
  // thirds of the widths.
  QTest::newRow("1280 by 1024: both right, narrower")
      << QSize(1280, 1024) << QRect(974, 198, 306, 171) << QRect(974, 377, 306, 481);
  // Only 1024 - 846 = 178 pixels are left, too few even when narrowed. Both windows keep their
  // full width and end at the screen's right edge: 1024 - 389 = 635 and 1024 - 388 = 636.
  QTest::newRow("1024 by 768: no room beside, over the right part, inside the screen")
      << QSize(1024, 768) << QRect(635, 70, 389, 171) << QRect(636, 249, 388, 481);
}

void tst_TFileList::placesBesideTheMainWindowOnScreensOfSeveralSizes() {
  QFETCH(QSize, screen);
  QFETCH(QRect, fileList);
  QFETCH(QRect, chart);
  const QRect room(QPoint(0, 0), screen);
  const QRect main(QPoint((screen.width() - 652) / 2, (screen.height() - 628) / 2), QSize(652, 628));
  const QRect placedList = placeBeside(QSize(389, 171), main, {}, room, 389 * 2 / 3);
  QCOMPARE(placedList, fileList);
  // The list's place is handed over as taken, which sends the chart below it; the order of the two
  // calls therefore matters.
  const QRect placedChart = placeBeside(QSize(388, 481), main, {placedList}, room, 388 * 2 / 3);
  QCOMPARE(placedChart, chart);
  QVERIFY(room.contains(placedList) && room.contains(placedChart));
}

// Supplies a main function that creates the application object, which must exist before any
// widget. The moc output is included after it because the Q_OBJECT class is defined in a source
// file and not in a header.
QTEST_MAIN(tst_TFileList)
#include "tst_Files.moc"
