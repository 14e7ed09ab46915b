// The web-update window: a group with the product, the update file, the current and the available
// version, two status lines and the gauge, and the Download and Close buttons. It shows an
// UpdateWindow model; Download runs the core's StartDownload, Close (and Escape, and the window
// system's close) its CloseUpdateWindow, which also stops a transfer under way. While it is open
// the main window takes no commands.
#pragma once

#include <QDialog>
#include <array>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace tessarik {
struct Program;
struct UpdateWindow;
}  // namespace tessarik

namespace tessarik::gui {

class UpdateDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 360;
  static constexpr int kClientHeight = 290;

  UpdateDialog(Program& program, QWidget* parent = nullptr);

  // Texts, values, gauge and buttons from the model; shows or hides the window as it says.
  void ShowModel(const UpdateWindow& window);

  QPushButton* DownloadButton() const { return download_; }
  QPushButton* CloseButton() const { return close_; }
  QLabel* StatusLine(int line) const { return line == 1 ? status1_ : status2_; }

 protected:
  void reject() override;

 private:
  Program& program_;
  QGroupBox* group_;
  std::array<QLabel*, 4> names_{};
  std::array<QLabel*, 4> values_{};
  QLabel* status1_;
  QLabel* status2_;
  QProgressBar* gauge_;
  QPushButton* download_;
  QPushButton* close_;
};

}  // namespace tessarik::gui
