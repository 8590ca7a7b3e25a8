#include "ui/formstyle.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>
#include <algorithm>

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

QLabel* newLabel(const QString& text, QWidget* parent, const QString& name) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  if (!name.isEmpty()) label->setObjectName(name);
  return label;
}

QFrame* newBar(QWidget* parent, const QString& name, int height) {
  auto* bar = new QFrame(parent);
  bar->setObjectName(name);
  bar->setFrameStyle(QFrame::Panel | QFrame::Raised);
  bar->setLineWidth(1);
  bar->setFixedHeight(height);
  return bar;
}

QFrame* newLine(QWidget* parent, const QString& name) {
  auto* line = new QFrame(parent);
  line->setObjectName(name);
  line->setFrameStyle(QFrame::HLine | QFrame::Plain);
  line->setLineWidth(1);
  return line;
}

void placeBeside(QWidget* window, const QWidget* anchor) {
  constexpr int gap = 8;
  const QRect frame = anchor->frameGeometry();
  const int width = window->frameGeometry().width();
  const int right = frame.x() + frame.width() + gap;
  const int left = frame.x() - gap - width;
  // A window that has not been shown yet has no frame: it is placed by its
  // client area, which then lines up with the anchor's.
  QPoint place(right, anchor->geometry().top());
  if (const QScreen* screen = anchor->screen()) {
    const QRect room = screen->availableGeometry();
    const int roomRight = room.x() + room.width();
    // Where neither side has room, the window overlaps the anchor's right
    // part, which holds the least.
    if (right + width > roomRight) place.setX(left >= room.x() ? left : std::max(room.x(), roomRight - width));
  }
  window->move(place);
}
