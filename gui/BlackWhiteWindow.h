// The content of the black-and-white window (the panel "BlackPanel"): the source's histogram above
// the library's (`Hist32`) with their labels, the grey scale (`Gray32`) under them, the
// reconstruction (`Recon32`) with the quality label below it, and the two check boxes and Refresh
// beside it. The pictures are the core's (WindowState::blackWhite); the controls are bound to
// their models, so Refresh and the check boxes run the core's analysis.
#pragma once

#include <QWidget>

class QLabel;

namespace tessarik {
struct Program;
}

namespace tessarik::gui {

class ControlBinder;
class PictureView;

class BlackWhiteWindow : public QWidget {
  Q_OBJECT

 public:
  BlackWhiteWindow(Program& program, ControlBinder& binder, QWidget* parent);

  // The pictures and the library label from the program's state.
  void Refresh();

 private:
  Program& program_;
  PictureView* histogram_;
  PictureView* grayScale_;
  PictureView* reconstruction_;
  QLabel* libraryLabel_;
};

}  // namespace tessarik::gui
