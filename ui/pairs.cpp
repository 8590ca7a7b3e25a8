/*
 * Shows the shares of a pair comparison as a square, sortable, coloured table and writes the page
 * of one pair. showPairs hands the shared, constant result to the model; the proxy reorders only
 * the rows for the view, so a double-clicked cell is mapped back before pairChosen is emitted.
 * Writing a page swaps the engine's global settings and input filter for those of the run and
 * restores them afterwards, so it must not overlap other use of them.
 */
#include "ui/pairs.h"

#include <QColor>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/outputset.h"
#include "engine/pairpages.h"
#include "ui/formstyle.h"

TPairMatrix* PairMatrix = nullptr;

namespace {

QString nameOf(const std::string& name) { return QString::fromLocal8Bit(name.c_str()); }

}  // namespace

// The initialiser list saves the global settings before the body overwrites them, and the filter
// is likewise copied out before it is replaced. Objects that overlap must end in reverse order, or
// the wrong values come back.
RunSettings::RunSettings(const RunPairs& pairs) : settings(iterlex::settings) {
  std::copy(std::begin(iterlex::inputFilter), std::end(iterlex::inputFilter), filter.begin());
  iterlex::settings = pairs.settings;
  std::copy(pairs.filter.begin(), pairs.filter.end(), std::begin(iterlex::inputFilter));
}

RunSettings::~RunSettings() {
  iterlex::settings = settings;
  std::copy(filter.begin(), filter.end(), std::begin(iterlex::inputFilter));
}

iterlex::Status writePairPageFile(const RunPairs& pairs, int i, int j, const std::string& path) {
  // Lives until the function returns, so the run's settings hold while the callback writes the
  // page, and the former ones come back after a failure too.
  const RunSettings runSettings(pairs);
  return iterlex::writeOutputFile(path, [&](std::FILE* out) {
    return iterlex::writePairPage(out, pairs.inputs, static_cast<uint32_t>(i), static_cast<uint32_t>(j), {});
  });
}

// ---- The cells ---------------------------------------------------------------------

void PairMatrixModel::setPairs(std::shared_ptr<const RunPairs> shown) {
  beginResetModel();
  pairs = std::move(shown);
  endResetModel();
}

int PairMatrixModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !pairs ? 0 : static_cast<int>(pairs->table.fileCount());
}

int PairMatrixModel::columnCount(const QModelIndex& parent) const { return rowCount(parent); }

// Hue falls from yellow to red, saturation rises, and brightness drops with the square of the
// share. A share of 0.5 gives hue 0.08, saturation 0.5 and brightness 0.9125. The clamp keeps all
// three within the 0 to 1 that fromHsvF accepts.
QColor PairMatrixModel::heat(double share) {
  share = std::clamp(share, 0.0, 1.0);
  // White through yellow and orange to a deep red.
  return QColor::fromHsvF(0.16 * (1.0 - share), 0.05 + 0.9 * share, 1.0 - 0.35 * share * share);
}

QVariant PairMatrixModel::data(const QModelIndex& index, int role) const {
  if (!pairs || !index.isValid()) return {};
  const auto i = static_cast<uint32_t>(index.row()), j = static_cast<uint32_t>(index.column());
  if (i == j) {
    if (role == Qt::DisplayRole) return QStringLiteral("\u2014");
    // Below every share from 0 up, so in a descending sort a file's own row comes last in its
    // column.
    if (role == Qt::UserRole) return -1.0;
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
  }
  const iterlex::PairSide& side = pairs->table.side(i, j);
  switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(iterlex::percentText(side.similarity));
    // The number, not its text, is what the proxy compares: as text, 10 would come before 9.
    case Qt::UserRole: return side.similarity;
    case Qt::TextAlignmentRole: return int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole: return heat(side.similarity);
    case Qt::ForegroundRole: return QColor(side.similarity > 0.6 ? Qt::white : Qt::black);
    case Qt::ToolTipRole:
      return QStringLiteral("%1: %2 % of its %3 words recur in %4 (%5 words)")
          .arg(nameOf(pairs->table.names[i]), QString::fromStdString(iterlex::percentText(side.similarity)))
          .arg(side.words)
          .arg(nameOf(pairs->table.names[j]))
          .arg(side.shared);
    default: return {};
  }
}

QVariant PairMatrixModel::headerData(int section, Qt::Orientation, int role) const {
  if (!pairs || section < 0 || section >= rowCount()) return {};
  const QString name = nameOf(pairs->table.names[static_cast<size_t>(section)]);
  if (role == Qt::DisplayRole) return QFileInfo(name).fileName();
  if (role == Qt::ToolTipRole) return name;
  return {};
}

// ---- The window ----------------------------------------------------------------------

TPairMatrix::TPairMatrix(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("PairMatrix"));
  setWindowTitle(QStringLiteral("Pairs"));
  setFormFont(this);
  resize(640, 480);

  Caption = new QLabel(this);
  Caption->setObjectName(QStringLiteral("Caption"));
  Caption->setWordWrap(true);
  Cells = new PairMatrixModel(this);
  Sorter = new QSortFilterProxyModel(this);
  Sorter->setSourceModel(Cells);
  Sorter->setSortRole(Qt::UserRole);
  Matrix = new QTableView(this);
  Matrix->setObjectName(QStringLiteral("Matrix"));
  Matrix->setModel(Sorter);
  Matrix->setSortingEnabled(true);
  Matrix->sortByColumn(-1, Qt::DescendingOrder);
  Matrix->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Matrix->setSelectionMode(QAbstractItemView::SingleSelection);
  Matrix->horizontalHeader()->setDefaultSectionSize(72);
  Matrix->horizontalHeader()->setSortIndicatorShown(true);
  connect(Matrix, &QTableView::doubleClicked, this, &TPairMatrix::MatrixDblClick);
  // A column sorts the most similar files first when it is first clicked.
  connect(Matrix->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this](int section, Qt::SortOrder order) {
    // Setting the indicator below emits this signal again; sortedBy already holds the section
    // then, so the nested call stops here. A first click on column 3 that arrives ascending is
    // turned to descending, while a second click passes with the order it asks for.
    if (section == sortedBy) return;
    sortedBy = section;
    if (order != Qt::DescendingOrder) Matrix->horizontalHeader()->setSortIndicator(section, Qt::DescendingOrder);
  });
  ListOrderBtn = new QPushButton(QStringLiteral("&File list order"), this);
  ListOrderBtn->setObjectName(QStringLiteral("ListOrderBtn"));
  connect(ListOrderBtn, &QPushButton::clicked, this, &TPairMatrix::ListOrderBtnClick);

  auto* column = new QVBoxLayout(this);
  column->addWidget(Caption);
  column->addWidget(Matrix, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(new QLabel(QStringLiteral("Click a column's heading to sort the rows by it; double-click a "
                                               "cell to see the two texts side by side."),
                                this),
                     1);
  buttons->addWidget(ListOrderBtn);
  column->addLayout(buttons);
  showPairs(nullptr, QStringLiteral("No Version comparison of two files or more has been run yet."));
}

void TPairMatrix::showPairs(std::shared_ptr<const RunPairs> pairs, const QString& reason) {
  shown = std::move(pairs);
  why = compared() ? QString() : reason;
  // A result that was not compared is withheld from the model, which would otherwise read its
  // table.
  Cells->setPairs(compared() ? shown : nullptr);
  ListOrderBtnClick();
  Caption->setText(compared() ? QStringLiteral("Share of the words of the file in the row that recur in the file in the "
                                          "column, in percent, in a Version comparison of the two files alone.")
                         : why);
}

void TPairMatrix::MatrixDblClick(const QModelIndex& index) {
  // The view's index counts rows as sorted: if file 4 is shown first, view row 0 maps to source
  // row 4.
  const QModelIndex cell = Sorter->mapToSource(index);
  if (!cell.isValid() || cell.row() == cell.column()) return;
  emit pairChosen(cell.row(), cell.column());
}

void TPairMatrix::ListOrderBtnClick() {
  // Forgetting the column makes the next click on it count as a first click, descending again.
  sortedBy = -1;
  Matrix->sortByColumn(-1, Qt::DescendingOrder);
  sortedBy = -1;
  Sorter->sort(-1);
}
