// What the desktop program costs on top of the engine: "Run now" on a whole
// book in the main window, with the chart window open and drawn after the
// run, against the engine alone on the same file and settings. Prints the
// processor time of each (all threads of the process), their ratio, and the
// part of the desktop run spent on the windows' own thread (the rest is the
// engine's, on the worker thread).
//
//   iterlex-desktop-bench [--corpus=PATH] [--rounds=N]
//
// Runs without a display unless QT_QPA_PLATFORM says otherwise. The book is
// copied into a temporary folder first, since both runs write its marked page
// beside it.
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLineSeries>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "engine/figures.h"
#include "engine/repetitions.h"
#include "ui/Files.h"
#include "ui/application.h"
#include "ui/phrschrt.h"
#include "ui/platform.h"
#include "ui/repunit.h"

namespace {

// Messages go to the standard error stream, so that nothing waits for a user.
class QuietPlatform : public platform::Platform {
 public:
  void messageBox(QWidget*, const QString& text, const QString&, platform::Buttons, platform::Icon) override {
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
  }
  int execDialog(QDialog&) override { return 0; }
  void aboutToolkit(QWidget*) override {}
  QStringList chooseFiles(QWidget*, const platform::FileDialogOptions&) override { return {}; }
  platform::SaveChoice chooseSaveFile(QWidget*, const platform::FileDialogOptions&) override { return {}; }
  bool question(QWidget*, const QString&, const QString&) override { return false; }
  bool openDocument(QWidget*, const QString&) override { return true; }
  bool startProgram(const QString&, const QString&) override { return true; }
  qint64 processorTicks() override { return static_cast<qint64>(std::clock()); }
  qint64 ticksPerSecond() override { return CLOCKS_PER_SEC; }
};

double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct DesktopTimes {
  double all;
  double windows;
};

double engineAlone(const std::string& book) {
  iterlex::setPhraseChartSink(nullptr);
  std::vector<double> similarity(1);
  const double start = cpuSeconds();
  const iterlex::RunOutcome outcome = iterlex::runAnalysis({book}, similarity.data(), false, true);
  const double spent = cpuSeconds() - start;
  iterlex::setPhraseChartSink(PhraseChart);
  if (!outcome.status.ok()) std::fprintf(stderr, "engine: %s\n", outcome.status.message.c_str());
  return spent;
}

// From the menu item to the figures in the window and the chart drawn.
DesktopTimes desktopRun() {
  QEventLoop loop;
  QObject::connect(Form1, &TForm1::runEnded, &loop, &QEventLoop::quit);
  const double start = cpuSeconds();
  const double windowsStart = threadCpuSeconds();
  Form1->Run1->trigger();
  loop.exec();
  QCoreApplication::processEvents();
  PhraseChart->grab();
  return {cpuSeconds() - start, threadCpuSeconds() - windowsStart};
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QString corpus = QStringLiteral(ITERLEX_DEFAULT_CORPUS);
  int rounds = 3;
  for (const QString& argument : QApplication::arguments().mid(1)) {
    if (argument.startsWith(QLatin1String("--corpus="))) corpus = argument.mid(9);
    else if (argument.startsWith(QLatin1String("--rounds="))) rounds = std::max(1, argument.mid(9).toInt());
  }
  QTemporaryDir folder;
  const QString book = folder.filePath(QStringLiteral("book.txt"));
  if (!QFile::copy(corpus, book)) {
    std::fprintf(stderr, "Cannot copy %s\n", qPrintable(corpus));
    return 1;
  }

  QuietPlatform quiet;
  platform::install(&quiet);
  createForms();
  FileList->addFile(book);
  Form1->show();
  PhraseChart->show();
  QCoreApplication::processEvents();

  std::printf("corpus: %s\n", qPrintable(corpus));
  double bestEngine = 1e300, bestDesktop = 1e300;
  for (int round = 1; round <= rounds; ++round) {
    const double engine = engineAlone(book.toStdString());
    const DesktopTimes desktop = desktopRun();
    std::printf("round %d: engine alone %.3f CPU s, desktop run %.3f CPU s (windows' thread %.3f), ratio %.3f\n",
                round, engine, desktop.all, desktop.windows, desktop.all / engine);
    bestEngine = std::min(bestEngine, engine);
    bestDesktop = std::min(bestDesktop, desktop.all);
  }
  std::printf("best: engine alone %.3f CPU s, desktop run %.3f CPU s, ratio %.3f\n", bestEngine, bestDesktop,
              bestDesktop / bestEngine);
  std::printf("phrases on the chart: %lld\n", static_cast<long long>(PhraseChart->Series1->count()));
  destroyForms();
  platform::install(nullptr);
  return 0;
}
