// iterlex: the desktop program. Files named on the command line are put in the
// file list, checked.
#include <QApplication>
#include <exception>

#include "ui/application.h"
#include "ui/commandline.h"
#include "ui/platform.h"
#include "ui/repunit.h"

namespace {

// Reports an error that escapes a handler and goes on with the message loop.
class Application : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
      report(error);
    }
    return false;
  }

  static void report(const std::exception& error) {
    platform::current().messageBox(nullptr, QString::fromLocal8Bit(error.what()), QStringLiteral("Iterlex."),
                                   platform::Buttons::Ok, platform::Icon::Warning);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = answerWithoutWindows(argc, argv)) return *status;
  Application app(argc, argv);
  // No display name: the window system would append it to every caption.
  QApplication::setApplicationName(QStringLiteral("Iterlex"));
  QApplication::setQuitOnLastWindowClosed(false);
  try {
    createForms();
    QObject::connect(Form1, &TForm1::closed, &app, &QApplication::quit);
    addFilesFromCommandLine(QApplication::arguments().mid(1));
    Form1->show();
    QApplication::exec();
  } catch (const std::exception& error) {
    Application::report(error);
  }
  destroyForms();
  return 0;
}
