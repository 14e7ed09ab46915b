// The print options window (`TForm2`): on the left the page outline (`PageOutline`) with the
// picture's preview (`Preview`) above it; on the right the orientation, the position and size
// (centre, page fill, scale), the number of pages and OK / Cancel.
//
// The window draws the core's models (PrintControls, PrintWindowState) and forwards the user's
// changes to the core's handlers through DispatchPrintWindow; it keeps no state of its own.
#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSpinBox;

namespace tessarik {
struct Program;
struct Control;
}

namespace tessarik::gui {

class PrintWindow : public QDialog {
  Q_OBJECT

 public:
  PrintWindow(Program& program, QWidget* parent);

  // Shows or hides the window as the program's state says and brings every widget up to date.
  void Sync();
  // Called after every change made in this window (the main window refreshes itself).
  void SetChangeCallback(std::function<void()> callback) { changed_ = std::move(callback); }

  QWidget* OutlineView() const { return outline_; }
  QWidget* PreviewView() const { return preview_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void UserChanged(Control& control, int value);
  void TakeSkinColours();

  Program& program_;
  std::function<void()> changed_;
  QWidget* outline_;
  QWidget* preview_;
  QGroupBox* orientationBox_;
  QGroupBox* positionBox_;
  QRadioButton* orient1_;
  QRadioButton* orient2_;
  QCheckBox* centerBox_;
  QCheckBox* fillBox_;
  QLabel* label2_;
  QLabel* label3_;
  QScrollBar* scaleBar_;
  QLabel* label4_;
  QLabel* label5_;
  QSpinBox* divsUD_;
  QPushButton* okBtn_;
  QPushButton* cancelBtn_;
  bool syncing_ = false;
};

}  // namespace tessarik::gui
