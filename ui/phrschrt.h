// The chart of phrase length against the logarithm of the phrase number: the
// phrases of the last run as red circles and the fitted line in green.
//
// The engine sends the points through PhraseChartSink while a run ends, on
// the thread that runs the analysis. They are kept in plain memory until the
// run has ended: a completed run's points then replace the series at once, a
// failed or cancelled run's points are dropped and the chart keeps the last
// completed run's.
#pragma once

#include <QList>
#include <QPointF>
#include <QWidget>

#include "engine/figures.h"

class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

class TPhraseChart : public QWidget, public iterlex::PhraseChartSink {
  Q_OBJECT

 public:
  // Registers the window as the engine's chart.
  explicit TPhraseChart(QWidget* parent = nullptr);
  ~TPhraseChart() override;

  // The points of the run in progress, for series 0 (the phrases) and 1 (the
  // fitted line): emptied, and extended by one. Both touch no widget, and are
  // called only by the owner of the engine's state.
  void clearPhraseChart() override;
  void addPhraseChartPoint(double x, double y, int series) override;

  // After a run has completed: each series gets the points of the run, sorted
  // by x (points of equal x in the order they came), and the axes are fitted
  // to them once.
  void showRunPoints();
  // After a run has failed or was cancelled: its points are forgotten.
  void dropRunPoints();

  QChartView* Chart1;
  // The phrases: a point series, drawn as red circles without a line between
  // them. A line series draws its points in one pass, where a scatter series
  // would make a graphics item of every point, which takes about a second
  // for the phrases of a whole book.
  QLineSeries* Series1;
  QLineSeries* Series2;  // the fitted line, in green

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rescale();

  QValueAxis* bottomAxis;
  QValueAxis* leftAxis;
  QList<QPointF> runPoints[2];
  bool placed = false;
};

extern TPhraseChart* PhraseChart;
