#include "ui/phrschrt.h"
#include "ui/formstyle.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

TPhraseChart* PhraseChart = nullptr;

namespace {

// Values beyond this are taken as "undetermined" (the fit gives 1e31 then) and
// do not stretch the axes; the line is drawn toward them but clipped.
constexpr double axisLimit = 1e12;

bool onScale(const QPointF& point) {
  return std::isfinite(point.x()) && std::isfinite(point.y()) && std::abs(point.x()) < axisLimit &&
         std::abs(point.y()) < axisLimit;
}

// The range of the values with a margin, or 0 .. 1 without values. Values that
// are all but equal get a margin of one on each side.
std::pair<double, double> padded(double low, double high) {
  if (!(low <= high)) return {0.0, 1.0};
  const double margin = high - low > 1e-9 ? (high - low) * 0.05 : 1.0;
  return {low - margin, high + margin};
}

}  // namespace

TPhraseChart::TPhraseChart(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("PhraseChart"));
  setWindowTitle(QStringLiteral("Phrase length versus Log(phrase number)"));
  setFormFont(this);
  resize(388, 481);

  auto* chart = new QChart;
  chart->setTitle(QString());
  chart->legend()->hide();
  chart->setBackgroundRoundness(0);

  Series1 = new QScatterSeries;
  Series1->setObjectName(QStringLiteral("Series1"));
  Series1->setMarkerShape(QScatterSeries::MarkerShapeCircle);
  Series1->setMarkerSize(8);
  Series1->setColor(Qt::red);
  Series1->setBorderColor(Qt::red);
  Series1->setPointLabelsVisible(false);
  Series2 = new QLineSeries;
  Series2->setObjectName(QStringLiteral("Series2"));
  Series2->setColor(Qt::green);
  Series2->setPointsVisible(false);
  Series2->setPointLabelsVisible(false);
  chart->addSeries(Series1);
  chart->addSeries(Series2);

  bottomAxis = new QValueAxis;
  bottomAxis->setTitleText(QStringLiteral("logarithm of phrase number"));
  bottomAxis->setLabelFormat(QStringLiteral("%.3g"));
  leftAxis = new QValueAxis;
  leftAxis->setTitleText(QStringLiteral("number of tokens in phrase"));
  leftAxis->setLabelFormat(QStringLiteral("%.3g"));
  chart->addAxis(bottomAxis, Qt::AlignBottom);
  chart->addAxis(leftAxis, Qt::AlignLeft);
  for (QXYSeries* series : {static_cast<QXYSeries*>(Series1), static_cast<QXYSeries*>(Series2)}) {
    series->attachAxis(bottomAxis);
    series->attachAxis(leftAxis);
  }

  Chart1 = new QChartView(chart, this);
  Chart1->setObjectName(QStringLiteral("Chart1"));
  Chart1->setRenderHint(QPainter::Antialiasing);
  Chart1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Chart1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Chart1);

  rescale();
  iterlex::setPhraseChartSink(this);
}

TPhraseChart::~TPhraseChart() { iterlex::setPhraseChartSink(nullptr); }

void TPhraseChart::clearPhraseChart() {
  Series1->clear();
  Series2->clear();
  rescale();
}

void TPhraseChart::addPhraseChartPoint(double x, double y, int series) {
  QXYSeries* target = series == 0 ? static_cast<QXYSeries*>(Series1) : static_cast<QXYSeries*>(Series2);
  const QList<QPointF> points = target->points();
  const auto place = std::upper_bound(points.begin(), points.end(), x,
                                      [](double value, const QPointF& point) { return value < point.x(); });
  target->insert(static_cast<int>(place - points.begin()), QPointF(x, y));
  rescale();
}

// Fits the axes to the points, so that the chart shows every phrase.
void TPhraseChart::rescale() {
  double lowX = INFINITY, highX = -INFINITY, lowY = INFINITY, highY = -INFINITY;
  for (QXYSeries* series : {static_cast<QXYSeries*>(Series1), static_cast<QXYSeries*>(Series2)}) {
    for (const QPointF& point : series->points()) {
      if (!onScale(point)) continue;
      lowX = std::min(lowX, point.x());
      highX = std::max(highX, point.x());
      lowY = std::min(lowY, point.y());
      highY = std::max(highY, point.y());
    }
  }
  const auto [fromX, toX] = padded(lowX, highX);
  const auto [fromY, toY] = padded(lowY, highY);
  bottomAxis->setRange(fromX, toX);
  leftAxis->setRange(std::min(fromY, 0.0), toY);
  bottomAxis->applyNiceNumbers();
  leftAxis->applyNiceNumbers();
}
