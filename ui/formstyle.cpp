#include "ui/formstyle.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <optional>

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

namespace {

// The window manager's frame around a window's client area. That of a window
// not yet shown is not known; the anchor's stands for it.
QMargins frameOf(const QWidget* window) {
  const QRect outer = window->frameGeometry();
  const QRect inner = window->geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

}  // namespace

QRect placeBeside(const QSize& size, const QRect& anchor, const QList<QRect>& taken, const QRect& room,
                  int narrowest) {
  constexpr int gap = 8;
  QList<int> tops = {anchor.top()};
  for (const QRect& other : taken) tops << other.bottom() + 1 + gap;
  // The first place in a column at x, from the top down, that is inside the
  // room and clear of the taken rectangles (and of the anchor, unless it may
  // be overlapped).
  const auto inColumn = [&](int x, int width, bool overAnchor) -> std::optional<QRect> {
    for (const int top : tops) {
      QRect place(QPoint(x, top), QSize(width, size.height()));
      if (place.bottom() > room.bottom()) place.moveBottom(room.bottom());
      if (place.top() < room.top()) place.moveTop(room.top());
      const bool clear =
          (overAnchor || !place.intersects(anchor)) &&
          std::none_of(taken.begin(), taken.end(), [&](const QRect& other) { return other.intersects(place); });
      if (room.contains(place) && clear) return place;
    }
    return std::nullopt;
  };
  for (const bool right : {true, false}) {
    const int side = right ? room.right() - anchor.right() - gap : anchor.left() - gap - room.left();
    const int width = std::min(size.width(), side);
    if (width < narrowest) continue;
    if (const auto place = inColumn(right ? anchor.right() + 1 + gap : anchor.left() - gap - width, width, false))
      return *place;
  }
  const int x = std::max(room.left(), room.right() + 1 - size.width());
  if (const auto place = inColumn(x, size.width(), true)) return *place;
  const int y = std::clamp(anchor.top(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height()));
  return {QPoint(x, y), size};
}

void placeBeside(QWidget* window, const QWidget* anchor, const QList<const QWidget*>& others) {
  const QMargins frame = frameOf(anchor);
  const QSize outer = window->size().grownBy(frame);
  const int narrowest = std::max({outer.width() * 2 / 3, window->minimumWidth() + frame.left() + frame.right(),
                                  window->minimumSizeHint().width() + frame.left() + frame.right()});
  QList<QRect> taken;
  for (const QWidget* other : others) {
    if (other && other != window && other->isVisible()) taken << other->frameGeometry();
  }
  const QScreen* screen = anchor->screen();
  const QRect room = screen ? screen->availableGeometry() : QRect(anchor->frameGeometry().topLeft(), QSize(100000, 100000));
  const QRect place = placeBeside(outer, anchor->frameGeometry(), taken, room, narrowest);
  // The client area is placed: where the frame goes when a window that has
  // not been shown yet is moved differs between window systems.
  window->setGeometry(place.marginsRemoved(frame));
}
