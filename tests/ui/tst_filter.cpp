// The input filter dialog: the rows it shows and how they change the table.
#include <QLabel>
#include <QTableWidget>
#include <QtTest>
#include <memory>

#include "engine/charclass.h"
#include "ui/filter.h"
#include "ui/repunit.h"
#include "tests/ui/ui_fixture.h"

namespace {

// A cell that was never given an item reads as an empty string, so callers can't tell it from one
// whose text is empty.
QString cell(int row, int column) {
  const QTableWidgetItem* item = FilterDlg->StringGrid1->item(row, column);
  return item ? item->text() : QString();
}

// Scrolls first, because the rectangle of a row out of view lies outside the viewport and the
// clicks would miss it. The single click comes before the double click because an item view takes
// a double click only on the cell last pressed. Both go to the viewport, whose coordinates
// visualRect uses.
void doubleClickRow(int row) {
  QTableWidget* grid = FilterDlg->StringGrid1;
  const QModelIndex index = grid->model()->index(row, 1);
  grid->scrollTo(index);
  const QPoint centre = grid->visualRect(index).center();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
}

}  // namespace

// Each test starts with the filter dialog open on a new fixture. Rows are numbered by character
// code, so row 65 is "A", with the name in column 0 and the class in column 1. The tests send
// mouse and key events to the grid, then read the cells back and, where the engine's table
// matters, iterlex::inputFilter or charClassOf as well.
class tst_TFilterDlg : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    ui = std::make_unique<UiFixture>();
    // The fixture has to exist before Form1 is used. The action returns with the dialog still
    // open, so the tests need no callback.
    Form1->Inputfilter1->trigger();
  }
  void cleanup() { ui.reset(); }

  void design();
  void rowsAtStart_data();
  void rowsAtStart();
  void doubleClicksCycleTheClass();
  void keysActAsADoubleClick_data();
  void keysActAsADoubleClick();
  void onlyTheTopRowOfASelectionChanges();
  void theLastRowChangesNothing();
  void theGridGrowsAndTheLegendNamesEveryClass();

 private:
  std::unique_ptr<UiFixture> ui;
};

void tst_TFilterDlg::design() {
  QVERIFY(FilterDlg->isVisible());
  QCOMPARE(FilterDlg->windowTitle(), QStringLiteral("Filter"));
  // Rows 0 to 255 stand for the character codes; row 256 is an extra one with both cells blank.
  QCOMPARE(FilterDlg->StringGrid1->rowCount(), 257);
  QCOMPARE(FilterDlg->StringGrid1->columnCount(), 2);
  QCOMPARE(FilterDlg->StringGrid1->currentRow(), 32);
  QCOMPARE(cell(256, 0), QString());
  QCOMPARE(cell(256, 1), QString());
}

void tst_TFilterDlg::rowsAtStart_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("cls");
  QTest::newRow("blank") << 32 << " (blank)" << "token delimiter";
  // The escapes make two backslashes in the cell here, but only one before the letter in the rows
  // for bell, tab and carriage return.
  QTest::newRow("backslash") << 92 << "\\\\ (backslash)" << "ignored";
  QTest::newRow("A") << 65 << "A" << "part of token";
  QTest::newRow("full stop") << 46 << "." << "sentence delimiter";
  QTest::newRow("NUL") << 0 << "NUL" << "token delimiter";
  QTest::newRow("SOH") << 1 << "SOH" << "atomic token";
  QTest::newRow("ESC") << 27 << "ESC" << "atomic token";
  QTest::newRow("US") << 31 << "US" << "atomic token";
  QTest::newRow("DEL") << 127 << "DEL" << "atomic token";
  // The control codes from 0x80 on go by their abbreviations like those below 32, yet they start
  // as part of a token, where ESC or US is an atomic token.
  QTest::newRow("0x80") << 0x80 << "PAD" << "part of token";
  QTest::newRow("0x85") << 0x85 << "NEL" << "part of token";
  QTest::newRow("0x9F") << 0x9F << "APC" << "part of token";
  QTest::newRow("no-break space") << 0xA0 << "NBSP (no-break space)" << "part of token";
  QTest::newRow("soft hyphen") << 0xAD << "SHY (soft hyphen)" << "part of token";
  QTest::newRow("bell") << 7 << "\\a (audible bell)" << "ignored";
  QTest::newRow("tab") << 9 << "\\t (tab)" << "token delimiter";
  QTest::newRow("carriage return") << 13 << "\\r (carriage return)" << "ignored";
  QTest::newRow("comma") << 44 << "," << "atomic token";
  // The name is built from the code, so the test does not depend on the encoding of this source.
  QTest::newRow("e acute") << 0xE9 << QString(QChar(0xE9)) << "part of token";
}

void tst_TFilterDlg::rowsAtStart() {
  QFETCH(int, row);
  QFETCH(QString, name);
  QFETCH(QString, cls);
  QCOMPARE(cell(row, 0), name);
  QCOMPARE(cell(row, 1), cls);
}

// The blank starts as a token delimiter, so the first double click gives "sentence delimiter" and
// the sixth brings it back to where it began.
void tst_TFilterDlg::doubleClicksCycleTheClass() {
  const QStringList cycle = {"sentence delimiter", "part of token", "ignored",
                             "atomic token",       "white space",   "token delimiter"};
  for (const QString& cls : cycle) {
    doubleClickRow(32);
    QCOMPARE(cell(32, 1), cls);
    // The engine must have changed along with the cell; a new text in the grid alone is not
    // enough.
    QCOMPARE(QString::fromLatin1(iterlex::charClassText(iterlex::charClassOf(32))), cls);
  }
  QCOMPARE(iterlex::charClassOf(32), iterlex::TokenDelimiter);
}

// Row 65 starts as "part of token". One step of the cycle makes it "ignored", and a key that does
// nothing leaves it as it was.
void tst_TFilterDlg::keysActAsADoubleClick_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("after");
  QTest::newRow("Enter") << int(Qt::Key_Return) << "ignored";
  QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << "ignored";
  QTest::newRow("space") << int(Qt::Key_Space) << "ignored";
  QTest::newRow("a letter") << int(Qt::Key_X) << "part of token";
}

void tst_TFilterDlg::keysActAsADoubleClick() {
  QFETCH(int, key);
  QFETCH(QString, after);
  QTableWidget* grid = FilterDlg->StringGrid1;
  grid->setCurrentCell(65, 0);
  QTest::keyClick(grid, Qt::Key(key));
  QCOMPARE(cell(65, 1), after);
  // Enter must be used up by the grid and not close the dialog.
  QVERIFY(FilterDlg->isVisible());
}

void tst_TFilterDlg::onlyTheTopRowOfASelectionChanges() {
  QTableWidget* grid = FilterDlg->StringGrid1;
  // The current cell is the middle row of the selection 65 to 67, so a change in row 65 shows that
  // the top of the selection counts, not the current cell.
  grid->setCurrentCell(66, 0);
  grid->setRangeSelected(QTableWidgetSelectionRange(65, 0, 67, 1), true);
  QTest::keyClick(grid, Qt::Key_Return);
  QCOMPARE(cell(65, 1), QStringLiteral("ignored"));
  QCOMPARE(cell(66, 1), QStringLiteral("part of token"));
  QCOMPARE(cell(67, 1), QStringLiteral("part of token"));
}

// Row 256 has no entry in the filter, whose last index is 255. The whole table is compared before
// and after, so a write to any other character would show as well.
void tst_TFilterDlg::theLastRowChangesNothing() {
  iterlex::CharClass before[256];
  std::copy(std::begin(iterlex::inputFilter), std::end(iterlex::inputFilter), before);
  doubleClickRow(256);
  // The double click has made row 256 the current one, so the key acts on it too.
  QTest::keyClick(FilterDlg->StringGrid1, Qt::Key_Space);
  QVERIFY(std::equal(std::begin(before), std::end(before), std::begin(iterlex::inputFilter)));
  QCOMPARE(cell(256, 1), QString());
}

// The heading stays on one line, the legend lists the six classes in the
// order a double click goes through them, and the grid takes the room the
// dialog is given.
void tst_TFilterDlg::theGridGrowsAndTheLegendNamesEveryClass() {
  QVERIFY(QTest::qWaitForWindowExposed(FilterDlg));
  QCOMPARE(FilterDlg->size(), QSize(401, 232));
  QVERIFY(!FilterDlg->Label19->wordWrap());
  // A label that does not wrap is cut off when it is narrower than its size hint.
  QVERIFY(FilterDlg->Label19->width() >= FilterDlg->Label19->sizeHint().width());
  QStringList legend;
  for (QLabel* label : {FilterDlg->Label15, FilterDlg->Label16, FilterDlg->Label17, FilterDlg->Label18,
                        FilterDlg->Label20, FilterDlg->Label21}) {
    QVERIFY(label->isVisible());
    legend << label->text();
  }
  QStringList classes;
  // The class values run from 1 to 6 in the order of the cycle, so the legend has to follow the
  // numbering of the enum.
  for (int c = 1; c <= 6; ++c) classes << QString::fromLatin1(iterlex::charClassText(iterlex::CharClass(c)));
  QCOMPARE(legend, classes);

  QTableWidget* grid = FilterDlg->StringGrid1;
  const QSize before = grid->size();
  FilterDlg->resize(600, 700);
  // The layout may follow the resize a little later, hence the retry. The grid must gain all 468
  // pixels of height, and then all 199 of width.
  QTRY_COMPARE(grid->height(), before.height() + 700 - 232);
  QCOMPARE(grid->width(), before.width() + 600 - 401);
  QVERIFY(grid->rowAt(grid->viewport()->height() - 1) >= 25);  // more than 25 rows in view
}

QTEST_MAIN(tst_TFilterDlg)
#include "tst_filter.moc"
