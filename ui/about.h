// The About box: the program's name, its version, copyright and licence, and
// the toolkit's own About box.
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
  QLabel* Version;  // the version iterlex-cli --version prints
  QLabel* Copyright;
  QLabel* Licence;  // the terms it is distributed under
  QPushButton* OKBtn;
  QPushButton* AboutQtBtn;

 public slots:
  void AboutQtBtnClick();
};

extern TAboutDlg* AboutDlg;
