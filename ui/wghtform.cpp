/*
 * Lets the user choose the weight function, the limits on words per phrase, and one pass or two.
 * The slots hand a change to the engine at once, with no step for accepting or undoing it, and
 * show the function and the limits in the main window through Form1, which must therefore be set
 * before a dialog is constructed. The limits and the two check box states live in file-level
 * variables that outlast the dialog. The constructor fills the controls from them and runs the
 * slots of the limits itself, so that field, variable and engine agree.
 */
#include "ui/wghtform.h"
#include "ui/formstyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>
#include <iterator>

#include "engine/settings.h"
#include "engine/weights.h"
#include "ui/platform.h"
#include "ui/repunit.h"

TWeightDlg* WeightDlg = nullptr;
// The limits as last taken from the fields. dialogMaxWords keeps its number while the maximum is
// unlimited, so unchecking the box brings that number back.
int dialogMinWords = 2;
int dialogMaxWords = 30;
// Each of these is flipped by a click on its check box, not read from it, so box and variable must
// start out equal.
bool twoPasses = false;
bool unlimitedMax = true;

using iterlex::WeightFunction;

namespace {

QString description(WeightFunction f) { return QString::fromUtf8(iterlex::weightDescription(f)); }

// Breaks a caption into lines at blanks where it is wider than the dialog
// leaves room for, so that the dialog keeps its size whatever the font.
void fitCaption(QAbstractButton* button, int width) {
  // Widths are measured in the button's font at this moment, so the font has to be set before the
  // call.
  const QFontMetrics metrics(button->font());
  QStringList lines;
  QString line;
  for (const QString& word : button->text().split(QLatin1Char(' '))) {
    const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    // With a width of 100, and 10 for each character, "aaa bbb" takes 70 and stays together, while
    // "aaa bbb ccc" would take 110, so "ccc" starts a new line. The test for an empty line lets a
    // single word that is too wide stand alone instead of putting a blank line before it.
    if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
      lines << line;
      line = word;
    } else {
      line = longer;
    }
  }
  lines << line;
  button->setText(lines.join(QLatin1Char('\n')));
}

QRadioButton* newButton(const QString& caption, const QString& name, QWidget* parent) {
  auto* button = new QRadioButton(caption, parent);
  button->setObjectName(name);
  return button;
}

}  // namespace

TWeightDlg::TWeightDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("WeightDlg"));
  setWindowTitle(QStringLiteral("Weight functions"));
  setFormFont(this);
  resize(497, 362);

  weightAsFrequency = newButton(QStringLiteral("Phrase frequency"), QStringLiteral("weightAsFrequency"), this);
  weightAsFrequency->setToolTip(QStringLiteral("The more frequent the phrase, the better"));
  weightAsLength = newButton(QStringLiteral("Phrase length"), QStringLiteral("weightAsLength"), this);
  sum = newButton(QStringLiteral("Phrase frequency * Phrase length"), QStringLiteral("sum"), this);
  sump = newButton(QStringLiteral("Phrase frequency * Phrase length * Product of ( 1 / word frequency )"),
                   QStringLiteral("sump"), this);
  relfreq = newButton(
      QStringLiteral("Phrase frequency * phrase length * product of ( average word frequency / word frequency )"),
      QStringLiteral("relfreq"), this);
  // Only a first choice: the loop at the end of the constructor checks the button of the function
  // in force, and radio buttons with the same parent exclude each other.
  relfreq->setChecked(true);
  _2005 = newButton(QStringLiteral("Probabilistic"), QStringLiteral("_2005"), this);
  _2005b = newButton(QStringLiteral("Also probabilistic"), QStringLiteral("_2005b"), this);

  // The limits are typed as digits only; anything else is not taken.
  auto* wholeNumbers = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), this);
  Label1 = new QLabel(QStringLiteral("Min. words/phrase"), this);
  minimumEdit = new QLineEdit(this);
  minimumEdit->setObjectName(QStringLiteral("minimumEdit"));
  minimumEdit->setStatusTip(QStringLiteral("The minimum number of words in a phrase (default 2)."));
  minimumEdit->setFixedWidth(32);
  minimumEdit->setValidator(wholeNumbers);
  Label2 = new QLabel(QStringLiteral("Max. words/phrase"), this);
  maximumEdit = new QLineEdit(this);
  maximumEdit->setObjectName(QStringLiteral("maximumEdit"));
  maximumEdit->setStatusTip(QStringLiteral("The maximum number of words in a phrase."));
  maximumEdit->setFixedWidth(32);
  maximumEdit->setValidator(wholeNumbers);
  unlimitedBox = new QCheckBox(QStringLiteral("Unlimited max. words/phrase"), this);
  unlimitedBox->setObjectName(QStringLiteral("unlimitedBox"));
  unlimitedBox->setStatusTip(
      QStringLiteral("Uncheck if you want a limit on the maximum number of words in a phrase."));
  unlimitedBox->setChecked(unlimitedMax);
  CheckBox1 = new QCheckBox(
      QStringLiteral("Two passes. After first pass, resolve overlaps by reducing the phrase frequencies "), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  Label3 = new QLabel(QStringLiteral("of the weakest competitors and recompute weights."), this);

  // What is left for text after both margins, the radio indicator, its gap and 8 pixels to spare.
  // With an indicator of 13 and a gap of 6 this is 497 - 16 - 13 - 6 - 8 = 454.
  const int captionWidth = 497 - 2 * 8 - style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) -
                           style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing) - 8;
  for (QRadioButton* button : {sump, relfreq}) fitCaption(button, captionWidth);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 12, 8, 12);
  column->setSpacing(8);
  for (QRadioButton* button : {weightAsFrequency, weightAsLength, sum, sump, relfreq, _2005, _2005b}) {
    column->addWidget(button);
  }
  column->addSpacing(12);
  auto* limits = new QHBoxLayout;
  limits->setSpacing(4);
  limits->addWidget(Label1);
  limits->addWidget(minimumEdit);
  limits->addSpacing(2);
  limits->addWidget(Label2);
  limits->addWidget(maximumEdit);
  limits->addSpacing(2);
  limits->addWidget(unlimitedBox);
  limits->addStretch(1);
  column->addLayout(limits);
  column->addSpacing(8);
  // The caption of the check box goes on under its text.
  auto* passes = new QVBoxLayout;
  passes->setSpacing(0);
  passes->addWidget(CheckBox1);
  // Indicator plus gap is where the text of CheckBox1 begins, so Label3 lines up with it.
  const int indent = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, CheckBox1) +
                     style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, CheckBox1);
  Label3->setContentsMargins(indent, 0, 0, 0);
  passes->addWidget(Label3);
  column->addLayout(passes);
  column->addStretch(1);

  // The tab order differs from the order on screen: CheckBox1 comes before the limits, and _2005b
  // comes last.
  setTabOrder(weightAsFrequency, weightAsLength);
  setTabOrder(weightAsLength, sum);
  setTabOrder(sum, sump);
  setTabOrder(sump, relfreq);
  setTabOrder(relfreq, _2005);
  setTabOrder(_2005, CheckBox1);
  setTabOrder(CheckBox1, minimumEdit);
  setTabOrder(minimumEdit, maximumEdit);
  setTabOrder(maximumEdit, unlimitedBox);
  setTabOrder(unlimitedBox, _2005b);

  // The buttons are connected by clicked, which setChecked() does not emit. The slots call
  // setChecked() themselves, and the constructor sets the boxes without flipping their variables.
  connect(weightAsFrequency, &QRadioButton::clicked, this, &TWeightDlg::weightAsFrequencyClick);
  connect(weightAsLength, &QRadioButton::clicked, this, &TWeightDlg::weightAsLengthClick);
  connect(sum, &QRadioButton::clicked, this, &TWeightDlg::sumClick);
  connect(sump, &QRadioButton::clicked, this, &TWeightDlg::sumpClick);
  connect(relfreq, &QRadioButton::clicked, this, &TWeightDlg::relfreqClick);
  connect(_2005, &QRadioButton::clicked, this, &TWeightDlg::_2005Click);
  connect(_2005b, &QRadioButton::clicked, this, &TWeightDlg::_2005bClick);
  connect(CheckBox1, &QCheckBox::clicked, this, &TWeightDlg::CheckBox1Click);
  connect(unlimitedBox, &QCheckBox::clicked, this, &TWeightDlg::unlimitedBoxClick);
  // A limit is taken when its editing ends, not at every keystroke: typing 12
  // over 30 must not pass through 1, which the minimum would raise to 2.
  connect(maximumEdit, &QLineEdit::editingFinished, this, &TWeightDlg::maximumEditChange);
  connect(minimumEdit, &QLineEdit::editingFinished, this, &TWeightDlg::minimumEditChange);

  // Construction: the hints, the limits in force, the function in force, the passes.
  weightAsFrequency->setToolTip(description(WeightFunction::phraseFrequency));
  weightAsLength->setToolTip(description(WeightFunction::phraseLength));
  sum->setToolTip(description(WeightFunction::frequencyTimesLength));
  sump->setToolTip(description(WeightFunction::inverseWordFrequency));
  relfreq->setToolTip(description(WeightFunction::relativeWordFrequency));
  // setText() does not emit editingFinished, so the slot is called by hand. It passes the minimum
  // to the engine before the maximum is compared with it.
  minimumEdit->setText(QString::number(dialogMinWords));
  minimumEditChange();
  // The test reads the engine's settings, not the dialog's variables. When the maximum there is
  // below the minimum, the field stays disabled and empty.
  if (iterlex::settings.maxWords >= iterlex::settings.minWords) {
    maximumEdit->setEnabled(true);
    maximumEdit->setText(QString::number(dialogMaxWords));
    maximumEditChange();
  } else {
    maximumEdit->setEnabled(false);
  }
  Form1->showWordsPerPhrase();
  // f is a position in allWeightFunctions, which selectFunction() takes. Selecting the function
  // already in force also checks its button and fills the main window's label.
  for (int f = 0; f < static_cast<int>(std::size(iterlex::allWeightFunctions)); ++f) {
    if (iterlex::isWeightFunction(iterlex::allWeightFunctions[f])) selectFunction(f);
  }
  // Only the box is set here; in this dialog the engine is told of the passes by CheckBox1Click().
  CheckBox1->setChecked(twoPasses);
}

// Once shown, the dialog stays where the user moves it; a dialog is otherwise
// centred again every time it is shown.
void TWeightDlg::showEvent(QShowEvent* event) {
  // The base class centres the dialog unless WA_Moved is set, so it must run first; with the
  // attribute set earlier, even the first showing would not be centred.
  QDialog::showEvent(event);
  setAttribute(Qt::WA_Moved);
}

// The array must keep the order of iterlex::allWeightFunctions, since one index serves both. It is
// not checked, so it has to lie between 0 and 6.
QRadioButton* TWeightDlg::buttonOf(int function) const {
  const QRadioButton* const buttons[] = {weightAsFrequency, weightAsLength, sum, sump, relfreq, _2005, _2005b};
  return const_cast<QRadioButton*>(buttons[function]);
}

// The one place where a function is chosen, which keeps the engine, the checked button and the
// main window's label in step.
void TWeightDlg::selectFunction(int function) {
  const WeightFunction f = iterlex::allWeightFunctions[function];
  iterlex::setWeightFunction(f);
  buttonOf(function)->setChecked(true);
  Form1->labelweightfunction->setText(description(f));
}

// The numbers are positions in allWeightFunctions and in buttonOf(); reordering either list means
// changing them here.
void TWeightDlg::weightAsFrequencyClick() { selectFunction(0); }
void TWeightDlg::weightAsLengthClick() { selectFunction(1); }
void TWeightDlg::sumClick() { selectFunction(2); }
void TWeightDlg::sumpClick() { selectFunction(3); }
void TWeightDlg::relfreqClick() { selectFunction(4); }
void TWeightDlg::_2005Click() { selectFunction(5); }
void TWeightDlg::_2005bClick() { selectFunction(6); }

void TWeightDlg::CheckBox1Click() {
  // The click has already changed the box, so setChecked() alters nothing as long as box and
  // variable agreed before.
  twoPasses = !twoPasses;
  CheckBox1->setChecked(twoPasses);
  iterlex::setPasses(twoPasses ? 2 : 1);
}

void TWeightDlg::unlimitedBoxClick() {
  unlimitedMax = !unlimitedMax;
  unlimitedBox->setChecked(unlimitedMax);
  if (unlimitedMax) {
    // The number in the disabled field is kept for when the limit returns.
    iterlex::setMaxWordsOrUnlimited(true, dialogMaxWords);
    maximumEdit->setEnabled(false);
  } else {
    iterlex::setMaxWordsOrUnlimited(false, dialogMaxWords);
    maximumEdit->setEnabled(true);
    maximumEdit->setText(QString::number(dialogMaxWords));
    // Runs the number through the check against the minimum, which may have risen meanwhile: with
    // 30 kept and a minimum of 40 in force, the field ends up showing 40.
    maximumEditChange();
  }
  Form1->showWordsPerPhrase();
}

void TWeightDlg::maximumEditChange() {
  int value = 0;
  // Text that toInteger() refuses changes nothing, and the limit in force stays.
  if (!platform::toInteger(maximumEdit->text(), value)) return;
  dialogMaxWords = value;
  // A maximum below the minimum is raised to it, in the field too: with a minimum of 5, typing 3
  // gives 5.
  if (dialogMaxWords < iterlex::settings.minWords) {
    dialogMaxWords = iterlex::settings.minWords;
    maximumEdit->setText(QString::number(dialogMaxWords));
  }
  iterlex::setMaxWords(dialogMaxWords);
  Form1->showWordsPerPhrase();
}

void TWeightDlg::minimumEditChange() {
  int value = 0;
  if (!platform::toInteger(minimumEdit->text(), value)) return;
  dialogMinWords = value;
  // A phrase needs at least one word, so 0 becomes 1.
  if (dialogMinWords <= 0) {
    dialogMinWords = 1;
    minimumEdit->setText(QStringLiteral("1"));
  }
  iterlex::setMinWords(dialogMinWords);
  // A limited maximum rises with the minimum, so that phrases can still be found.
  if (!unlimitedMax && dialogMaxWords < dialogMinWords) {
    // With limits of 2 and 30, a new minimum of 40 writes 40 here, and the slot then stores it and
    // passes it on. While the maximum is unlimited this is skipped, and unlimitedBoxClick()
    // catches up later.
    maximumEdit->setText(QString::number(dialogMinWords));
    maximumEditChange();
  }
  Form1->showWordsPerPhrase();
}
