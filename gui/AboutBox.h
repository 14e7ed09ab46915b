// The about box `TForm3`: the program's picture (drawn here: a strip of mosaic tiles under the
// name) with the version label on it, always on top, without border icons. A click on the picture
// hides it. What it shows comes from WindowState::about.
#pragma once

#include <QDialog>
#include <QPixmap>

class QLabel;

namespace tessarik {
struct Program;
}

namespace tessarik::gui {

// The about box's picture at `width` × `height`: tiles in a gradient of the program's colours
// with the name across them. The same every time.
QPixmap AboutArtwork(int width, int height);

class AboutBox : public QDialog {
  Q_OBJECT

 public:
  AboutBox(Program& program, QWidget* parent);
  // Caption, version label, size and shown state from the program.
  void Refresh();

 signals:
  // The user hid the box (a click on the picture, Escape, the window's close button).
  void Hidden();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  Program& program_;
  QLabel* picture_;
  QLabel* version_;
};

}  // namespace tessarik::gui
