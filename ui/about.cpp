#include "ui/about.h"
#include "ui/formstyle.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

TAboutDlg* AboutDlg = nullptr;

TAboutDlg::TAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutDlg"));
  setWindowTitle(QStringLiteral("About"));
  setFormFont(this);
  setFixedSize(313, 214);
  centreOnScreen(this);

  Panel1 = new QFrame(this);
  Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Panel1->setGeometry(8, 8, 297, 161);
  ProgramName = new QLabel(Panel1);
  ProgramName->setObjectName(QStringLiteral("ProgramName"));
  QFont nameFont = font();
  nameFont.setPointSize(14);
  nameFont.setBold(true);
  ProgramName->setFont(nameFont);
  ProgramName->setAlignment(Qt::AlignCenter);
  ProgramName->setGeometry(8, 36, 281, 32);
  Copyright = new QLabel(Panel1);
  Copyright->setObjectName(QStringLiteral("Copyright"));
  Copyright->setAlignment(Qt::AlignCenter);
  Copyright->setWordWrap(true);
  Copyright->setGeometry(8, 84, 281, 40);

  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  OKBtn->setGeometry(119, 178, 75, 27);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

  ProgramName->setText(QStringLiteral("Iterlex"));
  Copyright->setText(QStringLiteral("Copyright \u00A9 2026 the Iterlex developers"));
}
