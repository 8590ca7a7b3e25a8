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

QString FakePlatform::chooseSaveFile(QWidget*, const platform::FileDialogOptions& options) {
  saveDialogs << options;
  return saveChoices.isEmpty() ? QString() : saveChoices.takeFirst();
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
