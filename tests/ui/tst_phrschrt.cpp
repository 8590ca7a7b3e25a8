// The chart window: its design, the points a run sends it, and values the fit
// gives when it is undetermined.
#include <QAbstractAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsTextItem>
#include <QScreen>
#include <QLineSeries>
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

// Every phrase's marker lies whole inside the plot, also on its edges.
void verifyPointsShowWhole() {
  QChart* chart = PhraseChart->Chart1->chart();
  const QRectF plot = chart->plotArea().adjusted(-0.5, -0.5, 0.5, 0.5);
  const double r = PhraseChart->Series1->markerSize() / 2.0;
  for (const QPointF& p : PhraseChart->Series1->points()) {
    const QPointF at = chart->mapToPosition(p, PhraseChart->Series1);
    QVERIFY2(plot.contains(QRectF(at - QPointF(r, r), QSizeF(2 * r, 2 * r))),
             qPrintable(QString::asprintf("(%g, %g) at (%g, %g)", p.x(), p.y(), at.x(), at.y())));
  }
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
  verifyPointsShowWhole();
}

}  // namespace

class tst_TPhraseChart : public QObject {
  Q_OBJECT

 private slots:
  void init() { ui = std::make_unique<UiFixture>(); }
  void cleanup() { ui.reset(); }

  void designAndEmptyBeforeAnyRun();
  void pointsStaySortedByX();
  void aRunOfThousandsOfPhrases();
  void aRunSendsThePhrasesAndTheFittedLine();
  void oneLongPhraseGivesAnUndeterminedSlope();
  void onlyTwoWordPhrasesGiveAnUndeterminedLine();
  void theAxisTitlesShowWholeInTheSmallestWindow();
  void theWindowOpensBesideTheMainWindowAndTheFileList();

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
  // The phrases are points without a line between them.
  QCOMPARE(PhraseChart->Series1->pen().style(), Qt::NoPen);
  QVERIFY(PhraseChart->Series1->pointsVisible());
  QCOMPARE(PhraseChart->Series1->color(), QColor(Qt::red));
  QCOMPARE(PhraseChart->Series2->color(), QColor(Qt::green));
  QVERIFY(PhraseChart->Series1->points().isEmpty());
  QVERIFY(PhraseChart->Series2->points().isEmpty());
}

// The points reach the series only when the run is shown, sorted by x.
void tst_TPhraseChart::pointsStaySortedByX() {
  PhraseChart->clearPhraseChart();
  PhraseChart->addPhraseChartPoint(1.0, 3, 0);
  PhraseChart->addPhraseChartPoint(0.0, 5, 0);
  PhraseChart->addPhraseChartPoint(0.5, 4, 0);
  PhraseChart->addPhraseChartPoint(0.5, 6, 0);
  PhraseChart->addPhraseChartPoint(2.0, 2, 1);
  PhraseChart->addPhraseChartPoint(0.0, 5, 1);
  QVERIFY(PhraseChart->Series1->points().isEmpty());
  PhraseChart->showRunPoints();
  QCOMPARE(PhraseChart->Series1->points(), (Points{{0.0, 5}, {0.5, 4}, {0.5, 6}, {1.0, 3}}));
  QCOMPARE(PhraseChart->Series2->points(), (Points{{0.0, 5}, {2.0, 2}}));
  verifyDrawn(true);

  PhraseChart->clearPhraseChart();
  PhraseChart->showRunPoints();
  QVERIFY(PhraseChart->Series1->points().isEmpty());
  QVERIFY(PhraseChart->Series2->points().isEmpty());
}

// A whole book lists tens of thousands of phrases: the chart takes them at
// once, in order, with axes that go a little beyond the points at each end.
void tst_TPhraseChart::aRunOfThousandsOfPhrases() {
  constexpr int passages = 3000;
  const auto word = [](int passage, int place) {
    QString text(QLatin1Char('a' + place));
    for (int rest = passage; rest > 0; rest /= 26) text += QLatin1Char('a' + rest % 26);
    return text;
  };
  QByteArray text;
  for (int copy = 0; copy < 2; ++copy) {
    for (int passage = 0; passage < passages; ++passage) {
      QStringList words;
      for (int place = 0; place < 3 + passage % 4; ++place) words << word(passage, place);
      text += words.join(QLatin1Char(' ')).toLatin1() + ". ";
    }
  }
  ui->listFiles({ui->writeFile("many.txt", text)});
  ui->run();

  const Points phrases = PhraseChart->Series1->points();
  QVERIFY2(phrases.size() > passages / 2, qPrintable(QString::number(phrases.size())));
  QCOMPARE(phrases.first().x(), 0.0);
  for (int i = 1; i < phrases.size(); ++i) QVERIFY(phrases[i - 1].x() <= phrases[i].x());
  Points all = phrases + PhraseChart->Series2->points();
  double lowX = INFINITY, highX = -INFINITY, lowY = INFINITY, highY = -INFINITY;
  for (const QPointF& p : all) {
    lowX = std::min(lowX, p.x());
    highX = std::max(highX, p.x());
    lowY = std::min(lowY, p.y());
    highY = std::max(highY, p.y());
  }
  const auto verifyAround = [](QValueAxis* a, double low, double high) {
    const double margin = (high - low) / 10;
    QVERIFY2(a->min() < low && a->min() > low - margin, qPrintable(QString::number(a->min())));
    QVERIFY2(a->max() > high && a->max() < high + margin, qPrintable(QString::number(a->max())));
  };
  verifyAround(axis(Qt::Horizontal), lowX, highX);
  verifyAround(axis(Qt::Vertical), lowY, highY);
  QVERIFY(PhraseChart->Series1->markerSize() < 8);
  verifyDrawn(true);
}

// Two passages, of four and of three words, each written twice: phrase 1 has
// 4 tokens at ln 1, phrase 2 has 3 at ln 2. The line through them,
// 4 - ln(n) / ln 2, reaches a length of 2 at 2 ln 2.
void tst_TPhraseChart::aRunSendsThePhrasesAndTheFittedLine() {
  ui->listFiles({ui->writeFile("b.txt", "one two three four. red green blue. one two three four. red green blue.")});
  ui->run();
  const double ln2 = std::log(2.0);
  QVERIFY2(near(PhraseChart->Series1->points(), {{0.0, 4}, {ln2, 3}}), qPrintable(show(PhraseChart->Series1->points())));
  QVERIFY2(near(PhraseChart->Series2->points(), {{0.0, 4}, {2 * ln2, 2}}), qPrintable(show(PhraseChart->Series2->points())));
  verifyDrawn(true);

  // The next run replaces the points.
  ui->listFiles({ui->writeFile("c.txt", "one two. three four.")});
  FileList->CheckListBox1->item(0)->setCheckState(Qt::Unchecked);
  ui->run();
  QVERIFY(PhraseChart->Series1->points().isEmpty());
}

// One listed phrase of five tokens: its point lies at x = 0, the slope is
// 1e31 and the line runs from (-3e-31, 2) to (0, 5).
void tst_TPhraseChart::oneLongPhraseGivesAnUndeterminedSlope() {
  ui->listFiles({ui->writeFile("cat.txt", "the cat sat on the mat. the cat sat on the hat.")});
  ui->run();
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
  PhraseChart->showRunPoints();
  QCOMPARE(PhraseChart->Series2->points(), (Points{{-1.0, 2}, {0.0, 1e31}}));
  verifyDrawn(true);

  ui->listFiles({ui->writeFile("ab.txt", "red fox. red fox. big dog. big dog.")});
  ui->run();
  QVERIFY(PhraseChart->Series1->points().isEmpty());
  QCOMPARE(PhraseChart->Series2->points(), (Points{{-1.0, 2}, {0.0, 1e31}}));
}

// The window cannot be made so small that the chart would cut the titles short.
void tst_TPhraseChart::theAxisTitlesShowWholeInTheSmallestWindow() {
  PhraseChart->show();
  PhraseChart->resize(1, 1);
  QVERIFY(PhraseChart->width() > 1);
  QVERIFY(QTest::qWaitForWindowExposed(PhraseChart));
  PhraseChart->grab();
  QStringList titles;
  for (const QGraphicsItem* item : PhraseChart->Chart1->scene()->items()) {
    if (const auto* text = dynamic_cast<const QGraphicsTextItem*>(item)) titles << text->toPlainText();
  }
  QVERIFY2(titles.contains(QStringLiteral("logarithm of phrase number")), qPrintable(titles.join(" | ")));
  QVERIFY2(titles.contains(QStringLiteral("number of tokens in phrase")), qPrintable(titles.join(" | ")));
}

// The chart opens beside the main window, inside the screen (the rule, on
// screens of several sizes, is tried in tst_Files); after that it stays where
// the user puts it.
void tst_TPhraseChart::theWindowOpensBesideTheMainWindowAndTheFileList() {
  Form1->setGeometry(0, 0, Form1->minimumSizeHint().width(), 300);
  FileList->resize(200, 100);
  Form1->show();
  Form1->Files1->trigger();
  Form1->Chartofphrases1->trigger();
  const QRect chart = PhraseChart->frameGeometry();
  QVERIFY(PhraseChart->screen()->availableGeometry().contains(chart));
  QVERIFY(!chart.intersects(FileList->frameGeometry()));
  QVERIFY(chart.left() > Form1->frameGeometry().left());
  PhraseChart->hide();
  PhraseChart->move(40, 50);
  Form1->Chartofphrases1->trigger();
  QCOMPARE(PhraseChart->pos(), QPoint(40, 50));
}

QTEST_MAIN(tst_TPhraseChart)
#include "tst_phrschrt.moc"
