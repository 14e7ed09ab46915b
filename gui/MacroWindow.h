// The content of the macro window (the panel "MacroPanel"): the preview of the source with the
// part grid over it, the tile size bar above it, the parts-down bar to its left and the
// parts-across bar below it, each with its check or cross mark, and on the left the numbers of
// parts and tiles, the estimated sizes, the print density, the low-resolution switch and the
// Run and Return buttons. Places come from the core (window.macro); the widgets are the binder's.
#pragma once

#include <QWidget>

class QLabel;
class QSpinBox;

namespace tessarik {
struct Program;
}

namespace tessarik::gui {

class ControlBinder;

class MacroWindow : public QWidget {
  Q_OBJECT

 public:
  MacroWindow(Program& program, ControlBinder& binder, QWidget* parent);

  // The preview, the marks, the density box and the places of the bars from the program's state.
  void Refresh();

 private:
  class Preview;

  Program& program_;
  ControlBinder& binder_;
  Preview* preview_ = nullptr;
  QLabel* horMark_ = nullptr;
  QLabel* verMark_ = nullptr;
  QSpinBox* dpi_ = nullptr;
};

}  // namespace tessarik::gui
