// The fuzzy level dialog on its own: its keys and what OK accepts.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "ui/fyzzyness.h"
#include "tests/ui/ui_fixture.h"

// Drives the fuzzy level dialog directly, without the main window's menu. The fixture's execDialog
// shows it and runs onDialog, which types into the edit and presses a button or key. The tests
// then look at the dialog's result and at the messages the fake has collected.
class tst_TOtherFuzzyDlg : public QObject {
  Q_OBJECT

 private slots:
  void init() { ui = std::make_unique<UiFixture>(); }
  void cleanup() { ui.reset(); }

  void design();
  void okAcceptsWholeNumbersFrom0To100_data();
  void okAcceptsWholeNumbersFrom0To100();
  void enterIsOkAndEscapeIsCancel();

 private:
  std::unique_ptr<UiFixture> ui;
};

void tst_TOtherFuzzyDlg::design() {
  QCOMPARE(OtherFuzzyDlg->windowTitle(), QStringLiteral("Fuzzyness"));
  QCOMPARE(OtherFuzzyDlg->size(), QSize(234, 136));
  QVERIFY(OtherFuzzyDlg->OtherFuzzyMatchLevel->text().isEmpty());
  QVERIFY(OtherFuzzyDlg->OKBtn->isDefault());
  // The whole label shows, the range included, and stays clear of the edit.
  QLabel* label = OtherFuzzyDlg->Label1;
  // The label breaks its text by hand; with the break turned into a blank, only the wording is
  // compared.
  QCOMPARE(QString(label->text()).replace(QLatin1Char('\n'), QLatin1Char(' ')),
           QStringLiteral("Enter the fuzzy match level (0 - 100)"));
  // Measured without the word wrap flag, so each line must fit as it is broken in the text.
  const QRect needed = label->fontMetrics().boundingRect(label->contentsRect(), 0, label->text());
  QVERIFY(needed.width() <= label->contentsRect().width());
  QVERIFY(needed.height() <= label->contentsRect().height());
  QVERIFY(label->geometry().bottom() < OtherFuzzyDlg->OtherFuzzyMatchLevel->geometry().top());
  QVERIFY(label->geometry().right() < label->parentWidget()->width());
}

void tst_TOtherFuzzyDlg::okAcceptsWholeNumbersFrom0To100_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("accepted");
  QTest::newRow("0") << "0" << true;
  QTest::newRow("100") << "100" << true;
  QTest::newRow("blanks around") << " 42 " << true;
  QTest::newRow("101") << "101" << false;
  QTest::newRow("-1") << "-1" << false;
  QTest::newRow("fraction") << "7.5" << false;
  QTest::newRow("letters") << "abc" << false;
  // Too large for a 32-bit int, so it must be refused as a number that can't be read, not wrapped
  // into the range.
  QTest::newRow("beyond int") << "99999999999" << false;
}

void tst_TOtherFuzzyDlg::okAcceptsWholeNumbersFrom0To100() {
  QFETCH(QString, typed);
  QFETCH(bool, accepted);
  int result = -1;
  ui->fake.onDialog = [&](QDialog& dialog) {
    QTest::keyClicks(OtherFuzzyDlg->OtherFuzzyMatchLevel, typed);
    OtherFuzzyDlg->OKBtn->click();
    // Read inside the callback, straight after the click, while a refused dialog is still open.
    result = dialog.result();
    QCOMPARE(dialog.isVisible(), !accepted);
  };
  ui->fake.execDialog(*OtherFuzzyDlg);
  QCOMPARE(result == QDialog::Accepted, accepted);
  // A refused text brings exactly one message, an accepted one none.
  QCOMPARE(ui->fake.messages.size(), accepted ? 0 : 1);
}

// The keys go to the edit, which has to let Enter and Escape through to the dialog. 33 is within
// the range, so Enter can accept it. The same dialog is then run again, and Escape must replace
// the earlier Accepted with Rejected.
void tst_TOtherFuzzyDlg::enterIsOkAndEscapeIsCancel() {
  ui->fake.onDialog = [](QDialog&) {
    QTest::keyClicks(OtherFuzzyDlg->OtherFuzzyMatchLevel, "33");
    QTest::keyClick(OtherFuzzyDlg->OtherFuzzyMatchLevel, Qt::Key_Return);
  };
  QCOMPARE(ui->fake.execDialog(*OtherFuzzyDlg), int(QDialog::Accepted));
  ui->fake.onDialog = [](QDialog&) { QTest::keyClick(OtherFuzzyDlg->OtherFuzzyMatchLevel, Qt::Key_Escape); };
  QCOMPARE(ui->fake.execDialog(*OtherFuzzyDlg), int(QDialog::Rejected));
}

QTEST_MAIN(tst_TOtherFuzzyDlg)
#include "tst_fyzzyness.moc"
