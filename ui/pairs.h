// The pair matrix: after a Version comparison, the share of every file's
// words that recur in each other file, as a table coloured by the share (a
// heat map). Row i, column j holds the share of file i in its pair with
// file j; double-clicking a cell asks for the side-by-side page of the pair.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/charclass.h"
#include "engine/pairs.h"
#include "engine/reader.h"
#include "engine/settings.h"
#include "engine/status.h"

class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

// What a Version comparison leaves for the matrix: the pairs of its files,
// the bytes they were compared from, and the settings and input filter of the
// run, which the side-by-side pages are written with again.
struct RunPairs {
  std::vector<std::string> files;  // the run's files, in order
  bool compared = false;           // table and inputs hold the pairs
  iterlex::PairTable table;
  std::vector<iterlex::Input> inputs;
  iterlex::AnalysisSettings settings;
  std::array<iterlex::CharClass, 256> filter{};
};

// The settings and input filter of the pairs' run, in force for the lifetime
// of the object; those in force before come back at its end. Only for the
// owner of the engine's state.
class RunSettings {
 public:
  explicit RunSettings(const RunPairs& pairs);
  ~RunSettings();
  RunSettings(const RunSettings&) = delete;
  RunSettings& operator=(const RunSettings&) = delete;

 private:
  iterlex::AnalysisSettings settings;
  std::array<iterlex::CharClass, 256> filter;
};

// Writes the side-by-side page of files i and j of the pairs to path, whole
// or not at all, with the settings and input filter of their run; the
// settings in force are put back afterwards. Only while no run is in progress.
iterlex::Status writePairPageFile(const RunPairs& pairs, int i, int j, const std::string& path);

// The cells of the matrix: the shares as text, their colours, the full names
// as tooltips, and the share itself (Qt::UserRole) to sort by.
class PairMatrixModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;
  void setPairs(std::shared_ptr<const RunPairs> pairs);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The background of a share from 0.0 (white) to 1.0 (deep red).
  static QColor heat(double share);

 private:
  std::shared_ptr<const RunPairs> pairs;
};

class TPairMatrix : public QWidget {
  Q_OBJECT

 public:
  explicit TPairMatrix(QWidget* parent = nullptr);

  // Shows the pairs of the last run, or, with none or none compared yet, an
  // empty matrix and why.
  void showPairs(std::shared_ptr<const RunPairs> pairs, const QString& why = {});
  const std::shared_ptr<const RunPairs>& pairs() const { return shown; }
  // Whether the pairs of the last run are known and compared.
  bool compared() const { return shown && shown->compared; }
  // Why there is no matrix: no Version comparison yet, or the comparison of
  // the pairs was cancelled or failed.
  const QString& missing() const { return why; }

  QLabel* Caption;
  QTableView* Matrix;
  QPushButton* ListOrderBtn;  // back to the order of the file list
  PairMatrixModel* Cells;
  QSortFilterProxyModel* Sorter;

 signals:
  // The user asked for the page of the pair of files i and j (i != j).
  void pairChosen(int i, int j);

 private:
  void MatrixDblClick(const QModelIndex& index);
  void ListOrderBtnClick();

  std::shared_ptr<const RunPairs> shown;
  QString why;
  int sortedBy = -1;  // the column the rows are sorted by, or -1
};

extern TPairMatrix* PairMatrix;
