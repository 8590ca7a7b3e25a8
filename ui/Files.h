// The file list: the text files offered to the program, each with a check box
// that says whether the next run reads it. It is used from the keyboard too
// (arrows move, the space bar toggles the check mark, Delete removes), takes
// files and folders dropped onto it, and opens beside the main window.
#pragma once

#include <QStringList>
#include <QWidget>

class QAction;
class QListWidget;
class QMimeData;

class TFileList : public QWidget {
  Q_OBJECT

 public:
  explicit TFileList(QWidget* parent = nullptr);

  // Appends the name, checked. The list keeps duplicates and the order of
  // adding. A name too long for the list loses its middle, so that the file's
  // own name shows; the whole name is the item's tooltip.
  void addFile(const QString& name);

  // What a drop adds: the local files it carries, in its order, each folder
  // giving the text files (*.txt) it holds itself, by name; and the folders
  // that gave none.
  struct Dropped {
    QStringList files;
    QStringList foldersWithoutText;
  };
  static Dropped droppedFiles(const QMimeData* data);
  // Whether a drag carries a local file or folder.
  static bool carriesFiles(const QMimeData* data);

  QListWidget* CheckListBox1;
  QAction* Remove1;  // "&Remove from file list": the context menu item and the Delete key

 public slots:
  // Removes the selected files from the list.
  void Remove1Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  bool placed = false;
};

extern TFileList* FileList;
