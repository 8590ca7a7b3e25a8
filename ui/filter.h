// The input filter dialog: one row per byte value with its name and class. A
// double click, Enter or the space bar moves the byte of the top selected row
// to the next class; every change applies to the next run. A control
// character is named by its abbreviation (NUL, ESC, DEL, ...), as it has no
// picture of its own.
#pragma once

#include <QDialog>

class QLabel;
class QTableWidget;

class TFilterDlg : public QDialog {
  Q_OBJECT

 public:
  // Fills the input filter table with its defaults and the grid from it.
  explicit TFilterDlg(QWidget* parent = nullptr);

  // Writes the name and the current class of the byte into its row.
  void fillRow(int byte);

  QLabel* Label19;
  QLabel* Label15;
  QLabel* Label16;
  QLabel* Label17;
  QLabel* Label18;
  QLabel* Label20;  // "token delimiter"
  QLabel* Label21;  // "sentence delimiter"
  QTableWidget* StringGrid1;  // rows 0 to 255 are the byte values; row 256 stands for none

 public slots:
  void shiftToNextProp();
  // Enter and the space bar act as a double click; other keys are the grid's.
  // True when the key was taken.
  bool StringGrid1KeyPress(int key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

extern TFilterDlg* FilterDlg;
