/*
 * Asks for one number and closes with OK only once the text passes two checks, first that it is an
 * integer and then that it is in range. The parsed value is not kept, so a caller has to take the
 * level from the text of OtherFuzzyMatchLevel after the dialog was accepted. Message boxes go
 * through the current platform object.
 */
#include "ui/fyzzyness.h"
#include "ui/formstyle.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/platform.h"

TOtherFuzzyDlg* OtherFuzzyDlg = nullptr;

TOtherFuzzyDlg::TOtherFuzzyDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("OtherFuzzyDlg"));
  setWindowTitle(QStringLiteral("Fuzzyness"));
  setFormFont(this);
  setFixedSize(234, 136);
  centreOnScreen(this);

  Bevel1 = new QFrame(this);
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Bevel1->setGeometry(8, 8, 218, 82);
  Label1 = new QLabel(Bevel1);
  Label1->setGeometry(10, 4, 198, 36);
  // Where the font is too wide for one line, the range goes whole onto a second.
  const QString prompt = QStringLiteral("Enter the fuzzy match level (0 - 100)");
  // The label inherits the dialog's font, so the measurement holds only because setFormFont ran
  // earlier. If the prompt is too wide, the blank before the bracket becomes a line break, giving
  // "(0 - 100)" a line of its own. The replacement works on a copy, as QString::replace changes
  // the string in place.
  const bool oneLine = Label1->fontMetrics().horizontalAdvance(prompt) <= Label1->width();
  Label1->setText(oneLine ? prompt : QString(prompt).replace(QStringLiteral(" ("), QStringLiteral("\n(")));
  OtherFuzzyMatchLevel = new QLineEdit(Bevel1);
  OtherFuzzyMatchLevel->setObjectName(QStringLiteral("OtherFuzzyMatchLevel"));
  OtherFuzzyMatchLevel->setGeometry(10, 42, 80, 24);

  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setGeometry(64, 100, 75, 27);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  CancelBtn->setGeometry(148, 100, 75, 27);
  connect(OKBtn, &QPushButton::clicked, this, &TOtherFuzzyDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TOtherFuzzyDlg::CancelBtnClick);
}

void TOtherFuzzyDlg::OKBtnClick() {
  const QString text = OtherFuzzyMatchLevel->text();
  int level = 0;
  // A failed check returns without accept(), so the dialog stays open with the typed text still
  // there to correct.
  if (!platform::toInteger(text, level)) {
    platform::current().messageBox(this, QStringLiteral("\"%1\" is not a whole number.").arg(text),
                                   QStringLiteral("Iterlex."), platform::Buttons::Ok, platform::Icon::Warning);
    return;
  }
  // Both ends are allowed: 0 and 100 pass, while -1 and 101 bring up the message.
  if (level < 0 || level > 100) {
    platform::current().messageBox(this, QStringLiteral("Enter a value between 0 and 100"),
                                   QStringLiteral("Invalid fuzzy match level"), platform::Buttons::Ok,
                                   platform::Icon::Warning);
    return;
  }
  accept();
}

// Closes without checking the text, so the dialog can be left whatever has been typed.
void TOtherFuzzyDlg::CancelBtnClick() { reject(); }
