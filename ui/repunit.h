// The main window: the menus, the settings in force, the Run command with its
// results, and the views of the last run.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/repetitions.h"
#include "engine/settings.h"
#include "engine/status.h"
#include "exchange/phrasetable.h"
#include "exchange/runreport.h"
#include "ui/ownpages.h"
#include "ui/platform.h"
#include "ui/resultsarea.h"

class AnalysisRun;
class QAction;
class QActionGroup;
class QDragEnterEvent;
class QDropEvent;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QMimeData;
class TProgressDlg;

// The names of the checked files of the last run that had one, in list order,
// and the similarity of each (entry i belongs to file i). The phrase list page
// reads them again after the run.
extern std::vector<std::string> selectedFiles;
extern std::vector<double> similarities;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // Shows the fuzzy match level in force in fuzzynessText and the fuzzy items.
  void showFuzzyLevel();
  // Writes labelmin and labelmax from the words-per-phrase limits in force.
  void showWordsPerPhrase();

  // Starts a run of the checked files on the worker thread; its results are
  // shown when it ends, and runEnded() is emitted then.
  void Run();
  void Mark();
  void phrases();
  void ChooseNameOfTextFile();
  // Appends the files to the file list, checked, and makes the folder of the
  // last one the working directory; not while a run is in progress.
  void addToFileList(const QStringList& names);
  // Adds the files of a drop, and the text files (*.txt) of the folders in it;
  // names the folders that gave none. Not while a run is in progress.
  void addDroppedFiles(const QMimeData* data);
  void clearFileList();
  // Asks for a file name and writes the listed phrases of the last run there,
  // as JSON or CSV: by the name's extension when it is .json or .csv, else by
  // the filter chosen in the dialog.
  void exportPhrases();
  // Likewise the pair table of the last Version comparison.
  void exportPairs();
  // Writes the side-by-side page of files i and j of the last Version
  // comparison into the working directory and opens it.
  void openPairPage(int i, int j);

  QMenuBar* MainMenu1;
  QMenu* File;
  QAction* Open1;
  QAction* Clearfilelist1;
  QAction* Editfilelist1;
  QAction* Exportphrases1;
  QAction* Exportpairs1;
  QAction* N2;
  QAction* Exit1;
  QMenu* P1;
  QAction* Repetitiveness1;
  QAction* Versioncomparison1;
  QAction* Morphs1;
  QAction* Run1;
  QMenu* View;
  QAction* Files1;
  QAction* Markedtext1;
  QAction* Listofphrases1;
  QAction* Chartofphrases1;
  QAction* Pairs1;
  QMenu* Options1;
  QAction* Casesensitiveanalysis1;
  QAction* Inputfilter1;
  QAction* N4;
  QAction* Weightfunctions1;
  QAction* N1;
  QAction* sentence1;
  QAction* N951;
  QAction* N851;
  QAction* N751;
  QAction* N501;
  QAction* Nolimit1;
  QAction* Other1;
  QMenu* Help;
  QAction* About;

  QFrame* Panel3;
  QFrame* Panel4;
  QFrame* Panel1;
  QFrame* Panel2;

  // The settings block.
  QLabel* TaskLabel;
  QLabel* CaseSensititvity;
  QLabel* labelweightfunction;
  QLabel* matchlevel;
  QLabel* fuzzynessText;
  QLabel* Label13;
  QLabel* labelmin;
  QLabel* labelmax;

  // The figures of the last run, the similarity table and the processing time.
  ResultsArea* Results;
  // Runs the analysis on a worker thread, and shows its progress.
  AnalysisRun* Analysis;
  TProgressDlg* RunProgress;

  platform::FileDialogOptions OpenTextDialog;
  platform::FileDialogOptions ExportDialog;

  // The figures and settings of the last run that ran, which the phrase
  // tables carry; the settings may change after the run.
  struct RunRecord {
    iterlex::exchange::RunReport report;
    iterlex::AnalysisSettings settings;
  };
  std::optional<RunRecord> lastRun;

  // The marked-text pages that the last View > Marked text wrote, and the
  // phrase list page that the last View > List of phrases wrote, by full
  // name; each view deletes its previous pages before it writes new ones.
  std::optional<std::vector<std::string>> markedFiles;
  std::optional<std::string> phrasesFile;
  // The pages the views have written since the window was created, and the
  // pages the runs wrote, which are results: the views' pages that no run
  // wrote and that are still as they were written are deleted with the window.
  OwnPages writtenPages;

 signals:
  // The window was closed; the application ends.
  void closed();
  // A run that Run started has ended and its outcome is shown.
  void runEnded();

 public slots:
  void Open1Click();
  void Clearfilelist1Click();
  void Editfilelist1Click();
  void Exportphrases1Click();
  void Exportpairs1Click();
  void Exit1Click();
  void Repetitiveness1Click();
  void Versioncomparison1Click();
  void Morphs1Click();
  void Run1Click();
  void Files1Click();
  void Markedtext1Click();
  void Listofphrases1Click();
  void Chartofphrases1Click();
  void Pairs1Click();
  void Casesensitiveanalysis1Click();
  void Inputfilter1Click();
  void Weightfunctions1Click();
  void sentence1Click();
  void N951Click();
  void N851Click();
  void N751Click();
  void N501Click();
  void Nolimit1Click();
  void Other1Click();
  void AboutClick();

 protected:
  // While a run is in progress, closing cancels it and the window closes
  // when the run has ended.
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void createMenus();
  QWidget* createSettingsBlock();
  void Casesensitivity();
  void sentenceLevel();
  void perc95Level();
  void perc85Level();
  void perc75Level();
  void perc50Level();
  void noLimitLevel();
  void setFuzzyLevelAndShow(int level);
  void selectTask(QAction* item, bool versionComparison, const QString& taskText);
  void setEngineControlsEnabled(bool enabled);
  void showRunOutcome(const iterlex::RunOutcome& outcome);
  void showFailure(const iterlex::Status& status);
  void showPagesFailure(const iterlex::RunOutcome& outcome);
  void showRunPairs(bool versionComparison, size_t files);
  // Calls next once the pairs of the last Version comparison are compared:
  // at once when they are, else after comparing them beside the window.
  void whenPairsCompared(std::function<void()> next);
  void showComparedPairs(const iterlex::Status& status);
  void exportComparedPairs();
  // Where an export goes: the name chosen in the export dialog and the format
  // its filter or extension gives; none when the user cancels or the name is
  // refused.
  struct ExportTarget {
    std::string path;
    iterlex::exchange::PhraseTableFormat format;
  };
  std::optional<ExportTarget> chooseExportFile(const QString& title, const QString& baseName, const char* what);
  // The files the last run read: the listed files and, in the Morphs task,
  // the word list that its page is made from.
  std::vector<std::string> lastRunInputs() const;
  // False, after saying which, when one of outputs is one of the last run's inputs.
  bool sparesInputs(const std::vector<iterlex::PlannedOutput>& outputs);
  void tell(const QString& text, platform::Icon icon);
  bool showPage(const QString& name, const QString& fallbackProgram);
  void tellPagesUnshown(const QString& what, const QStringList& pages);
  void giveBackTheKeyboard(QWidget* activeBefore);
  void deleteMarkedFiles();
  void deletePhrasesFile();

  QActionGroup* taskGroup = nullptr;
  QActionGroup* fuzzyGroup = nullptr;

  // The run in progress: what the results area showed before it, the names
  // of its files as listed, its task, the window that was active and the
  // processor clock at its start.
  struct PendingRun {
    ResultsArea::Snapshot shownBefore;
    QStringList names;
    std::vector<std::string> files;
    bool versionComparison = false;
    bool morphs = false;
    QPointer<QWidget> activeWindow;
    qint64 startTicks = 0;
  };
  std::optional<PendingRun> pendingRun;
  // What to do once the pairs being compared are.
  std::function<void()> afterPairs;
  bool closeWhenRunEnds = false;
};

extern TForm1* Form1;
