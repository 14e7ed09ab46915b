// The start wizard's panel `WizPanel`: three roll-up steps (a title button, named after the step,
// that rolls its body up or opens it) with the wizard's sliders, the "press Start" line and the start mode. The window
// shows it in place of the option tabs while the wizard is on. The controls are the binder's
// widgets; the sections' roll states are the core's (WindowState::wizard).
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <string>

class QToolButton;

namespace tessarik {
struct Program;
}

namespace tessarik::gui {

class ControlBinder;

class WizardPanel : public QWidget {
  Q_OBJECT

 public:
  // `click` runs a click on a step's title (the control's name) as a user's command.
  WizardPanel(Program& program, ControlBinder& binder, std::function<void(const std::string&)> click,
              QWidget* parent = nullptr);

  // The sections' titles and roll states from the program.
  void Refresh();

  QToolButton* StepTitle(int step) const { return titles_[static_cast<size_t>(step)]; }

 private:
  Program& program_;
  std::array<QToolButton*, 3> titles_{};
  std::array<QWidget*, 3> bodies_{};
};

}  // namespace tessarik::gui
