/*
 * Puts itself in place of the installed platform layer when constructed and puts the earlier one
 * back when destroyed, so nested fakes must go in reverse order. Requests for windows, files and
 * programs are recorded, and the answers come from queues the test fills beforehand, each use
 * taking the front entry. A queue that has run out answers with a cancel, a No or a 0.
 */
#include "tests/ui/fake_platform.h"

#include <QDialog>
#include <QFileInfo>

FakePlatform::FakePlatform() : previous(platform::install(this)) {}

FakePlatform::~FakePlatform() { platform::install(previous); }

void FakePlatform::messageBox(QWidget*, const QString& text, const QString& caption, platform::Buttons buttons,
                              platform::Icon icon) {
  messages.append({text, caption, buttons, icon});
}

int FakePlatform::execDialog(QDialog& dialog) {
  dialogsShown << dialog.objectName();
  // Set before onDialog runs, so that accepting the dialog there overwrites it and doing nothing
  // counts as Cancel. No event loop is started, so the call returns as soon as onDialog does.
  dialog.setResult(QDialog::Rejected);
  dialog.show();
  if (onDialog) onDialog(dialog);
  dialog.hide();
  return dialog.result();
}

void FakePlatform::aboutToolkit(QWidget*) { ++toolkitAboutBoxes; }

QStringList FakePlatform::chooseFiles(QWidget*, const platform::FileDialogOptions& options) {
  fileDialogs << options;
  return fileChoices.isEmpty() ? QStringList() : fileChoices.takeFirst();
}

platform::SaveChoice FakePlatform::chooseSaveFile(QWidget*, const platform::FileDialogOptions& options) {
  saveDialogs << options;
  platform::SaveChoice choice;
  choice.fileName = saveChoices.isEmpty() ? QString() : saveChoices.takeFirst();
  // An entry of saveFilters is used up even when the file name is a cancel, so the two queues stay
  // in step. value(0) gives an empty string for an empty filter list.
  choice.filter = !saveFilters.isEmpty()              ? saveFilters.takeFirst()
                  : !options.selectedFilter.isEmpty() ? options.selectedFilter
                                                      : options.filters.value(0);
  return choice;
}

bool FakePlatform::question(QWidget*, const QString& text, const QString& caption) {
  questions.append({text, caption, platform::Buttons::OkCancel, platform::Icon::Information});
  // The emptiness check must come first: takeFirst needs a non-empty list.
  return !answers.isEmpty() && answers.takeFirst();
}

bool FakePlatform::openDocument(QWidget*, const QString& path) {
  opened << path;
  return documentsOpen && QFileInfo::exists(path);
}

bool FakePlatform::startProgram(const QString& program, const QString& argument) {
  started.append({program, argument});
  return programsStart;
}

qint64 FakePlatform::processorTicks() { return ticks.isEmpty() ? 0 : ticks.takeFirst(); }

qint64 FakePlatform::ticksPerSecond() { return perSecond; }
