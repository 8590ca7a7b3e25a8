// The About box.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutDlg(QWidget* parent = nullptr);

  QFrame* Panel1;
  QLabel* ProgramName;
  QLabel* Copyright;
  QPushButton* OKBtn;
};

extern TAboutDlg* AboutDlg;
