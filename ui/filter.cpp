#include "ui/filter.h"
#include "ui/formstyle.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <algorithm>

#include "engine/charclass.h"

TFilterDlg* FilterDlg = nullptr;

namespace {

constexpr int byteRows = 256;

// The text that names a byte in the first column.
QString byteName(int byte) {
  switch (byte) {
    case 0: return {};
    case 7: return QStringLiteral("\\a (audible bell)");
    case 8: return QStringLiteral("\\b (back space)");
    case 9: return QStringLiteral("\\t (tab)");
    case 10: return QStringLiteral("\\n (new line)");
    case 11: return QStringLiteral("\\v (vertical tab)");
    case 12: return QStringLiteral("\\f (new page)");
    case 13: return QStringLiteral("\\r (carriage return)");
    case 32: return QStringLiteral(" (blank)");
    case 92: return QStringLiteral("\\\\ (backslash)");
    default: return QString(QChar::fromLatin1(static_cast<char>(byte)));
  }
}

QLabel* legend(const QString& text, QWidget* parent, const QString& name, int top) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->move(32, top);
  return label;
}

}  // namespace

TFilterDlg::TFilterDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FilterDlg"));
  setWindowTitle(QStringLiteral("Filter"));
  setFormFont(this);
  move(588, 33);
  resize(401, 232);

  Label19 = new QLabel(QStringLiteral("Define ASCII characters as:"), this);
  Label19->setObjectName(QStringLiteral("Label19"));
  // Two lines where the font is too wide for one beside the grid.
  Label19->setWordWrap(true);
  Label19->setGeometry(0, 4, 140, 2 * Label19->fontMetrics().lineSpacing());
  Label15 = legend(QStringLiteral("part of token"), this, QStringLiteral("Label15"), 32);
  Label16 = legend(QStringLiteral("ignored"), this, QStringLiteral("Label16"), 48);
  Label17 = legend(QStringLiteral("atomic token"), this, QStringLiteral("Label17"), 64);
  Label18 = legend(QStringLiteral("white space"), this, QStringLiteral("Label18"), 80);

  StringGrid1 = new QTableWidget(byteRows + 1, 2, this);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->setGeometry(144, 8, 241, 177);
  StringGrid1->setFrameShape(QFrame::NoFrame);
  StringGrid1->setBackgroundRole(QPalette::Button);
  StringGrid1->horizontalHeader()->hide();
  StringGrid1->verticalHeader()->hide();
  StringGrid1->horizontalHeader()->setDefaultSectionSize(110);
  StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  StringGrid1->verticalHeader()->setDefaultSectionSize(24);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
  StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StringGrid1->installEventFilter(this);
  connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, &TFilterDlg::shiftToNextProp);

  StringGrid1->setCurrentCell(32, 0);
  iterlex::resetInputFilter();
  for (int byte = 0; byte < byteRows; ++byte) fillRow(byte);
}

void TFilterDlg::fillRow(int byte) {
  const auto cls = iterlex::charClassOf(static_cast<unsigned char>(byte));
  StringGrid1->setItem(byte, 0, new QTableWidgetItem(byteName(byte)));
  StringGrid1->setItem(byte, 1, new QTableWidgetItem(QString::fromLatin1(iterlex::charClassText(cls))));
}

void TFilterDlg::shiftToNextProp() {
  const QList<QTableWidgetSelectionRange> ranges = StringGrid1->selectedRanges();
  int top = StringGrid1->currentRow();
  if (!ranges.isEmpty()) {
    top = std::min_element(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) {
            return a.topRow() < b.topRow();
          })->topRow();
  }
  if (top < 0 || top >= byteRows) return;  // the last row stands for no byte
  iterlex::nextCharClass(static_cast<unsigned char>(top));
  fillRow(top);
}

bool TFilterDlg::StringGrid1KeyPress(int key) {
  if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) return false;
  shiftToNextProp();
  return true;
}

bool TFilterDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
      return StringGrid1KeyPress(key->key());
    }
  }
  return QDialog::eventFilter(watched, event);
}
