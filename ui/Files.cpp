/*
 * Builds the window that lists the text files, and turns dropped data into file names. A drag is
 * accepted only if it carries something that exists; the drop itself is passed on to the main
 * window, while droppedFiles works out, without touching the list, which files the data stands
 * for. The list widget itself holds the names and check marks, so there is no second copy to keep
 * in step.
 */
#include "ui/Files.h"
#include "ui/formstyle.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QListWidget>
#include <QMimeData>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/phrschrt.h"
#include "ui/repunit.h"

TFileList* FileList = nullptr;

namespace {

// Items as wide as the list, whatever the length of their names: a long name
// is shortened in its middle instead of running past the list's edge.
class ListWideItems : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // A width of 0 keeps long names from widening the contents, so the items get the width of the
    // view and the text is elided to fit. Only the height comes from the standard delegate.
    return {0, QStyledItemDelegate::sizeHint(option, index).height()};
  }
};

}  // namespace

TFileList::TFileList(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("FileList"));
  setWindowTitle(QStringLiteral("File list"));
  setFormFont(this);
  resize(389, 171);
  setAcceptDrops(true);

  CheckListBox1 = new QListWidget(this);
  CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
  CheckListBox1->setFocusPolicy(Qt::ClickFocus);
  CheckListBox1->setUniformItemSizes(true);
  CheckListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  CheckListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
  CheckListBox1->setTextElideMode(Qt::ElideMiddle);
  CheckListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  CheckListBox1->setItemDelegate(new ListWideItems(CheckListBox1));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(CheckListBox1);

  Remove1 = new QAction(QStringLiteral("&Remove from file list"), CheckListBox1);
  Remove1->setShortcut(QKeySequence::Delete);
  // Delete acts only while the list itself has the focus. Adding the action to the list serves
  // both this shortcut and the context menu, which is made from the widget's actions.
  Remove1->setShortcutContext(Qt::WidgetShortcut);
  CheckListBox1->addAction(Remove1);
  connect(Remove1, &QAction::triggered, this, &TFileList::Remove1Click);
}

void TFileList::addFile(const QString& name) {
  auto* item = new QListWidgetItem(name, CheckListBox1);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  // An item shows a check box only once it has a check state, so this is needed besides the flag.
  item->setCheckState(Qt::Checked);
  item->setToolTip(QDir::toNativeSeparators(name));
}

void TFileList::Remove1Click() {
  const QList<QListWidgetItem*> selected = CheckListBox1->selectedItems();
  if (selected.isEmpty()) return;
  // The row must be read before the items are deleted. With five files and rows 3 and 4 removed,
  // next is 3 but only rows 0 to 2 remain, so the smaller value, 2, becomes current.
  const int next = CheckListBox1->row(selected.first());
  // Deleting a list item also takes it out of its list.
  qDeleteAll(selected);
  // The keyboard goes on from where the files were.
  if (CheckListBox1->count() > 0) CheckListBox1->setCurrentRow(std::min(next, CheckListBox1->count() - 1));
}

// A file dropped by itself is taken whatever its suffix; the *.txt filter applies only inside a
// folder, and subfolders are not searched. Links that are not local and names that do not exist
// are passed over silently, and null data gives an empty result.
TFileList::Dropped TFileList::droppedFiles(const QMimeData* data) {
  Dropped dropped;
  if (!data) return dropped;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    const QFileInfo file(url.toLocalFile());
    if (!file.exists()) continue;
    if (!file.isDir()) {
      dropped.files << file.absoluteFilePath();
      continue;
    }
    const QFileInfoList texts = QDir(file.absoluteFilePath())
                                    .entryInfoList({QStringLiteral("*.txt")}, QDir::Files | QDir::Readable,
                                                   QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    if (texts.isEmpty()) dropped.foldersWithoutText << file.absoluteFilePath();
    for (const QFileInfo& text : texts) dropped.files << text.absoluteFilePath();
  }
  return dropped;
}

// Stops at the first name that exists. A folder without text files passes too, so that the drop
// can still report it through foldersWithoutText.
bool TFileList::carriesFiles(const QMimeData* data) {
  if (!data) return false;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile() && QFileInfo::exists(url.toLocalFile())) return true;
  }
  return false;
}

// The first time the window opens it goes beside the main window; after that
// it stays where the user puts it. The list takes the keyboard.
void TFileList::showEvent(QShowEvent* event) {
  // Without a main window the flag stays unset, and placing is tried again the next time the
  // window is shown.
  if (!placed && Form1) {
    placeBeside(this, Form1, {PhraseChart});
    placed = true;
  }
  QWidget::showEvent(event);
  // Gives the arrow keys a row to start from, but keeps a current row that is already there.
  if (CheckListBox1->currentRow() < 0 && CheckListBox1->count() > 0) CheckListBox1->setCurrentRow(0);
  CheckListBox1->setFocus(Qt::ActiveWindowFocusReason);
}

// Files are taken only while the list can be changed, that is not during a run.
void TFileList::dragEnterEvent(QDragEnterEvent* event) {
  if (CheckListBox1->isEnabled() && carriesFiles(event->mimeData())) event->acceptProposedAction();
}

// Does not test the list again: Qt delivers a drop only after the drag was accepted on entering.
void TFileList::dropEvent(QDropEvent* event) {
  event->acceptProposedAction();
  Form1->addDroppedFiles(event->mimeData());
}
