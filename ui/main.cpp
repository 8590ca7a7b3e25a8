// iterlex: the desktop program. Files named on the command line are put in the
// file list, checked.
#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "ui/application.h"
#include "ui/repunit.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Iterlex"));
  QApplication::setApplicationDisplayName(QStringLiteral("Iterlex"));
  QApplication::setQuitOnLastWindowClosed(false);
  try {
    createForms();
    QObject::connect(Form1, &TForm1::closed, &app, &QApplication::quit);
    addFilesFromCommandLine(QApplication::arguments().mid(1));
    Form1->show();
    app.exec();
  } catch (const std::exception& error) {
    QMessageBox::critical(nullptr, QStringLiteral("Iterlex"), QString::fromLocal8Bit(error.what()));
  }
  destroyForms();
  return 0;
}
