#include "ui/wghtform.h"

TWeightDlg* WeightDlg = nullptr;

TWeightDlg::TWeightDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("WeightDlg"));
  setWindowTitle(QStringLiteral("Weight functions"));
}
