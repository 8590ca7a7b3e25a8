// The dialog that asks for a fuzzy match level other than those of the menu.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TOtherFuzzyDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TOtherFuzzyDlg(QWidget* parent = nullptr);

  QFrame* Bevel1;
  QLabel* Label1;
  QLineEdit* OtherFuzzyMatchLevel;  // keeps the last text typed
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 public slots:
  // Closes with OK only for a whole number from 0 to 100.
  void OKBtnClick();
  void CancelBtnClick();
};

extern TOtherFuzzyDlg* OtherFuzzyDlg;
