/*
 * Lays out a dialog of fixed size entirely in its constructor: four centred labels inside a sunken
 * panel, with two buttons below it. The label texts are filled in last, once fonts, alignment and
 * wrapping are set. OK ends the dialog through QDialog::accept, while the other button hands over
 * to the current platform object, passing this dialog along.
 */
#include "ui/about.h"
#include "ui/formstyle.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "ui/platform.h"

TAboutDlg* AboutDlg = nullptr;

TAboutDlg::TAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutDlg"));
  setWindowTitle(QStringLiteral("About"));
  setFormFont(this);
  // The size has to be set before centring, as centreOnScreen works from the window's current
  // rectangle.
  setFixedSize(313, 214);
  centreOnScreen(this);

  Panel1 = new QFrame(this);
  Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Panel1->setGeometry(8, 8, 297, 161);
  ProgramName = new QLabel(Panel1);
  ProgramName->setObjectName(QStringLiteral("ProgramName"));
  // font() is the dialog's own font, so this copy must be taken after setFormFont; only its size
  // and weight are then changed.
  QFont nameFont = font();
  nameFont.setPointSize(14);
  nameFont.setBold(true);
  ProgramName->setFont(nameFont);
  ProgramName->setAlignment(Qt::AlignCenter);
  ProgramName->setGeometry(8, 16, 281, 32);
  Version = new QLabel(Panel1);
  Version->setObjectName(QStringLiteral("Version"));
  Version->setAlignment(Qt::AlignCenter);
  Version->setGeometry(8, 48, 281, 20);
  Copyright = new QLabel(Panel1);
  Copyright->setObjectName(QStringLiteral("Copyright"));
  Copyright->setAlignment(Qt::AlignCenter);
  Copyright->setWordWrap(true);
  Copyright->setGeometry(8, 76, 281, 20);
  Licence = new QLabel(Panel1);
  Licence->setObjectName(QStringLiteral("Licence"));
  Licence->setAlignment(Qt::AlignCenter);
  Licence->setWordWrap(true);
  Licence->setGeometry(8, 100, 281, 56);

  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  OKBtn->setGeometry(72, 178, 75, 27);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  AboutQtBtn = new QPushButton(QStringLiteral("About &Qt"), this);
  AboutQtBtn->setObjectName(QStringLiteral("AboutQtBtn"));
  // The two buttons sit symmetrically: 72 is left free beside OK, and 313 - (166 + 75) = 72 beside
  // this one.
  AboutQtBtn->setGeometry(166, 178, 75, 27);
  connect(AboutQtBtn, &QPushButton::clicked, this, &TAboutDlg::AboutQtBtnClick);

  ProgramName->setText(QStringLiteral("Iterlex"));
  Version->setText(QStringLiteral("Version %1").arg(QStringLiteral(ITERLEX_VERSION)));
  Copyright->setText(QStringLiteral("Copyright \u00A9 2026 the Iterlex developers"));
  Licence->setText(QStringLiteral("Iterlex is free software under the GNU General Public License, version 3 or "
                                  "later. It comes with absolutely no warranty."));
}

void TAboutDlg::AboutQtBtnClick() { platform::current().aboutToolkit(this); }
