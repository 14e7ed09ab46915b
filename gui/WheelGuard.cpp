#include "WheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QWidget>

namespace tessarik::gui {

namespace {

bool WheelTurnsIt(const QObject* object) {
  return qobject_cast<const QAbstractSlider*>(object) != nullptr || qobject_cast<const QComboBox*>(object) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(object) != nullptr;
}

}  // namespace

void WheelGuard::Guard(QWidget* panel) {
  for (QWidget* widget : panel->findChildren<QWidget*>()) {
    // A scroll area's own scroll bars are sliders too: the wheel is theirs to turn.
    if (!WheelTurnsIt(widget) || qobject_cast<QScrollBar*>(widget) != nullptr) continue;
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->removeEventFilter(this);
    widget->installEventFilter(this);
  }
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Wheel) return false;
  const auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget->hasFocus()) return false;
  // Not accepted, the event goes on to the parents: the scroll area scrolls.
  event->ignore();
  return true;
}

}  // namespace tessarik::gui
