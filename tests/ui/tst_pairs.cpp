// The pair matrix after a Version comparison of three files: its cells,
// colours and names, sorting, the side-by-side page of a double-clicked cell
// and the export of the pair table.
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QtTest>
#include <memory>

#include "engine/settings.h"
#include "ui/analysisrun.h"
#include "ui/pairs.h"
#include "ui/repunit.h"
#include "tests/ui/ui_fixture.h"

namespace {

QString text(int row, int column, int role = Qt::DisplayRole) {
  return PairMatrix->Matrix->model()->index(row, column).data(role).toString();
}

// Triggers the item, and waits until the pairs it asks for are compared.
void triggerAndWait(QAction* item) {
  QSignalSpy compared(Form1->Analysis, &AnalysisRun::pairsFinished);
  item->trigger();
  if (Form1->Analysis->inProgress()) QVERIFY(compared.wait(60000));
}

QString rowName(int row) {
  return PairMatrix->Matrix->model()->headerData(row, Qt::Vertical, Qt::DisplayRole).toString();
}

}  // namespace

class tst_TPairMatrix : public QObject {
  Q_OBJECT

 private slots:
  void init() { ui = std::make_unique<UiFixture>(); }
  void cleanup() { ui.reset(); }

  void noPairsBeforeAVersionComparison();
  void matrixOfThreeFiles();
  void doubleClickWritesAndOpensThePairPage();
  void exportsThePairTable();
  void twoFilesComeCompared();

 private:
  // Runs a Version comparison of a, b and c, in that order.
  void runThree() {
    files = {ui->writeFile("a.txt", "the cat sat on the mat. the dog ran away."),
             ui->writeFile("b.txt", "the cat sat on the mat."), ui->writeFile("c.txt", "a bird sang.")};
    ui->listFiles(files);
    Form1->Versioncomparison1->trigger();
    ui->run();
  }

  std::unique_ptr<UiFixture> ui;
  QStringList files;
};

void tst_TPairMatrix::noPairsBeforeAVersionComparison() {
  Form1->Pairs1->trigger();
  QCOMPARE(ui->fake.messages.size(), 1);
  QVERIFY(ui->fake.messages[0].text.contains("No Version comparison"));
  QVERIFY(!PairMatrix->isVisible());

  ui->listFiles({ui->writeFile("a.txt", "x y. x y."), ui->writeFile("b.txt", "x y.")});
  ui->run();  // the task Repetitiveness
  Form1->Pairs1->trigger();
  QCOMPARE(ui->fake.messages.size(), 2);
  QVERIFY(ui->fake.messages[1].text.contains("was not one"));
  QVERIFY(!PairMatrix->isVisible());
}

void tst_TPairMatrix::matrixOfThreeFiles() {
  runThree();
  QVERIFY(!PairMatrix->compared());  // they are compared when asked for
  triggerAndWait(Form1->Pairs1);
  QVERIFY(ui->fake.messages.isEmpty());
  QVERIFY(PairMatrix->isVisible());
  QAbstractItemModel* cells = PairMatrix->Matrix->model();
  QCOMPARE(cells->rowCount(), 3);
  QCOMPARE(cells->columnCount(), 3);
  // Row a, column b: the share of a's ten words that recur in b, and back.
  QCOMPARE(text(0, 1), QStringLiteral("60.00"));
  QCOMPARE(text(1, 0), QStringLiteral("100.00"));
  QCOMPARE(text(0, 2), QStringLiteral("0.00"));
  QCOMPARE(text(1, 1), QStringLiteral("\u2014"));
  QCOMPARE(cells->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), PairMatrixModel::heat(1.0));
  QVERIFY(PairMatrixModel::heat(1.0) != PairMatrixModel::heat(0.0));
  QCOMPARE(text(0, 1, Qt::ToolTipRole),
           QStringLiteral("%1: 60.00 % of its 10 words recur in %2 (6 words)").arg(files[0], files[1]));
  QCOMPARE(rowName(0), QStringLiteral("a.txt"));
  QCOMPARE(cells->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(), files[2]);

  // Sorted by the column of a, the rows go by their share in a: b, c, then a itself.
  // A click on a heading: the rows most similar first.
  QHeaderView* heading = PairMatrix->Matrix->horizontalHeader();
  QTest::mouseClick(heading->viewport(), Qt::LeftButton, {},
                    QPoint(heading->sectionViewportPosition(0) + heading->sectionSize(0) / 2, heading->height() / 2));
  QCOMPARE(QStringList({rowName(0), rowName(1), rowName(2)}), QStringList({"b.txt", "c.txt", "a.txt"}));
  QCOMPARE(text(0, 0), QStringLiteral("100.00"));
  PairMatrix->ListOrderBtn->click();
  QCOMPARE(QStringList({rowName(0), rowName(1), rowName(2)}), QStringList({"a.txt", "b.txt", "c.txt"}));
}

void tst_TPairMatrix::doubleClickWritesAndOpensThePairPage() {
  runThree();
  triggerAndWait(Form1->Pairs1);
  QTableView* matrix = PairMatrix->Matrix;
  // The settings of the run are those of the page, whatever they are now.
  iterlex::setMinWords(6);
  const QPoint cell = matrix->visualRect(matrix->model()->index(1, 0)).center();
  QVERIFY(matrix->viewport()->rect().contains(cell));
  QTest::mouseClick(matrix->viewport(), Qt::LeftButton, {}, cell);
  QTest::mouseDClick(matrix->viewport(), Qt::LeftButton, {}, cell);
  QCOMPARE(ui->fake.opened.size(), 1);
  const QString page = ui->fake.opened[0];
  QCOMPARE(QFileInfo(page).fileName(), QStringLiteral("pair-1-2.html"));
  QFile file(page);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  QVERIFY(bytes.contains("60.00 % of its 10 words"));
  QVERIFY(bytes.contains("<a class=\"shared\" id=\"b1\" href=\"#a1\">the cat sat on the mat</a>"));
  QCOMPARE(iterlex::settings.minWords, 6);
  file.close();

  // The page goes with the program, as the other views' pages do.
  ui.reset();
  QVERIFY(!QFile::exists(page));
}

void tst_TPairMatrix::exportsThePairTable() {
  runThree();
  ui->fake.saveChoices = {ui->path("pairs.json")};
  triggerAndWait(Form1->Exportpairs1);
  QVERIFY(ui->fake.messages.isEmpty());
  QCOMPARE(ui->fake.saveDialogs[0].fileName, QStringLiteral("pairs"));
  QCOMPARE(ui->fake.saveDialogs[0].title, QStringLiteral("Export the pairs"));
  QCOMPARE(ui->fake.saveDialogs[0].filters, (QStringList{"CSV table (*.csv)", "JSON (*.json)"}));
  QFile file(ui->path("pairs.json"));
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
  QCOMPARE(table["files"].toArray().size(), 3);
  const QJsonArray pairs = table["pairs"].toArray();
  QCOMPARE(pairs.size(), 6);
  QCOMPARE(pairs[0].toObject()["similarity"].toDouble(), 0.6);
  QCOMPARE(pairs[2].toObject()["a"].toString(), files[1]);
  QCOMPARE(pairs[2].toObject()["similarity"].toDouble(), 1.0);
}

// The run of two files is their pair's own run: nothing is left to compare.
void tst_TPairMatrix::twoFilesComeCompared() {
  ui->listFiles({ui->writeFile("a.txt", "the cat sat on the mat. the dog ran away."),
                 ui->writeFile("b.txt", "the cat sat on the mat.")});
  Form1->Versioncomparison1->trigger();
  ui->run();
  QVERIFY(PairMatrix->compared());
  Form1->Pairs1->trigger();
  QVERIFY(!Form1->Analysis->inProgress());
  QCOMPARE(text(0, 1), QStringLiteral("60.00"));
  QCOMPARE(text(1, 0), QStringLiteral("100.00"));
}

QTEST_MAIN(tst_TPairMatrix)
#include "tst_pairs.moc"
