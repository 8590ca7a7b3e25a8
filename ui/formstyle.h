// What every window of the program shares in its look.
#pragma once

#include <QFont>

class QWidget;

// base at the given point size, upright or italic.
QFont pointFont(const QFont& base, int points, bool italic = false);

// Gives the window the platform's user-interface font at the point size the
// forms are laid out for.
void setFormFont(QWidget* window, int points = 8);

// Places the window in the middle of the primary screen.
void centreOnScreen(QWidget* window);
