#include "ui/phrschrt.h"
#include "ui/formstyle.h"
#include "ui/Files.h"
#include "ui/repunit.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

TPhraseChart* PhraseChart = nullptr;

namespace {

// Values beyond this are taken as "undetermined" (the fit gives 1e31 then) and
// do not stretch the axes; the line is drawn toward them but clipped.
constexpr double axisLimit = 1e12;

bool onScale(const QPointF& point) {
  return std::isfinite(point.x()) && std::isfinite(point.y()) && std::abs(point.x()) < axisLimit &&
         std::abs(point.y()) < axisLimit;
}

// A step of 1, 2 or 5 times a power of ten that cuts span into at most parts intervals.
double niceStep(double span, int parts) {
  const double rough = span / parts;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double multiple : {1.0, 2.0, 5.0}) {
    if (multiple * power >= rough) return multiple * power;
  }
  return 10.0 * power;
}

// The share of an axis left free beyond the values at each end, so that a
// point on the edge of the values shows whole: a marker is at most 8 pixels
// wide, and the chart's plot is at least 200 pixels in each direction.
constexpr double axisMargin = 0.03;

// An axis a little wider than the values at each end, with ticks at the
// multiples of a round step. Without values 0 to 1; values that are all but
// equal get one on each side.
void fitAxis(QValueAxis* axis, double low, double high) {
  if (!(low <= high)) {
    low = 0.0;
    high = 1.0;
  } else if (high - low <= 1e-9 * std::max(1.0, std::abs(low))) {
    low -= 1.0;
    high += 1.0;
  }
  const double margin = (high - low) * axisMargin / (1.0 - 2.0 * axisMargin);
  constexpr int mostTicks = 10;
  axis->setRange(low - margin, high + margin);
  axis->setTickType(QValueAxis::TicksDynamic);
  axis->setTickAnchor(0.0);
  axis->setTickInterval(niceStep(high - low + 2.0 * margin, mostTicks));
}

// Markers that stay apart when there are few points and do not blot out one
// another when there are tens of thousands.
int markerSizeFor(qsizetype points) {
  if (points <= 100) return 8;
  if (points <= 1000) return 6;
  return 4;
}

// The phrases are drawn as filled circles of the given size.
void setCircleMarkers(QLineSeries* series, int size) {
  QImage circle(size, size, QImage::Format_ARGB32_Premultiplied);
  circle.fill(Qt::transparent);
  QPainter painter(&circle);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(series->color());
  painter.drawEllipse(QRectF(0, 0, size, size));
  painter.end();
  series->setMarkerSize(size);
  series->setLightMarker(circle);
}

void sortByX(QList<QPointF>& points) {
  std::stable_sort(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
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

  Series1 = new QLineSeries;
  Series1->setObjectName(QStringLiteral("Series1"));
  QPen noLine(Qt::red);
  noLine.setStyle(Qt::NoPen);
  Series1->setPen(noLine);
  Series1->setPointsVisible(true);
  setCircleMarkers(Series1, markerSizeFor(0));
  Series1->setPointLabelsVisible(false);
  Series2 = new QLineSeries;
  Series2->setObjectName(QStringLiteral("Series2"));
  Series2->setPen(QPen(Qt::green, 3.0));
  Series2->setPointsVisible(false);
  Series2->setPointLabelsVisible(false);
  // The line is drawn over the phrases, so that it stands out among them.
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
  for (QLineSeries* series : {Series1, Series2}) {
    series->attachAxis(bottomAxis);
    series->attachAxis(leftAxis);
  }

  // The axis titles in the window's own font, in bold; the window is never so
  // small that they would be cut short.
  QFont titleFont = font();
  titleFont.setBold(true);
  for (QValueAxis* axis : {bottomAxis, leftAxis}) axis->setTitleFont(titleFont);
  const QFontMetrics titleMetrics(titleFont);
  constexpr int axesAndMargins = 125;
  setMinimumSize(titleMetrics.horizontalAdvance(bottomAxis->titleText()) + axesAndMargins,
                 titleMetrics.horizontalAdvance(leftAxis->titleText()) + axesAndMargins);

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

// The first time the window opens it goes beside the main window, clear of
// the file list; after that it stays where the user puts it.
void TPhraseChart::showEvent(QShowEvent* event) {
  if (!placed && Form1) {
    placeBeside(this, Form1, {FileList});
    placed = true;
  }
  QWidget::showEvent(event);
}

void TPhraseChart::clearPhraseChart() {
  runPoints[0].clear();
  runPoints[1].clear();
}

void TPhraseChart::addPhraseChartPoint(double x, double y, int series) { runPoints[series == 0 ? 0 : 1].append({x, y}); }

void TPhraseChart::showRunPoints() {
  for (QList<QPointF>& points : runPoints) sortByX(points);
  setCircleMarkers(Series1, markerSizeFor(runPoints[0].size()));
  Series1->replace(std::exchange(runPoints[0], {}));
  Series2->replace(std::exchange(runPoints[1], {}));
  rescale();
}

void TPhraseChart::dropRunPoints() {
  runPoints[0].clear();
  runPoints[1].clear();
}

// Fits the axes to the points, so that the chart shows every phrase.
void TPhraseChart::rescale() {
  double lowX = INFINITY, highX = -INFINITY, lowY = INFINITY, highY = -INFINITY;
  for (const QLineSeries* series : {Series1, Series2}) {
    for (const QPointF& point : series->points()) {
      if (!onScale(point)) continue;
      lowX = std::min(lowX, point.x());
      highX = std::max(highX, point.x());
      lowY = std::min(lowY, point.y());
      highY = std::max(highY, point.y());
    }
  }
  fitAxis(bottomAxis, lowX, highX);
  fitAxis(leftAxis, lowY, highY);
}
