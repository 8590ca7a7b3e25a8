// The seven windows of the program, created once in a fixed order and
// destroyed together when the program ends.
#pragma once

#include <QStringList>

// Creates Form1, OtherFuzzyDlg, AboutDlg, FilterDlg, WeightDlg, PhraseChart,
// FileList and PairMatrix, in this order: the weight dialog writes labels of the main window,
// and the filter dialog fills the input filter table before any run.
void createForms();
// Destroys them, the main window first, and sets the instance pointers to null.
void destroyForms();
// Adds the named files to the file list, checked, under their absolute names.
void addFilesFromCommandLine(const QStringList& names);
