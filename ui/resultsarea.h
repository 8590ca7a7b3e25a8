// The results area of the main window: the figures of a run laid out as a
// small worked formula at the phrase level, the sum that gives the reduced
// text length, and the formula at the word level; the similarity table that
// lies over them in the Version comparison task; and the processing time.
#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "engine/runfigures.h"

class QFrame;
class QLabel;
class QTableWidget;

class ResultsArea : public QWidget {
  Q_OBJECT

 public:
  explicit ResultsArea(QWidget* parent);

  // What the area shows, kept while a run is under way so that a run that
  // fails or is cancelled can put it back exactly.
  struct Snapshot {
    QStringList labels;
    QString time;
    QList<QStringList> rows;
  };
  Snapshot snapshot() const;
  void restore(const Snapshot& shown);

  // The ten value labels, in the order the Run command clears them.
  QList<QLabel*> valueLabels() const;
  // Empties the value labels and the cells of the table; the rows stay.
  void clear();
  // Empties the table: no row keeps a file name or a percentage.
  void clearTable();
  void showSimilarityTable(bool visible);

  void showProcessing();
  void showProcessingTime(int64_t milliseconds);
  // The figures of a completed run: in the Version comparison task the table,
  // one row per file name with its similarity in whole percents, else the
  // value labels. The table has a row per file name in both tasks.
  void showRun(const iterlex::RunFigures& figures, const QStringList& fileNames, bool versionComparison);

  QLabel* fiducialTextLengthLabel;
  QLabel* reducedTextLengthLabel;
  QLabel* StaticText2;
  QLabel* RepetitivenessLabel;
  QFrame* Shape1;
  QFrame* Panel1;
  QLabel* realUnmatchedLabel;
  QLabel* realUnmatchedPercLabel;
  QLabel* sumofphrasesLabel;
  QFrame* Shape2;
  QLabel* reducedTextLengthLabel2;
  QFrame* Panel2;
  QLabel* labeltokens;
  QLabel* labeltypes;
  QFrame* Shape3;
  QLabel* StaticText4;
  QLabel* labelWordRepetitiveness;
  QLabel* labeltime;
  QLabel* Label1;
  QTableWidget* StringGrid2;

 private:
  QWidget* createFormula(const QString& over, QLabel* overValue, QFrame* bar, const QString& under,
                         QLabel* underValue, QLabel* equals, QLabel* result, const QString& level);
  QWidget* createBreakdown();
  QWidget* createSimilarityPanel();
  void showFigures(const iterlex::RunFigures& figures);

  QWidget* similarityPanel = nullptr;
};
