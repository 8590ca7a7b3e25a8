#include "ui/platform.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <ctime>

namespace platform {

namespace {

// The toolkit's own file dialog (used where the system offers none) opens too
// narrow for its columns: the names take what the size, type and date leave.
void showReadableColumns(QFileDialog& dialog) {
  QTreeView* details = dialog.findChild<QTreeView*>();
  if (!details) return;
  dialog.resize(std::max(dialog.width(), 820), std::max(dialog.height(), 480));
  QHeaderView* header = details->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int column = 1; column < header->count(); ++column) {
    header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
}

class SystemPlatform : public Platform {
 public:
  void messageBox(QWidget* owner, const QString& text, const QString& caption, Buttons buttons,
                  Icon icon) override {
    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::Information, caption, text,
                    buttons == Buttons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, owner);
    box.exec();
  }

  int execDialog(QDialog& dialog) override { return dialog.exec(); }

  void aboutToolkit(QWidget* owner) override { QMessageBox::aboutQt(owner); }

  QStringList chooseFiles(QWidget* owner, const FileDialogOptions& options) override {
    QFileDialog dialog(owner, QStringLiteral("Open"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(options.multipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(options.defaultExtension);
    dialog.selectFile(options.fileName);
    showReadableColumns(dialog);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
  }

  QString chooseSaveFile(QWidget* owner, const FileDialogOptions& options) override {
    QFileDialog dialog(owner, QStringLiteral("Save As"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(options.defaultExtension);
    dialog.selectFile(options.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
  }

  bool openDocument(QWidget*, const QString& path) override {
    if (!QFileInfo::exists(path)) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
  }

  bool startProgram(const QString& program, const QString& argument) override {
    return QProcess::startDetached(program, {argument});
  }

  qint64 processorTicks() override { return static_cast<qint64>(std::clock()); }
  qint64 ticksPerSecond() override { return CLOCKS_PER_SEC; }
};

Platform* installed = nullptr;


QString firstOnPath(const QStringList& candidates) {
  for (const QString& name : candidates) {
    if (!QStandardPaths::findExecutable(name).isEmpty()) return name;
  }
  return candidates.last();
}

}  // namespace

Platform& current() {
  static SystemPlatform system;
  return installed ? *installed : system;
}

Platform* install(Platform* platform) {
  Platform* previous = installed;
  installed = platform;
  return previous;
}

bool toInteger(const QString& text, int& value) {
  bool ok = false;
  const int converted = text.trimmed().toInt(&ok, 10);
  if (ok) value = converted;
  return ok;
}

QString documentFallbackProgram() {
#ifdef Q_OS_WIN
  return QStringLiteral("write.exe");
#else
  return firstOnPath({QStringLiteral("x-www-browser"), QStringLiteral("firefox"), QStringLiteral("chromium"),
                      QStringLiteral("libreoffice")});
#endif
}

QString textFallbackProgram() {
#ifdef Q_OS_WIN
  return QStringLiteral("notepad.exe");
#else
  return firstOnPath({QStringLiteral("gedit"), QStringLiteral("mousepad"), QStringLiteral("kate"),
                      QStringLiteral("xed"), QStringLiteral("pluma"), QStringLiteral("leafpad"),
                      QStringLiteral("xdg-open")});
#endif
}

}  // namespace platform
