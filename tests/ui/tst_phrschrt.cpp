// The chart window: its design, the points a run sends it, and values the fit
// gives when it is undetermined.
#include <QAbstractAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QScatterSeries>
#include <QListWidget>
#include <QValueAxis>
#include <QtTest>
#include <cmath>
#include <memory>

#include "ui/Files.h"
#include "ui/phrschrt.h"
#include "ui/repunit.h"
#include "tests/ui/ui_fixture.h"

namespace {

using Points = QList<QPointF>;

QValueAxis* axis(Qt::Orientation orientation) {
  return qobject_cast<QValueAxis*>(PhraseChart->Chart1->chart()->axes(orientation).value(0));
}

bool near(const Points& got, const Points& want) {
  if (got.size() != want.size()) return false;
  for (int i = 0; i < got.size(); ++i) {
    const auto close = [](double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b)); };
    if (!close(got[i].x(), want[i].x()) || !close(got[i].y(), want[i].y())) return false;
  }
  return true;
}

QString show(const Points& points) {
  QStringList texts;
  for (const QPointF& p : points) texts << QString::asprintf("(%g, %g)", p.x(), p.y());
  return texts.join(QLatin1Char(' '));
}

// The picture holds red and green pixels, and the axes a finite range.
void verifyDrawn(bool line) {
  PhraseChart->show();
  const QImage picture = PhraseChart->grab().toImage();
  bool red = false, green = false;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      red = red || (c.red() - c.green() > 100 && c.red() - c.blue() > 100);
      green = green || (c.green() - c.red() > 80 && c.green() - c.blue() > 80);
    }
  }
  QVERIFY(red);
  QCOMPARE(green, line);
  for (QValueAxis* a : {axis(Qt::Horizontal), axis(Qt::Vertical)}) {
    QVERIFY(std::isfinite(a->min()) && std::isfinite(a->max()));
    QVERIFY(a->min() < a->max());
    QVERIFY(a->max() < 1e6);
  }
}

}  // namespace

class tst_TPhraseChart : public QObject {
  Q_OBJECT

 private slots:
  void init() { ui = std::make_unique<UiFixture>(); }
  void cleanup() { ui.reset(); }

  void designAndEmptyBeforeAnyRun();
  void pointsStaySortedByX();
  void aRunSendsThePhrasesAndTheFittedLine();
  void oneLongPhraseGivesAnUndeterminedSlope();
  void onlyTwoWordPhrasesGiveAnUndeterminedLine();

 private:
  std::unique_ptr<UiFixture> ui;
};

void tst_TPhraseChart::designAndEmptyBeforeAnyRun() {
  Form1->Chartofphrases1->trigger();
  QVERIFY(PhraseChart->isVisible());
  QCOMPARE(PhraseChart->windowTitle(), QStringLiteral("Phrase length versus Log(phrase number)"));
  QCOMPARE(PhraseChart->size(), QSize(388, 481));
  QChart* chart = PhraseChart->Chart1->chart();
  QVERIFY(chart->title().isEmpty());
  QVERIFY(!chart->legend()->isVisible());
  QCOMPARE(axis(Qt::Horizontal)->titleText(), QStringLiteral("logarithm of phrase number"));
  QCOMPARE(axis(Qt::Vertical)->titleText(), QStringLiteral("number of tokens in phrase"));
  QCOMPARE(chart->series().value(0), static_cast<QAbstractSeries*>(PhraseChart->Series1));
  QCOMPARE(chart->series().value(1), static_cast<QAbstractSeries*>(PhraseChart->Series2));
  QCOMPARE(PhraseChart->Series1->markerShape(), QScatterSeries::MarkerShapeCircle);
  QCOMPARE(PhraseChart->Series1->color(), QColor(Qt::red));
  QCOMPARE(PhraseChart->Series2->color(), QColor(Qt::green));
  QVERIFY(PhraseChart->Series1->points().isEmpty());
  QVERIFY(PhraseChart->Series2->points().isEmpty());
}

void tst_TPhraseChart::pointsStaySortedByX() {
  PhraseChart->addPhraseChartPoint(1.0, 3, 0);
  PhraseChart->addPhraseChartPoint(0.0, 5, 0);
  PhraseChart->addPhraseChartPoint(0.5, 4, 0);
  PhraseChart->addPhraseChartPoint(2.0, 2, 1);
  PhraseChart->addPhraseChartPoint(0.0, 5, 1);
  QCOMPARE(PhraseChart->Series1->points(), (Points{{0.0, 5}, {0.5, 4}, {1.0, 3}}));
  QCOMPARE(PhraseChart->Series2->points(), (Points{{0.0, 5}, {2.0, 2}}));
  verifyDrawn(true);
  PhraseChart->clearPhraseChart();
  QVERIFY(PhraseChart->Series1->points().isEmpty());
  QVERIFY(PhraseChart->Series2->points().isEmpty());
}

// Two passages, of four and of three words, each written twice: phrase 1 has
// 4 tokens at ln 1, phrase 2 has 3 at ln 2. The line through them,
// 4 - ln(n) / ln 2, reaches a length of 2 at 2 ln 2.
void tst_TPhraseChart::aRunSendsThePhrasesAndTheFittedLine() {
  ui->listFiles({ui->writeFile("b.txt", "one two three four. red green blue. one two three four. red green blue.")});
  Form1->Run();
  const double ln2 = std::log(2.0);
  QVERIFY2(near(PhraseChart->Series1->points(), {{0.0, 4}, {ln2, 3}}), qPrintable(show(PhraseChart->Series1->points())));
  QVERIFY2(near(PhraseChart->Series2->points(), {{0.0, 4}, {2 * ln2, 2}}), qPrintable(show(PhraseChart->Series2->points())));
  verifyDrawn(true);

  // The next run replaces the points.
  ui->listFiles({ui->writeFile("c.txt", "one two. three four.")});
  FileList->CheckListBox1->item(0)->setCheckState(Qt::Unchecked);
  Form1->Run();
  QVERIFY(PhraseChart->Series1->points().isEmpty());
}

// One listed phrase of five tokens: its point lies at x = 0, the slope is
// 1e31 and the line runs from (-3e-31, 2) to (0, 5).
void tst_TPhraseChart::oneLongPhraseGivesAnUndeterminedSlope() {
  ui->listFiles({ui->writeFile("cat.txt", "the cat sat on the mat. the cat sat on the hat.")});
  Form1->Run();
  QVERIFY2(near(PhraseChart->Series1->points(), {{0.0, 5}}), qPrintable(show(PhraseChart->Series1->points())));
  QVERIFY2(near(PhraseChart->Series2->points(), {{-3e-31, 2}, {0.0, 5}}),
           qPrintable(show(PhraseChart->Series2->points())));
  verifyDrawn(true);
}

// Only phrases of two words: no point, and the line gets the intercept 1e31.
void tst_TPhraseChart::onlyTwoWordPhrasesGiveAnUndeterminedLine() {
  PhraseChart->clearPhraseChart();
  PhraseChart->addPhraseChartPoint(0.5, 3, 0);
  PhraseChart->addPhraseChartPoint(0.0, 1e31, 1);
  PhraseChart->addPhraseChartPoint((2 - 1e31) / 1e31, 2, 1);
  QCOMPARE(PhraseChart->Series2->points(), (Points{{-1.0, 2}, {0.0, 1e31}}));
  verifyDrawn(true);

  ui->listFiles({ui->writeFile("ab.txt", "red fox. red fox. big dog. big dog.")});
  Form1->Run();
  QVERIFY(PhraseChart->Series1->points().isEmpty());
  QCOMPARE(PhraseChart->Series2->points(), (Points{{-1.0, 2}, {0.0, 1e31}}));
}

QTEST_MAIN(tst_TPhraseChart)
#include "tst_phrschrt.moc"
