// The weight functions dialog and the labels it writes in the main window.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>
#include <memory>

#include "engine/settings.h"
#include "engine/weights.h"
#include "ui/repunit.h"
#include "ui/wghtform.h"
#include "tests/ui/ui_fixture.h"

namespace {

// Reads both labels of the main window, not the dialog, so a comparison with it also proves that a
// change in the dialog reached Form1. With a minimum of 2 and no maximum it gives "2 - unlimited".
QString shownLimits() { return Form1->labelmin->text() + " - " + Form1->labelmax->text(); }

// Selects the text of the edit, types over it and ends the editing with Enter.
void retype(QLineEdit* edit, const QString& text) {
  // With the old text selected, the first key replaces it. Otherwise the new digits would be added
  // to the old ones, and 4 typed into an edit holding 30 would not give 4.
  edit->selectAll();
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace

// Qt Test runs init() before and cleanup() after each test function, and again for each row of a
// _data() table. A test can therefore count on the values checked in startState(), whatever the
// tests before it changed.
class tst_TWeightDlg : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    ui = std::make_unique<UiFixture>();
    Form1->Weightfunctions1->trigger();
  }
  // Destroys the fixture before the next init() builds another. Left to the assignment in init(),
  // the new fixture would be constructed while the old one still existed.
  void cleanup() { ui.reset(); }

  void startState();
  void radioButtonsSelectTheFunction_data();
  void radioButtonsSelectTheFunction();
  void unlimitedOffAndOn();
  void aLimitIsTakenWhenItsEditingEnds();
  void maximumBelowTheMinimumRises();
  void minimumOfZeroOrEmpty();
  void theLimitsTakeDigitsOnly_data();
  void theLimitsTakeDigitsOnly();
  void raisingTheMinimumRaisesALimitedMaximum();
  void twoPasses();
  void theDialogStaysWhereTheUserMovedIt();

 private:
  std::unique_ptr<UiFixture> ui;
};

// Pins the defaults the other tests start from: minimum 2, no maximum, one pass and _2005
// selected.
void tst_TWeightDlg::startState() {
  QVERIFY(WeightDlg->isVisible());
  QCOMPARE(WeightDlg->windowTitle(), QStringLiteral("Weight functions"));
  QCOMPARE(WeightDlg->size(), QSize(497, 362));
  QVERIFY(WeightDlg->minimumSizeHint().width() <= 497);
  QVERIFY(WeightDlg->_2005->isChecked());
  QVERIFY(!WeightDlg->relfreq->isChecked());
  QVERIFY(!WeightDlg->CheckBox1->isChecked());
  QVERIFY(WeightDlg->unlimitedBox->isChecked());
  QCOMPARE(WeightDlg->minimumEdit->text(), QStringLiteral("2"));
  QCOMPARE(WeightDlg->maximumEdit->text(), QString());
  QVERIFY(!WeightDlg->maximumEdit->isEnabled());
  QCOMPARE(shownLimits(), QStringLiteral("2 - unlimited"));
  QCOMPARE(iterlex::settings.minWords, 2);
  // No maximum is stored as -1, while the label says "unlimited" and the disabled edit is empty.
  QCOMPARE(iterlex::settings.maxWords, -1);
  QCOMPARE(iterlex::settings.passes, 1);
  QCOMPARE(WeightDlg->weightAsFrequency->toolTip(), QStringLiteral("Prefer phrases that are frequent."));
  QCOMPARE(WeightDlg->relfreq->toolTip(),
           QStringLiteral("Prefer long, frequent phrases with words that are less common than average."));
  QVERIFY(WeightDlg->_2005->toolTip().isEmpty());
  QVERIFY(WeightDlg->minimumEdit->toolTip().isEmpty());
}

// The first column is the object name by which the test finds the button, so a new row needs that
// exact name. The function travels as an int, which QFETCH handles without a registered enum type.
// _2005 has no row because the test expects it to be unchecked after the row's click.
void tst_TWeightDlg::radioButtonsSelectTheFunction_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("function");
  QTest::addColumn<QString>("label");
  QTest::newRow("Phrase frequency") << "weightAsFrequency" << int(iterlex::WeightFunction::phraseFrequency)
                                    << "Prefer phrases that are frequent.";
  QTest::newRow("Phrase length") << "weightAsLength" << int(iterlex::WeightFunction::phraseLength)
                                 << "The longer the phrase, the better";
  QTest::newRow("times length") << "sum" << int(iterlex::WeightFunction::frequencyTimesLength)
                                << "Prefer phrases that are both long and frequent.";
  QTest::newRow("inverse") << "sump" << int(iterlex::WeightFunction::inverseWordFrequency)
                           << "Prefer long, frequent phrases that have some infrequent words.";
  QTest::newRow("relative") << "relfreq" << int(iterlex::WeightFunction::relativeWordFrequency)
                            << "Prefer long, frequent phrases with words that are less common than average.";
  QTest::newRow("Also probabilistic") << "_2005b" << int(iterlex::WeightFunction::probabilisticB)
                                      << "Information-theoretical optimal ranking (new)";
}

void tst_TWeightDlg::radioButtonsSelectTheFunction() {
  QFETCH(QString, button);
  QFETCH(int, function);
  QFETCH(QString, label);
  auto* radio = WeightDlg->findChild<QRadioButton*>(button);
  // A radio button reacts only on its indicator and text. The default click position is the centre
  // of the widget, which can lie beyond a short text, so the click goes near the left edge at half
  // height.
  QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
  QVERIFY(iterlex::isWeightFunction(static_cast<iterlex::WeightFunction>(function)));
  QCOMPARE(Form1->labelweightfunction->text(), label);
  QVERIFY(!WeightDlg->_2005->isChecked());
  // Going back to _2005 checks in each row that the former choice can be selected again and that
  // the label follows.
  QTest::mouseClick(WeightDlg->_2005, Qt::LeftButton, {}, QPoint(6, WeightDlg->_2005->height() / 2));
  QVERIFY(iterlex::isWeightFunction(iterlex::WeightFunction::probabilistic));
  QCOMPARE(Form1->labelweightfunction->text(), QStringLiteral("Information-theoretical optimal ranking"));
}

void tst_TWeightDlg::unlimitedOffAndOn() {
  QTest::mouseClick(WeightDlg->unlimitedBox, Qt::LeftButton);
  QVERIFY(!WeightDlg->unlimitedBox->isChecked());
  QVERIFY(WeightDlg->maximumEdit->isEnabled());
  QCOMPARE(WeightDlg->maximumEdit->text(), QStringLiteral("30"));
  QCOMPARE(iterlex::settings.maxWords, 30);
  QCOMPARE(shownLimits(), QStringLiteral("2 - 30"));

  QTest::mouseClick(WeightDlg->unlimitedBox, Qt::LeftButton);
  QVERIFY(WeightDlg->unlimitedBox->isChecked());
  QVERIFY(!WeightDlg->maximumEdit->isEnabled());
  // The edit keeps 30 although the stored limit goes back to -1, so the text of a disabled edit
  // says nothing about the limit in force.
  QCOMPARE(WeightDlg->maximumEdit->text(), QStringLiteral("30"));
  QCOMPARE(iterlex::settings.maxWords, -1);
  QCOMPARE(shownLimits(), QStringLiteral("2 - unlimited"));
}

// Typing 12 over 30 passes through 1, which is below the minimum: nothing may
// be taken before the editing ends, by Enter or by the focus leaving the edit.
void tst_TWeightDlg::aLimitIsTakenWhenItsEditingEnds() {
  // Focus changes reach the edits only while their window is active, and the last step of this
  // test depends on one.
  QVERIFY(QTest::qWaitForWindowActive(WeightDlg));
  QTest::mouseClick(WeightDlg->unlimitedBox, Qt::LeftButton);
  QCOMPARE(WeightDlg->maximumEdit->text(), QStringLiteral("30"));
  WeightDlg->maximumEdit->setFocus();
  WeightDlg->maximumEdit->selectAll();
  QTest::keyClicks(WeightDlg->maximumEdit, QStringLiteral("12"));
  QCOMPARE(WeightDlg->maximumEdit->text(), QStringLiteral("12"));
  // The edit already shows 12, but the stored maximum is still the 30 set by clearing the box.
  QCOMPARE(iterlex::settings.maxWords, 30);
  QTest::keyClick(WeightDlg->maximumEdit, Qt::Key_Return);
  QCOMPARE(iterlex::settings.maxWords, 12);
  QCOMPARE(shownLimits(), QStringLiteral("2 - 12"));

  WeightDlg->minimumEdit->setFocus();
  WeightDlg->minimumEdit->selectAll();
  QTest::keyClicks(WeightDlg->minimumEdit, QStringLiteral("10"));
  QCOMPARE(iterlex::settings.minWords, 2);
  WeightDlg->maximumEdit->setFocus();  // the focus leaves the minimum
  QCOMPARE(iterlex::settings.minWords, 10);
  QCOMPARE(iterlex::settings.maxWords, 12);
  QCOMPARE(shownLimits(), QStringLiteral("10 - 12"));
}

// A maximum of 1 under the minimum of 2 is raised to 2. The edit, the settings, dialogMaxWords and
// the label must all agree on the raised value.
void tst_TWeightDlg::maximumBelowTheMinimumRises() {
  QTest::mouseClick(WeightDlg->unlimitedBox, Qt::LeftButton);
  retype(WeightDlg->maximumEdit, QStringLiteral("1"));
  QCOMPARE(WeightDlg->maximumEdit->text(), QStringLiteral("2"));
  QCOMPARE(iterlex::settings.maxWords, 2);
  QCOMPARE(dialogMaxWords, 2);
  QCOMPARE(shownLimits(), QStringLiteral("2 - 2"));
  retype(WeightDlg->maximumEdit, QStringLiteral("x"));
  QCOMPARE(iterlex::settings.maxWords, 2);
}

void tst_TWeightDlg::minimumOfZeroOrEmpty() {
  // The lowest minimum is 1, so 0 is replaced by 1 in the edit as well as in the settings.
  retype(WeightDlg->minimumEdit, QStringLiteral("0"));
  QCOMPARE(WeightDlg->minimumEdit->text(), QStringLiteral("1"));
  QCOMPARE(iterlex::settings.minWords, 1);
  QCOMPARE(shownLimits(), QStringLiteral("1 - unlimited"));

  retype(WeightDlg->minimumEdit, QStringLiteral("3"));
  // clear() changes the text from code and does not end an editing, so the stored minimum and the
  // label stay at 3.
  WeightDlg->minimumEdit->clear();
  QCOMPARE(iterlex::settings.minWords, 3);
  QCOMPARE(dialogMinWords, 3);
  QCOMPARE(shownLimits(), QStringLiteral("3 - unlimited"));
}

// The shown text also serves as the expected number through toInt(). Rows must therefore avoid
// values that would be raised: at least 1 for the minimum, and at least 2, the default minimum,
// for the maximum. Refused characters drop out one by one, so " 9.5" leaves 95 and not 9.
void tst_TWeightDlg::theLimitsTakeDigitsOnly_data() {
  QTest::addColumn<bool>("maximum");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");
  QTest::newRow("minimum, letters around a digit") << false << "a3b" << "3";
  QTest::newRow("minimum, a sign") << false << "-4" << "4";
  QTest::newRow("maximum, letters between digits") << true << "1x2" << "12";
  QTest::newRow("maximum, blanks and a point") << true << " 9.5" << "95";
}

void tst_TWeightDlg::theLimitsTakeDigitsOnly() {
  QFETCH(bool, maximum);
  QFETCH(QString, typed);
  QFETCH(QString, shown);
  // The maximum edit is disabled while the box is checked and would not take the keys.
  if (maximum) QTest::mouseClick(WeightDlg->unlimitedBox, Qt::LeftButton);
  QLineEdit* edit = maximum ? WeightDlg->maximumEdit : WeightDlg->minimumEdit;
  retype(edit, typed);
  QCOMPARE(edit->text(), shown);
  QCOMPARE(maximum ? iterlex::settings.maxWords : iterlex::settings.minWords, shown.toInt());
}

void tst_TWeightDlg::raisingTheMinimumRaisesALimitedMaximum() {
  QTest::mouseClick(WeightDlg->unlimitedBox, Qt::LeftButton);
  // The maximum has to be set first: 4 is allowed over the minimum of 2, and the later minimum of
  // 6 then pushes it up to 6.
  retype(WeightDlg->maximumEdit, QStringLiteral("4"));
  retype(WeightDlg->minimumEdit, QStringLiteral("6"));
  QCOMPARE(iterlex::settings.minWords, 6);
  QCOMPARE(iterlex::settings.maxWords, 6);
  QCOMPARE(WeightDlg->maximumEdit->text(), QStringLiteral("6"));
  QCOMPARE(shownLimits(), QStringLiteral("6 - 6"));
  // Unlimited, the maximum stays as it is.
  QTest::mouseClick(WeightDlg->unlimitedBox, Qt::LeftButton);
  retype(WeightDlg->minimumEdit, QStringLiteral("8"));
  QCOMPARE(iterlex::settings.maxWords, -1);
  // The 6 now lies under the minimum of 8, which is allowed because no maximum applies.
  QCOMPARE(WeightDlg->maximumEdit->text(), QStringLiteral("6"));
  QCOMPARE(shownLimits(), QStringLiteral("8 - unlimited"));
}

// The check box switches the stored number of passes between 1 and 2.
void tst_TWeightDlg::twoPasses() {
  QTest::mouseClick(WeightDlg->CheckBox1, Qt::LeftButton);
  QVERIFY(WeightDlg->CheckBox1->isChecked());
  QCOMPARE(iterlex::settings.passes, 2);
  QTest::mouseClick(WeightDlg->CheckBox1, Qt::LeftButton);
  QVERIFY(!WeightDlg->CheckBox1->isChecked());
  QCOMPARE(iterlex::settings.passes, 1);
}

// A dialog is centred again each time it is shown unless it keeps the place
// the user moved it to.
void tst_TWeightDlg::theDialogStaysWhereTheUserMovedIt() {
  // The starting position is read only once the window is on screen, as the window system may
  // still place it before that.
  QVERIFY(QTest::qWaitForWindowExposed(WeightDlg));
  const QPoint centred = WeightDlg->pos();
  WeightDlg->windowHandle()->setPosition(centred + QPoint(120, 80));  // as the window system does
  // The move arrives through events, so the check is repeated until it holds or times out. It asks
  // for more than 100 of the 120 pixels because pos() includes the window frame and setPosition()
  // does not.
  QTRY_VERIFY(WeightDlg->pos().x() > centred.x() + 100);
  // Takes the position really reached, so the final comparison does not depend on the frame size.
  const QPoint moved = WeightDlg->pos();
  WeightDlg->hide();
  Form1->Weightfunctions1->trigger();
  QCOMPARE(WeightDlg->pos(), moved);
}

// Supplies a main() with a QApplication that runs the private slots. The moc file has to be
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_TWeightDlg)
#include "tst_wghtform.moc"
