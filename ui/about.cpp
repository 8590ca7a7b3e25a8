#include "ui/about.h"

TAboutDlg* AboutDlg = nullptr;

TAboutDlg::TAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutDlg"));
  setWindowTitle(QStringLiteral("About"));
}
