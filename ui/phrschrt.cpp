#include "ui/phrschrt.h"

TPhraseChart* PhraseChart = nullptr;

TPhraseChart::TPhraseChart(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("PhraseChart"));
  setWindowTitle(QStringLiteral("Phrase length versus Log(phrase number)"));
}
