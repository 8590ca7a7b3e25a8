// What every window of the program shares in its look.
#pragma once

#include <QFont>
#include <QString>

class QFrame;
class QLabel;
class QWidget;

// base at the given point size, upright or italic.
QFont pointFont(const QFont& base, int points, bool italic = false);

// Gives the window the platform's user-interface font at the point size the
// forms are laid out for.
void setFormFont(QWidget* window, int points = 8);

// Places the window in the middle of the primary screen.
void centreOnScreen(QWidget* window);

// A label that shows its text as plain text, named name when one is given.
QLabel* newLabel(const QString& text, QWidget* parent, const QString& name = {});

// A thin raised bar across a window between two groups of controls.
QFrame* newBar(QWidget* parent, const QString& name, int height);

// A thin line: a fraction bar or the line under a sum.
QFrame* newLine(QWidget* parent, const QString& name);

// Places the window beside anchor, to its right where the screen has room,
// else to its left, else as far right as the screen goes.
void placeBeside(QWidget* window, const QWidget* anchor);
