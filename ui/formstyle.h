// What every window of the program shares in its look.
#pragma once

#include <QFont>
#include <QList>
#include <QRect>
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

// Places the window beside anchor, inside the anchor's screen: to its right
// where there is room, else to its left, at the anchor's top or else below one
// of the other windows already shown there, overlapping none of them. Where a
// side lacks a little room, the window is made narrower, down to two thirds of
// its width; where no side has room, it overlaps the anchor's right part,
// which holds the least, still inside the screen.
void placeBeside(QWidget* window, const QWidget* anchor, const QList<const QWidget*>& others = {});

// The rule of placeBeside on rectangles that include the windows' frames:
// where a window of the given size goes in room beside anchor, clear of the
// taken rectangles, no narrower than narrowest where it has to be narrowed.
QRect placeBeside(const QSize& size, const QRect& anchor, const QList<QRect>& taken, const QRect& room,
                  int narrowest);
