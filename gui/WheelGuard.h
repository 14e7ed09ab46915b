// The mouse wheel over a scrolling panel of sliders and lists scrolls the panel: a slider, list or
// spin box changes by the wheel only once it has the focus (clicked or reached with Tab). Without
// this, turning the wheel to scroll the option tabs changed whichever control passed under the
// pointer.
#pragma once

#include <QObject>

class QWidget;

namespace tessarik::gui {

// One filter for the whole program: `Guard` gives every slider, combo box and spin box under
// `panel` the strong focus policy (the wheel no longer focuses them) and lets a wheel event over
// one without the focus pass on to its parents, the scroll area among them.
class WheelGuard : public QObject {
  Q_OBJECT

 public:
  explicit WheelGuard(QObject* parent = nullptr) : QObject(parent) {}

  void Guard(QWidget* panel);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tessarik::gui
