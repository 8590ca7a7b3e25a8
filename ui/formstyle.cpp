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
  const QRect frame = anchor->frameGeometry();
  constexpr int gap = 8;
  QPoint place(frame.x() + frame.width() + gap, frame.top());
  if (const QScreen* screen = anchor->screen()) {
    const QRect room = screen->availableGeometry();
    if (place.x() + window->frameGeometry().width() > room.x() + room.width()) {
      place.setX(std::max(room.left(), frame.left() - gap - window->frameGeometry().width()));
    }
  }
  window->move(place);
}
