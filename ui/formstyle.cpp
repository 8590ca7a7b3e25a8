#include "ui/formstyle.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QFont pointFont(const QFont& base, int points, bool italic) {
  QFont font = base;
  font.setPointSize(points);
  font.setItalic(italic);
  return font;
}

void setFormFont(QWidget* window, int points) { window->setFont(pointFont(QApplication::font(), points)); }

void centreOnScreen(QWidget* window) {
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    window->move(screen->availableGeometry().center() - window->rect().center());
}
