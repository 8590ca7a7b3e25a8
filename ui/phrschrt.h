// The chart of phrase length against the logarithm of the phrase number: the
// phrases of the last run as red circles and the fitted line in green. The
// engine feeds it through PhraseChartSink while a run ends.
#pragma once

#include <QWidget>

#include "engine/figures.h"

class QChart;
class QChartView;
class QLineSeries;
class QScatterSeries;
class QValueAxis;
class QXYSeries;

class TPhraseChart : public QWidget, public iterlex::PhraseChartSink {
  Q_OBJECT

 public:
  // Registers the window as the engine's chart.
  explicit TPhraseChart(QWidget* parent = nullptr);
  ~TPhraseChart() override;

  // Empties both series.
  void clearPhraseChart() override;
  // Adds (x, y) to series 0 (the phrases) or 1 (the fitted line), keeping the
  // series sorted by x.
  void addPhraseChartPoint(double x, double y, int series) override;

  QChartView* Chart1;
  QScatterSeries* Series1;
  QLineSeries* Series2;

 private:
  void rescale();

  QValueAxis* bottomAxis;
  QValueAxis* leftAxis;
};

extern TPhraseChart* PhraseChart;
