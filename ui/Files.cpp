#include "ui/Files.h"
#include "ui/formstyle.h"

#include <QApplication>
#include <QListWidget>
#include <QVBoxLayout>

TFileList* FileList = nullptr;

TFileList::TFileList(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("FileList"));
  setWindowTitle(QStringLiteral("File list"));
  setFormFont(this);
  resize(389, 171);

  CheckListBox1 = new QListWidget(this);
  CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
  CheckListBox1->setFocusPolicy(Qt::ClickFocus);
  CheckListBox1->setUniformItemSizes(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(CheckListBox1);
}

void TFileList::addFile(const QString& name) {
  auto* item = new QListWidgetItem(name, CheckListBox1);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Checked);
}
