// The input filter dialog: the class of every byte value.
#pragma once

#include <QDialog>

class TFilterDlg : public QDialog {
  Q_OBJECT

 public:
  // Fills the input filter table with its defaults.
  explicit TFilterDlg(QWidget* parent = nullptr);
};

extern TFilterDlg* FilterDlg;
