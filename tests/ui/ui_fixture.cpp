/*
 * Puts the engine and the dialog's global settings back to fixed values before any window exists,
 * so that windows and engine start each test from the same state.
 */
#include "tests/ui/ui_fixture.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include "engine/repetitions.h"
#include "ui/Files.h"
#include "ui/analysisrun.h"
#include "ui/application.h"
#include "ui/repunit.h"
#include "ui/wghtform.h"

UiFixture::UiFixture() : workingDirectory(QDir::currentPath()) {
  iterlex::resetEngineState();
  dialogMinWords = 2;
  dialogMaxWords = 30;
  twoPasses = false;
  unlimitedMax = true;
  selectedFiles.clear();
  similarities.clear();
  createForms();
}

// The windows go first, then the old working directory returns. Both happen before the folder
// member is destroyed, so the process no longer stands in the temporary folder when it is deleted.
UiFixture::~UiFixture() {
  destroyForms();
  QDir::setCurrent(workingDirectory);
}

QString UiFixture::path(const QString& name) const { return folder.filePath(name); }

QString UiFixture::writeFile(const QString& name, const QByteArray& contents) const {
  QFile file(path(name));
  if (file.open(QIODevice::WriteOnly)) file.write(contents);
  return path(name);
}

void UiFixture::listFiles(const QStringList& names, const QStringList& unchecked) const {
  for (const QString& name : names) {
    FileList->addFile(name);
    if (unchecked.contains(name)) {
      QListWidget* list = FileList->CheckListBox1;
      list->item(list->count() - 1)->setCheckState(Qt::Unchecked);
    }
  }
}

void UiFixture::run() const {
  // The spy must listen before the trigger, or an end signalled during it would be missed.
  QSignalSpy ended(Form1, &TForm1::runEnded);
  Form1->Run1->trigger();
  if (Form1->Analysis->inProgress()) QVERIFY(ended.wait(60000));
}
