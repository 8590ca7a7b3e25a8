// The About box.
#pragma once

#include <QDialog>

class TAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutDlg(QWidget* parent = nullptr);
};

extern TAboutDlg* AboutDlg;
