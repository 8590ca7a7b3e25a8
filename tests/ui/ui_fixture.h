// Creates the seven windows of the program afresh for each test, with the
// engine's settings at their defaults, a fake platform installed and a
// temporary folder for the test's text files.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "tests/ui/fake_platform.h"

class UiFixture {
 public:
  UiFixture();
  ~UiFixture();

  // Writes a text file into the temporary folder and returns its full name.
  QString writeFile(const QString& name, const QByteArray& contents) const;
  QString path(const QString& name) const;
  // Puts the files in the file list; those not named in unchecked stay checked.
  void listFiles(const QStringList& names, const QStringList& unchecked = {}) const;
  // Chooses "Run now" and waits until the run it started, if any, has ended.
  void run() const;

  FakePlatform fake;
  QTemporaryDir folder;

 private:
  QString workingDirectory;
};
