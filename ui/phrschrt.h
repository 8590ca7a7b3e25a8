// The chart of phrase length against the logarithm of the phrase number.
#pragma once

#include <QWidget>

class TPhraseChart : public QWidget {
  Q_OBJECT

 public:
  explicit TPhraseChart(QWidget* parent = nullptr);
};

extern TPhraseChart* PhraseChart;
