// The weight functions dialog: the weight function that ranks the phrases, the
// words per phrase and the number of passes. Every change takes effect at once
// in the settings and in the main window's settings block.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The dialog's own values, kept while the program runs.
extern int dialogMinWords;  // the last valid value of the minimum edit
extern int dialogMaxWords;  // the last valid value of the maximum edit; the limit restored when "unlimited" is unchecked
extern bool twoPasses;      // mirrors CheckBox1
extern bool unlimitedMax;   // mirrors unlimitedBox

class TWeightDlg : public QDialog {
  Q_OBJECT

 public:
  // Needs the main window, whose labels it writes.
  explicit TWeightDlg(QWidget* parent = nullptr);

  QRadioButton* weightAsFrequency;
  QRadioButton* weightAsLength;
  QRadioButton* sum;
  QRadioButton* sump;
  QRadioButton* relfreq;
  QRadioButton* _2005;
  QRadioButton* _2005b;
  QLabel* Label1;
  QLineEdit* minimumEdit;
  QLabel* Label2;
  QLineEdit* maximumEdit;
  QCheckBox* unlimitedBox;
  QCheckBox* CheckBox1;
  QLabel* Label3;

 public slots:
  void weightAsFrequencyClick();
  void weightAsLengthClick();
  void sumClick();
  void sumpClick();
  void relfreqClick();
  void _2005Click();
  void _2005bClick();
  void CheckBox1Click();
  void unlimitedBoxClick();
  // Take the text of the edit as the new limit; they run when its editing
  // ends (Enter, or the focus leaves it) and when the program sets the text.
  void maximumEditChange();
  void minimumEditChange();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QRadioButton* buttonOf(int function) const;
  void selectFunction(int function);
};

extern TWeightDlg* WeightDlg;
