// The file list: the text files offered to the program, each with a check box
// that says whether the next run reads it.
#pragma once

#include <QWidget>

class QListWidget;

class TFileList : public QWidget {
  Q_OBJECT

 public:
  explicit TFileList(QWidget* parent = nullptr);

  // Appends the name, checked. The list keeps duplicates and the order of adding.
  void addFile(const QString& name);

  QListWidget* CheckListBox1;
};

extern TFileList* FileList;
