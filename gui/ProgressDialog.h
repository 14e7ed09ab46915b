// The progress window of long operations: an always-on-top window centred on the screen with a
// first line, a gauge, a second line and a stop button. It shows a ProgressWindow model; its stop
// button runs the core's ProgressStopClick, which clears the running flag and closes it.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tessarik {
struct Program;
struct ProgressWindow;
}  // namespace tessarik

namespace tessarik::gui {

class ProgressDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 450;
  static constexpr int kClientHeight = 110;

  ProgressDialog(Program& program, QWidget* parent = nullptr);

  // Takes the texts and the gauge from the model (the window is shown or hidden by the caller).
  void ShowModel(const ProgressWindow& window);

  // Moves the window to the centre of its screen.
  void CentreOnScreen();

  QPushButton* StopButton() const { return stopButton_; }

 protected:
  // Closing by the window system (Escape, a window manager's close) would leave the run going
  // without its window: it counts as the stop button.
  void reject() override;

 private:
  Program& program_;
  QLabel* firstLine_;
  QProgressBar* gauge_;
  QLabel* stepLine_;
  QPushButton* stopButton_;
};

}  // namespace tessarik::gui
