/*
 * Carries out the windows' system services with the toolkit's dialogs, process starter and desktop
 * services, behind an interface that can be replaced. Callers go through current(), which prefers
 * an installed replacement and otherwise uses one object made on first use. Both file dialogs
 * follow the same path: prepare() applies the options, the mode is set, the detail columns are
 * widened and the dialog runs modally. The free functions at the end do not go through the
 * interface.
 */
#include "ui/platform.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <ctime>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform {

namespace {

// The toolkit's own file dialog (used where the system offers none) opens too
// narrow for its columns: the names take what the size, type and date leave.
void showReadableColumns(QFileDialog& dialog) {
  QTreeView* details = dialog.findChild<QTreeView*>();
  if (!details) return;
  dialog.resize(std::max(dialog.width(), 820), std::max(dialog.height(), 480));
  QHeaderView* header = details->header();
  // Otherwise the last column would take spare width that is meant for the names.
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int column = 1; column < header->count(); ++column) {
    header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
}

// The extension of the first pattern of a filter such as "CSV table (*.csv)",
// without its full stop; empty for "All files (*)".
QString extensionOf(const QString& filter) {
  // The first match counts: "Web pages (*.html *.htm)" gives html. In "(*.*)" no word character
  // follows the full stop, so the result is empty.
  const QRegularExpressionMatch pattern = QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
  return pattern.hasMatch() ? pattern.captured(1) : QString();
}

// What both file dialogs take from the options.
void prepare(QFileDialog& dialog, const FileDialogOptions& options, const QString& title) {
  dialog.setWindowTitle(options.title.isEmpty() ? title : options.title);
  if (!options.directory.isEmpty()) dialog.setDirectory(options.directory);
  if (!options.filters.isEmpty()) {
    dialog.setNameFilters(options.filters);
    dialog.selectNameFilter(options.selectedFilter.isEmpty() ? options.filters.first() : options.selectedFilter);
  }
  dialog.setDefaultSuffix(options.defaultExtension);
  dialog.selectFile(options.fileName);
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
    QFileDialog dialog(owner);
    prepare(dialog, options, QStringLiteral("Open"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(options.multipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    showReadableColumns(dialog);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
  }

  SaveChoice chooseSaveFile(QWidget* owner, const FileDialogOptions& options) override {
    QFileDialog dialog(owner);
    prepare(dialog, options, QStringLiteral("Save As"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!options.confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // A name typed without an extension gets that of the filter chosen.
    const auto followFilter = [&dialog, &options](const QString& filter) {
      const QString extension = extensionOf(filter);
      // With "CSV table (*.csv)" chosen, a typed result becomes result.csv; a filter without an
      // extension falls back to the caller's default.
      dialog.setDefaultSuffix(extension.isEmpty() ? options.defaultExtension : extension);
    };
    if (!options.filters.isEmpty()) {
      // The signal comes only for a later choice, so the filter selected at the start is applied
      // here by hand.
      followFilter(dialog.selectedNameFilter());
      QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, followFilter);
    }
    showReadableColumns(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return {dialog.selectedFiles().first(), dialog.selectedNameFilter()};
  }

  bool question(QWidget* owner, const QString& text, const QString& caption) override {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, owner);
    // Pressing Enter without choosing a button therefore answers No.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
  }

  bool openDocument(QWidget*, const QString& path) override {
    if (!QFileInfo::exists(path)) return false;
    // A relative path would not make a complete file URL, so the name is made absolute first.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
  }

  bool startProgram(const QString& program, const QString& argument) override {
    return QProcess::startDetached(program, {argument});
  }

  // Only differences matter: with 1000000 ticks per second, 2500000 ticks between two readings are
  // 2.5 seconds.
  qint64 processorTicks() override { return static_cast<qint64>(std::clock()); }
  qint64 ticksPerSecond() override { return CLOCKS_PER_SEC; }
};

Platform* installed = nullptr;


// Earlier candidates are preferred, and the name is returned rather than the path found. The list
// must not be empty, since last() is called when nothing is found.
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

// The caller keeps ownership and must keep the object alive while it is installed. Passing the
// returned pointer back later undoes the change, also when it is null.
Platform* install(Platform* platform) {
  Platform* previous = installed;
  installed = platform;
  return previous;
}

// Sets value only on success: " 42 " gives 42, while an empty text, "12a" or "2147483648" returns
// false and leaves it alone.
bool toInteger(const QString& text, int& value) {
  bool ok = false;
  const int converted = text.trimmed().toInt(&ok, 10);
  if (ok) value = converted;
  return ok;
}

void releaseFreedMemory() {
#ifdef __GLIBC__
  // The 0 asks for no spare room to be kept at the top of the heap.
  malloc_trim(0);
#endif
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
