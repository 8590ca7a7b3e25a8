/*
 * Shows the engine's input filter as a grid and lets the user step a byte from class to class. The
 * grid holds no state of its own: a change goes to the engine's table first, and fillRow then
 * reads the class back into the row. Double clicks reach shiftToNextProp by a signal, keys by way
 * of eventFilter and StringGrid1KeyPress. The filter belongs to the engine's state, so no byte may
 * be moved while an analysis worker owns that state.
 */
#include "ui/filter.h"
#include "ui/formstyle.h"

#include <QApplication>
#include <QBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <algorithm>

#include "engine/charclass.h"

TFilterDlg* FilterDlg = nullptr;

namespace {

// Row numbers double as byte values throughout, so the rows must stay in byte order and unsorted.
constexpr int byteRows = 256;

// The names of the control characters, which have no picture of their own:
// those of bytes 0 to 31 (7 to 13 are named in the escapes of C below), of
// 127, and of 128 to 159 read as ISO-8859-1.
constexpr const char* lowControls[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
                                         "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                         "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
constexpr const char* highControls[32] = {"PAD", "HOP", "BPH", "NBH", "IND", "NEL", "SSA", "ESA", "HTS", "HTJ", "VTS",
                                          "PLD", "PLU", "RI",  "SS2", "SS3", "DCS", "PU1", "PU2", "STS", "CCH", "MW",
                                          "SPA", "EPA", "SOS", "SGCI", "SCI", "CSI", "ST",  "OSC", "PM",  "APC"};

// The text that names a byte in the first column.
QString byteName(int byte) {
  // These cases come before the tables and so win over them: byte 9 gives the "\t (tab)" text, not
  // "HT" from lowControls[9].
  switch (byte) {
    case 7: return QStringLiteral("\\a (audible bell)");
    case 8: return QStringLiteral("\\b (back space)");
    case 9: return QStringLiteral("\\t (tab)");
    case 10: return QStringLiteral("\\n (new line)");
    case 11: return QStringLiteral("\\v (vertical tab)");
    case 12: return QStringLiteral("\\f (new page)");
    case 13: return QStringLiteral("\\r (carriage return)");
    case 32: return QStringLiteral(" (blank)");
    case 92: return QStringLiteral("\\\\ (backslash)");
    case 127: return QStringLiteral("DEL");
    case 0xA0: return QStringLiteral("NBSP (no-break space)");
    case 0xAD: return QStringLiteral("SHY (soft hyphen)");
    default: break;
  }
  if (byte < 32) return QString::fromLatin1(lowControls[byte]);
  // The table begins at byte 128, hence the offset: byte 133 reads highControls[5], "NEL".
  if (byte >= 128 && byte < 160) return QString::fromLatin1(highControls[byte - 128]);
  // The remaining bytes are shown as their Latin-1 character: 65 gives "A" and 0xE9 gives "é".
  return QString(QChar::fromLatin1(static_cast<char>(byte)));
}

QLabel* legend(const QString& text, QWidget* parent, const QString& name) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

}  // namespace

TFilterDlg::TFilterDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FilterDlg"));
  setWindowTitle(QStringLiteral("Filter"));
  setFormFont(this);
  move(588, 33);
  resize(401, 232);

  // At the left the heading and the legend of the six classes, in the order
  // a double click moves a byte through them; at the right the grid, which
  // takes whatever room the dialog is given.
  Label19 = new QLabel(QStringLiteral("Define ASCII characters as:"), this);
  Label19->setObjectName(QStringLiteral("Label19"));
  Label15 = legend(QStringLiteral("part of token"), this, QStringLiteral("Label15"));
  Label16 = legend(QStringLiteral("ignored"), this, QStringLiteral("Label16"));
  Label17 = legend(QStringLiteral("atomic token"), this, QStringLiteral("Label17"));
  Label18 = legend(QStringLiteral("white space"), this, QStringLiteral("Label18"));
  Label20 = legend(QStringLiteral("token delimiter"), this, QStringLiteral("Label20"));
  Label21 = legend(QStringLiteral("sentence delimiter"), this, QStringLiteral("Label21"));
  auto* left = new QVBoxLayout;
  left->setSpacing(2);
  left->addWidget(Label19);
  left->addSpacing(12);
  for (QLabel* label : {Label15, Label16, Label17, Label18, Label20, Label21}) {
    label->setContentsMargins(16, 0, 0, 0);
    left->addWidget(label);
  }
  // The stretch takes up spare height, so the legend stays together at the top when the dialog
  // grows.
  left->addStretch(1);

  // One row more than there are bytes; the loop at the end of the constructor leaves row 256
  // without items.
  StringGrid1 = new QTableWidget(byteRows + 1, 2, this);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->setMinimumWidth(200);
  StringGrid1->setFrameShape(QFrame::NoFrame);
  StringGrid1->setBackgroundRole(QPalette::Button);
  StringGrid1->horizontalHeader()->hide();
  StringGrid1->verticalHeader()->hide();
  StringGrid1->horizontalHeader()->setDefaultSectionSize(110);
  StringGrid1->horizontalHeader()->setStretchLastSection(true);
  StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  StringGrid1->verticalHeader()->setDefaultSectionSize(24);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
  StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // With the filter installed, this dialog sees the grid's key presses before the grid does.
  StringGrid1->installEventFilter(this);
  connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, &TFilterDlg::shiftToNextProp);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 8, 4, 8);
  row->setSpacing(6);
  row->addLayout(left);
  row->addWidget(StringGrid1, 1);

  // Starts at the row of the blank, byte 32, so that there is a current row for shiftToNextProp
  // from the outset.
  StringGrid1->setCurrentCell(32, 0);
  // The reset must precede the loop, since fillRow shows whatever class the engine's table holds
  // at that moment.
  iterlex::resetInputFilter();
  for (int byte = 0; byte < byteRows; ++byte) fillRow(byte);
}

void TFilterDlg::fillRow(int byte) {
  // The cast keeps the value in the range 0 to 255 that the engine's table is indexed by. Each
  // call sets new items; the table widget owns them and deletes those they replace, so a row can
  // be refilled any number of times.
  const auto cls = iterlex::charClassOf(static_cast<unsigned char>(byte));
  StringGrid1->setItem(byte, 0, new QTableWidgetItem(byteName(byte)));
  StringGrid1->setItem(byte, 1, new QTableWidgetItem(QString::fromLatin1(iterlex::charClassText(cls))));
}

void TFilterDlg::shiftToNextProp() {
  // The slot ignores the row and column that the double-click signal carries and goes by the
  // selection instead. Only the topmost selected row counts: with rows 65 to 70 selected, byte 65
  // alone changes. The ranges come in no promised order, hence the search for the smallest top
  // row; with nothing selected the current row serves, which is -1 when there is none.
  const QList<QTableWidgetSelectionRange> ranges = StringGrid1->selectedRanges();
  int top = StringGrid1->currentRow();
  if (!ranges.isEmpty()) {
    top = std::min_element(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) {
            return a.topRow() < b.topRow();
          })->topRow();
  }
  if (top < 0 || top >= byteRows) return;  // the last row stands for no byte
  // The engine's table changes first; fillRow then reads the new class from it, so in the other
  // order the row would show the old one.
  iterlex::nextCharClass(static_cast<unsigned char>(top));
  fillRow(top);
}

bool TFilterDlg::StringGrid1KeyPress(int key) {
  if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) return false;
  shiftToNextProp();
  return true;
}

bool TFilterDlg::eventFilter(QObject* watched, QEvent* event) {
  // The type is tested before the cast, as only a key event may be treated as a QKeyEvent.
  if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the numeric keypad arrives with KeypadModifier, so that is accepted as well as no
    // modifier. Combinations with Ctrl, Shift or Alt are not taken here. Returning true keeps the
    // key from the grid, while false lets the grid handle it, as with the arrow keys.
    if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
      return StringGrid1KeyPress(key->key());
    }
  }
  return QDialog::eventFilter(watched, event);
}
