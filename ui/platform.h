// The few services of the operating system that the windows use: message
// boxes, modal dialogs, the file-open and file-save dialogs, opening a document with the
// program associated with it, starting a program without waiting, and the
// processor clock. The windows call only this layer for them, so that a test
// can install a fake and no modal window ever waits for a user.
#pragma once

#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace platform {

enum class Buttons { Ok, OkCancel };
// The icon of a message box: a piece of information, or a warning for an error.
enum class Icon { Information, Warning };

// What the file-open and file-save dialogs start with.
struct FileDialogOptions {
  QString title;             // the dialog's caption; empty: the system's
  QString directory;         // the folder it starts in; empty: the working directory
  QString defaultExtension;  // appended to a name typed without one
  QString fileName;          // the text of the name box; a pattern filters the listing
  // The filters offered, as "Text files (*.txt)", and the one chosen at first
  // (the first when empty). Where a filter is chosen in a file-save dialog,
  // a name typed without an extension gets the filter's.
  QStringList filters;
  QString selectedFilter;
  bool multipleSelection = false;
  // The file-save dialog asks before it lets an existing file be chosen;
  // off where the caller has to check the name before it asks.
  bool confirmOverwrite = true;
};

// What the file-save dialog returns: the full name chosen, empty when
// cancelled, and the filter that was chosen when it closed.
struct SaveChoice {
  QString fileName;
  QString filter;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Shows a message and waits until the user closes it.
  virtual void messageBox(QWidget* owner, const QString& text, const QString& caption, Buttons buttons,
                          Icon icon) = 0;
  // Shows the dialog modally and returns its result (QDialog::Accepted or Rejected).
  virtual int execDialog(QDialog& dialog) = 0;
  // Shows the toolkit's own About box and waits until the user closes it.
  virtual void aboutToolkit(QWidget* owner) = 0;
  // Shows the file-open dialog; returns the full names chosen, none when cancelled.
  virtual QStringList chooseFiles(QWidget* owner, const FileDialogOptions& options) = 0;
  // Shows the file-save dialog.
  virtual SaveChoice chooseSaveFile(QWidget* owner, const FileDialogOptions& options) = 0;
  // Asks a question with the buttons Yes and No and waits for the answer;
  // true for Yes.
  virtual bool question(QWidget* owner, const QString& text, const QString& caption) = 0;
  // Opens the file with the program the system associates with it. False when
  // the file is missing or no program could be started for it.
  virtual bool openDocument(QWidget* owner, const QString& path) = 0;
  // Starts the program, searched on the path, with one argument, and does not
  // wait for it. False when it could not be started.
  virtual bool startProgram(const QString& program, const QString& argument) = 0;
  // Processor time used by this process, in ticks.
  virtual qint64 processorTicks() = 0;
  virtual qint64 ticksPerSecond() = 0;
};

// The platform in force: the installed one, else the system's.
Platform& current();
// Installs a platform (not owned) and returns the previous one; null restores the system's.
Platform* install(Platform* platform);

// The system's conversion of a text to a whole number: optional blanks around
// an optional sign and decimal digits, within the range of int. False otherwise.
bool toInteger(const QString& text, int& value);

// Gives the memory that the process has freed back to the system where the
// C library keeps it for reuse, as it does with the heap of a thread that has
// ended. Does nothing where the library offers no way to.
void releaseFreedMemory();

// The programs started when no program is associated with a page: one that
// shows a formatted document (the marked-text pages) and one for plain text
// (the phrase list). On other systems than Windows, the first candidate found
// on the path; the last candidate when none is.
QString documentFallbackProgram();
QString textFallbackProgram();

}  // namespace platform
