// The weight functions dialog.
#pragma once

#include <QDialog>

class TWeightDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TWeightDlg(QWidget* parent = nullptr);
};

extern TWeightDlg* WeightDlg;
