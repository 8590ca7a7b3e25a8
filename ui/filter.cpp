#include "ui/filter.h"

#include "engine/charclass.h"

TFilterDlg* FilterDlg = nullptr;

TFilterDlg::TFilterDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FilterDlg"));
  setWindowTitle(QStringLiteral("Filter"));
  iterlex::resetInputFilter();
}
