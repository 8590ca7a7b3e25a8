// The About box.
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "ui/about.h"
#include "ui/repunit.h"
#include "tests/ui/ui_fixture.h"

// Checks the About box that UiFixture sets up anew for each test. Texts and sizes are read
// straight from AboutDlg, while keys and clicks go in through the fixture's onDialog callback,
// which runs while the About action of Form1 shows the dialog. The callback must therefore be set
// before the action is triggered, and its outcome can be compared right after.
class tst_TAboutDlg : public QObject {
  Q_OBJECT

 private slots:
  void init() { ui = std::make_unique<UiFixture>(); }
  void cleanup() { ui.reset(); }

  void showsTheNameAndClosesWithOk();
  void showsTheVersionOfTheCommandLineTool();
  void aboutQtShowsTheToolkitsBox();

 private:
  std::unique_ptr<UiFixture> ui;
};

void tst_TAboutDlg::showsTheNameAndClosesWithOk() {
  QCOMPARE(AboutDlg->windowTitle(), QStringLiteral("About"));
  QCOMPARE(AboutDlg->size(), QSize(313, 214));
  QCOMPARE(AboutDlg->ProgramName->text(), QStringLiteral("Iterlex"));
  QVERIFY(AboutDlg->Copyright->text().startsWith(QStringLiteral("Copyright")));
  QVERIFY(AboutDlg->Licence->text().contains(QStringLiteral("GNU General Public License, version 3 or later")));
  for (QLabel* label : {AboutDlg->ProgramName, AboutDlg->Version, AboutDlg->Copyright, AboutDlg->Licence}) {
    // Only a label that wraps has to be tall enough for its text at its present width.
    QVERIFY2(label->heightForWidth(label->width()) <= label->height() || !label->wordWrap(),
             qPrintable(label->text()));
    QVERIFY(label->geometry().bottom() < AboutDlg->Panel1->height());
  }
  QVERIFY(AboutDlg->OKBtn->isDefault());
  // -1 is neither Rejected (0) nor Accepted (1), and a QVERIFY that fails in the callback leaves
  // only the callback, so the last comparison fails in that case too.
  int result = -1;
  ui->fake.onDialog = [&](QDialog& dialog) {
    QVERIFY(dialog.isVisible());
    // The key goes to the dialog, not to the button, so it is accepted through the default button.
    QTest::keyClick(&dialog, Qt::Key_Return);
    result = dialog.result();
  };
  Form1->About->trigger();
  QCOMPARE(ui->fake.dialogsShown, QStringList{QStringLiteral("AboutDlg")});
  QCOMPARE(result, int(QDialog::Accepted));
}

void tst_TAboutDlg::showsTheVersionOfTheCommandLineTool() {
  QProcess cli;
  cli.start(QStringLiteral(ITERLEX_CLI), {QStringLiteral("--version")});
  // This is false after 20 seconds, and also when the tool could not be started.
  QVERIFY(cli.waitForFinished(20000));
  const QString printed = QString::fromUtf8(cli.readAllStandardOutput()).trimmed();  // "iterlex-cli 0.1.0"
  const QString version = printed.section(QLatin1Char(' '), -1);
  QVERIFY2(!version.isEmpty() && version.at(0).isDigit(), qPrintable(printed));
  QCOMPARE(AboutDlg->Version->text(), QStringLiteral("Version ") + version);
}

void tst_TAboutDlg::aboutQtShowsTheToolkitsBox() {
  ui->fake.onDialog = [](QDialog&) { AboutDlg->AboutQtBtn->click(); };
  Form1->About->trigger();
  QCOMPARE(ui->fake.toolkitAboutBoxes, 1);
}

QTEST_MAIN(tst_TAboutDlg)
#include "tst_about.moc"
