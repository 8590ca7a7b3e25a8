/*
 * Shows the outcome of a run, and swaps it as runs start, end or fail. The constructor creates the
 * value labels first and then hands them to layout helpers, which arrange them as two fractions
 * and a sum; the similarity table is stacked over them in the same grid cell. showRun() fills
 * either the table or the labels, while showSimilarityTable() decides which of the two is seen.
 * snapshot() and restore() carry the shown texts across a run, matching labels by their position
 * in valueLabels(). The figures arrive ready made; only the whole percents are worked out here.
 */
#include "ui/resultsarea.h"
#include "ui/formstyle.h"

#include <QDir>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A cell of the name column, with the whole name as its tooltip.
QTableWidgetItem* nameCell(const QString& name) {
  // An empty name, as restore() passes for a cell that had no item, gets no tooltip. The cell
  // itself keeps the name as given, because snapshot() reads it back; only the tooltip has native
  // separators.
  auto* cell = new QTableWidgetItem(name);
  if (!name.isEmpty()) cell->setToolTip(QDir::toNativeSeparators(name));
  return cell;
}

}  // namespace

ResultsArea::ResultsArea(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ResultsArea"));
  // The labels and lines must all exist before the layout helpers are called, because those take
  // the pointers and place them. Value labels start out empty.
  const auto value = [this](const char* name) { return newLabel({}, this, QString::fromLatin1(name)); };
  fiducialTextLengthLabel = value("fiducialTextLengthLabel");
  reducedTextLengthLabel = value("reducedTextLengthLabel");
  StaticText2 = newLabel(QStringLiteral("="), this, QStringLiteral("StaticText2"));
  RepetitivenessLabel = value("RepetitivenessLabel");
  Shape1 = newLine(this, QStringLiteral("Shape1"));
  realUnmatchedLabel = value("realUnmatchedLabel");
  realUnmatchedPercLabel = value("realUnmatchedPercLabel");
  sumofphrasesLabel = value("sumofphrasesLabel");
  Shape2 = newLine(this, QStringLiteral("Shape2"));
  reducedTextLengthLabel2 = value("reducedTextLengthLabel2");
  labeltokens = value("labeltokens");
  labeltypes = value("labeltypes");
  Shape3 = newLine(this, QStringLiteral("Shape3"));
  StaticText4 = newLabel(QStringLiteral("="), this, QStringLiteral("StaticText4"));
  labelWordRepetitiveness = value("labelWordRepetitiveness");
  labeltime = newLabel(QStringLiteral("(Processing Time)"), this, QStringLiteral("labeltime"));
  Panel1 = newBar(this, QStringLiteral("Panel1"), 9);
  Panel2 = newBar(this, QStringLiteral("Panel2"), 9);

  // Of two overlapping siblings the later one is drawn on top, so this widget has to be created
  // before the similarity panel that covers it.
  auto* figures = new QWidget(this);
  auto* column = new QVBoxLayout(figures);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(10);
  column->addWidget(createFormula(QStringLiteral("text length    ="), fiducialTextLengthLabel, Shape1,
                                  QStringLiteral("reduced text length ="), reducedTextLengthLabel, StaticText2,
                                  RepetitivenessLabel, QStringLiteral("(phrase & sentence level)")));
  column->addWidget(Panel1);
  column->addWidget(createBreakdown());
  column->addWidget(Panel2);
  column->addWidget(createFormula(QStringLiteral("tokens ="), labeltokens, Shape3, QStringLiteral("types   ="),
                                  labeltypes, StaticText4, labelWordRepetitiveness, QStringLiteral("(word level)")));
  column->addStretch(1);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  // Both widgets get cell (0, 0) and so the same rectangle: hiding the panel uncovers the figures
  // without a new layout. The time has a row of its own and stays visible either way.
  grid->addWidget(figures, 0, 0);
  grid->addWidget(createSimilarityPanel(), 0, 0);
  grid->addWidget(labeltime, 1, 0, Qt::AlignRight);
  grid->setRowStretch(0, 1);
  labeltime->setContentsMargins(0, 0, 12, 0);
}

// Lays out one fraction: the upper caption and value in row 0, the bar in row 1, the lower pair in
// row 2. Adding the passed labels to this grid makes them children of the formula widget, so a
// label can stand in one place only; that is why the reduced text length has a second label for
// the breakdown.
QWidget* ResultsArea::createFormula(const QString& over, QLabel* overValue, QFrame* bar, const QString& under,
                                    QLabel* underValue, QLabel* equals, QLabel* result, const QString& level) {
  auto* formula = new QWidget(this);
  auto* grid = new QGridLayout(formula);
  grid->setContentsMargins(16, 0, 16, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(2);
  const QFont big = pointFont(font(), 12);

  QLabel* caption = newLabel(QStringLiteral("repetitiveness = "), formula);
  caption->setFont(big);
  // Spanning the three rows and centring puts the caption level with the bar; the equals sign and
  // the result are placed likewise. The level text goes in row 3, outside the span, so it does not
  // shift that middle.
  grid->addWidget(caption, 0, 0, 3, 1, Qt::AlignVCenter);
  grid->addWidget(newLabel(level, formula), 3, 0);
  QLabel* overCaption = newLabel(over, formula);
  grid->addWidget(overCaption, 0, 1, Qt::AlignRight);
  grid->addWidget(bar, 1, 1, 1, 2);
  grid->addWidget(newLabel(under, formula), 2, 1, Qt::AlignRight);
  // An empty label would let its column shrink, and the bar and the result would move whenever
  // figures are cleared or filled in.
  overValue->setMinimumWidth(70);
  underValue->setMinimumWidth(70);
  grid->addWidget(overValue, 0, 2);
  grid->addWidget(underValue, 2, 2);
  equals->setFont(big);
  grid->addWidget(equals, 0, 3, 3, 1, Qt::AlignVCenter);
  result->setFont(big);
  result->setMinimumWidth(110);
  grid->addWidget(result, 0, 4, 3, 1, Qt::AlignVCenter);
  grid->setColumnStretch(5, 1);
  return formula;
}

// Lays out a written addition, with the numbers in column 1, the plus sign in column 2 and the
// percentage in column 3. Nothing is added up here: showFigures() copies all three numbers from
// the run's figures.
QWidget* ResultsArea::createBreakdown() {
  auto* breakdown = new QWidget(this);
  auto* grid = new QGridLayout(breakdown);
  grid->setContentsMargins(16, 0, 16, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(2);

  QLabel* heading = newLabel(QStringLiteral("The reduced text length is computed as follows:"), breakdown);
  heading->setFont(pointFont(font(), 10, true));
  grid->addWidget(heading, 0, 0, 1, 4);
  grid->addWidget(newLabel(QStringLiteral("Non-repeated text:"), breakdown), 1, 0);
  grid->addWidget(realUnmatchedLabel, 1, 1);
  grid->addWidget(realUnmatchedPercLabel, 1, 3);
  grid->addWidget(newLabel(QStringLiteral("Repeated text:"), breakdown), 2, 0);
  grid->addWidget(sumofphrasesLabel, 2, 1);
  QLabel* plus = newLabel(QStringLiteral("+"), breakdown);
  QFont courier(QStringLiteral("Courier New"));
  courier.setStyleHint(QFont::Monospace);
  // The list replaces the family given to the constructor and is tried in order, so a system
  // without Courier New falls back on its own fixed-width font.
  courier.setFamilies({QStringLiteral("Courier New"), QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
  courier.setPointSize(12);
  plus->setFont(courier);
  grid->addWidget(plus, 2, 2);
  grid->addWidget(Shape2, 3, 1, 1, 2);
  grid->addWidget(newLabel(QStringLiteral("Reduced text length:"), breakdown), 4, 0);
  grid->addWidget(reducedTextLengthLabel2, 4, 1);
  // Right alignment puts units under units, as a sum needs.
  for (QLabel* figure : {realUnmatchedLabel, sumofphrasesLabel, reducedTextLengthLabel2}) {
    figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    figure->setMinimumWidth(80);
  }
  grid->setColumnStretch(4, 1);
  return breakdown;
}

// The similarity table lies over the figures and hides them while it is shown.
QWidget* ResultsArea::createSimilarityPanel() {
  similarityPanel = new QWidget(this);
  // A child widget is transparent where it paints nothing, so without a filled background the
  // figures would show through the panel.
  similarityPanel->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(similarityPanel);
  column->setContentsMargins(16, 8, 0, 0);
  Label1 = newLabel(QStringLiteral("Similarity to all other selected texts (percents):"), similarityPanel,
                    QStringLiteral("Label1"));
  Label1->setFont(pointFont(font(), 12));
  StringGrid2 = new QTableWidget(0, 2, similarityPanel);
  StringGrid2->setObjectName(QStringLiteral("StringGrid2"));
  StringGrid2->horizontalHeader()->hide();
  StringGrid2->verticalHeader()->hide();
  // The name column takes the room the window gives it beyond the 312 pixels
  // of the percentages; a name too long for it loses its middle, so that the
  // file's own name shows, and the whole name is its tooltip.
  StringGrid2->horizontalHeader()->setDefaultSectionSize(312);
  // The name column gets what the fixed 312 pixels leave: a viewport of 500 gives it 188, and it
  // stops shrinking at 120.
  StringGrid2->horizontalHeader()->setMinimumSectionSize(120);
  StringGrid2->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  StringGrid2->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
  StringGrid2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StringGrid2->setTextElideMode(Qt::ElideMiddle);
  StringGrid2->setWordWrap(false);  // a wrapped name would be cut at its end
  StringGrid2->verticalHeader()->setDefaultSectionSize(24);
  StringGrid2->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  StringGrid2->setFrameShape(QFrame::NoFrame);
  StringGrid2->setFocusPolicy(Qt::ClickFocus);
  // Otherwise a double click would open an editor in the cell, and snapshot() would take the typed
  // text for a result.
  StringGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid2->setShowGrid(true);
  column->addWidget(Label1);
  column->addWidget(StringGrid2, 1);
  return similarityPanel;
}

// snapshot() and restore() both rely on this order: text i belongs to label i. A label added here
// is cleared, kept and put back with the others; the fixed captions and labeltime are not in the
// list.
QList<QLabel*> ResultsArea::valueLabels() const {
  return {labeltypes,          labeltokens,        labelWordRepetitiveness, fiducialTextLengthLabel,
          reducedTextLengthLabel, reducedTextLengthLabel2, RepetitivenessLabel, realUnmatchedLabel,
          realUnmatchedPercLabel, sumofphrasesLabel};
}

// Copies texts only. Whether the table or the figures are in view is not recorded, so restore()
// leaves that as it finds it.
ResultsArea::Snapshot ResultsArea::snapshot() const {
  Snapshot shown;
  for (const QLabel* label : valueLabels()) shown.labels << label->text();
  shown.time = labeltime->text();
  for (int row = 0; row < StringGrid2->rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < 2; ++column) {
      // A cell that was never filled has no item. It is kept as an empty string, so that each row
      // has the two entries restore() reads.
      const QTableWidgetItem* item = StringGrid2->item(row, column);
      cells << (item ? item->text() : QString());
    }
    shown.rows << cells;
  }
  return shown;
}

// The argument must come from snapshot(): the texts are indexed without a check, and a Snapshot
// with no labels would be read out of range.
void ResultsArea::restore(const Snapshot& shown) {
  const QList<QLabel*> labels = valueLabels();
  for (int i = 0; i < labels.size(); ++i) labels[i]->setText(shown.labels[i]);
  labeltime->setText(shown.time);
  // The rows must exist before setItem() can place anything in them. The table owns its items and
  // deletes those it replaces.
  StringGrid2->setRowCount(static_cast<int>(shown.rows.size()));
  for (int row = 0; row < shown.rows.size(); ++row) {
    for (int column = 0; column < 2; ++column) {
      const QString& text = shown.rows[row][column];
      StringGrid2->setItem(row, column, column == 0 ? nameCell(text) : new QTableWidgetItem(text));
    }
  }
}

// labeltime is left alone, since showProcessing() and showProcessingTime() overwrite it.
void ResultsArea::clear() {
  for (QLabel* label : valueLabels()) label->clear();
  StringGrid2->clearContents();
}

void ResultsArea::clearTable() {
  StringGrid2->clearContents();
  StringGrid2->setRowCount(0);
}

void ResultsArea::showSimilarityTable(bool visible) {
  similarityPanel->setVisible(visible);
  StringGrid2->setVisible(visible);
  Label1->setVisible(visible);
}

void ResultsArea::showProcessing() { labeltime->setText(QStringLiteral("(processing...)")); }

void ResultsArea::showProcessingTime(int64_t milliseconds) {
  labeltime->setText(QString::fromStdString(iterlex::processingTimeText(milliseconds)));
}

// Only the Version comparison branch brings up the table. The other branch does not hide it, so
// the figures are seen only if showSimilarityTable(false) was called before.
void ResultsArea::showRun(const iterlex::RunFigures& figures, const QStringList& fileNames, bool versionComparison) {
  StringGrid2->setRowCount(static_cast<int>(fileNames.size()));
  if (!versionComparison) {
    showFigures(figures);
    return;
  }
  showSimilarityTable(true);
  // Stops at the shorter of the two lists, so a file without a similarity is never read past the
  // end; its row gets no new cells.
  for (int row = 0; row < fileNames.size() && row < static_cast<int>(figures.similarities.size()); ++row) {
    // The cast cuts the fraction off instead of rounding: 0.876 becomes 87, and 0.999 becomes 99,
    // not 100.
    const int percent = static_cast<int>(figures.similarities[row] * 100);
    StringGrid2->setItem(row, 1, new QTableWidgetItem(QString::asprintf("%d %% ", percent)));
    StringGrid2->setItem(row, 0, nameCell(fileNames[row]));
  }
}

void ResultsArea::showFigures(const iterlex::RunFigures& figures) {
  labeltypes->setText(QString::number(figures.typeCount));
  labeltokens->setText(QString::number(static_cast<uint32_t>(figures.wordTokenCount)));
  // Without a value the label keeps its old text, so clear() has to come first if no figure of an
  // earlier run is to remain.
  if (figures.wordRepetitiveness) labelWordRepetitiveness->setText(QString::asprintf("%f", *figures.wordRepetitiveness));
  fiducialTextLengthLabel->setText(QString::number(figures.fiducialTextLength));
  // The same number stands below the bar of the first formula and as the result of the sum.
  reducedTextLengthLabel->setText(QString::number(figures.reducedTextLength));
  reducedTextLengthLabel2->setText(QString::number(figures.reducedTextLength));
  RepetitivenessLabel->setText(QString::asprintf("%f", figures.repetitiveness));
  realUnmatchedLabel->setText(QString::number(figures.unmatchedTokens));
  realUnmatchedPercLabel->setText(QString::fromStdString(iterlex::unmatchedShareText(figures)));
  sumofphrasesLabel->setText(QString::number(figures.sumOfPhrases));
}
