// A platform layer for the tests: it records what the windows ask of the
// system and answers from what the test has prepared, so that no modal window
// ever waits for a user.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "ui/platform.h"

class FakePlatform : public platform::Platform {
 public:
  struct Message {
    QString text;
    QString caption;
    platform::Buttons buttons;
    platform::Icon icon;
  };
  struct Start {
    QString program;
    QString argument;
  };

  FakePlatform();
  ~FakePlatform() override;

  // Acts as the user while a dialog is shown modally: types, clicks OK or
  // Cancel. Without it the dialog is closed at once with Cancel.
  std::function<void(QDialog&)> onDialog;
  QStringList dialogsShown;  // object names, in order
  int toolkitAboutBoxes = 0;

  QList<Message> messages;

  // The answers of the file-open dialog, one per showing; an empty list (or
  // none left) is a cancel.
  QList<QStringList> fileChoices;
  QList<platform::FileDialogOptions> fileDialogs;
  // The answers of the file-save dialog, likewise; an empty name is a cancel.
  // The filter chosen with each answer is the one in saveFilters, in turn,
  // else the one the dialog started with.
  QStringList saveChoices;
  QStringList saveFilters;
  QList<platform::FileDialogOptions> saveDialogs;

  // The questions asked, in order, and the answers to give in turn (No when
  // none is left).
  QList<Message> questions;
  QList<bool> answers;

  bool documentsOpen = true;  // whether a program is associated with pages
  QStringList opened;         // documents asked to be opened, in order
  bool programsStart = true;  // whether the fall-back programs can be started
  QList<Start> started;

  QList<qint64> ticks;  // processor clock readings, in turn; 0 when none left
  qint64 perSecond = 1000;

  void messageBox(QWidget* owner, const QString& text, const QString& caption, platform::Buttons buttons,
                  platform::Icon icon) override;
  int execDialog(QDialog& dialog) override;
  void aboutToolkit(QWidget* owner) override;
  QStringList chooseFiles(QWidget* owner, const platform::FileDialogOptions& options) override;
  platform::SaveChoice chooseSaveFile(QWidget* owner, const platform::FileDialogOptions& options) override;
  bool question(QWidget* owner, const QString& text, const QString& caption) override;
  bool openDocument(QWidget* owner, const QString& path) override;
  bool startProgram(const QString& program, const QString& argument) override;
  qint64 processorTicks() override;
  qint64 ticksPerSecond() override;

 private:
  platform::Platform* previous;
};
