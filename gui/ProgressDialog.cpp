/*
 * Builds a fixed-size, always-on-top progress window whose labels, gauge and stop button sit at
 * hard-coded client rectangles, then centres it on the screen. ShowModel copies a ProgressWindow
 * model into the widgets on each update; showing and hiding are left to the caller. The stop
 * button and any window-system close both end in the core's ProgressStopClick with the same
 * Program, so there is one path for stopping a run.
 */
#include "ProgressDialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "job/Progress.h"
#include "job/Program.h"

namespace tessarik::gui {

namespace {
// The window's designed geometry, client coordinates.
const QRect kFirstLine(8, 16, 344, 20);
const QRect kGauge(8, 48, 430, 16);
const QRect kStepLine(8, 72, 434, 20);
// The stop button sits to the right of the first line (x 360 to 435), above the gauge, which
// starts at y 48.
const QRect kStopButton(360, 12, 75, 25);
}  // namespace

ProgressDialog::ProgressDialog(Program& program, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      program_(program) {
  setObjectName("ProgressDialog");
  // CentreOnScreen uses the same two constants, so the window must keep exactly this size for the
  // centring to be right.
  setFixedSize(kClientWidth, kClientHeight);
  firstLine_ = new QLabel(this);
  firstLine_->setObjectName("ProgressFirstLine");
  firstLine_->setGeometry(kFirstLine);
  gauge_ = new QProgressBar(this);
  gauge_->setObjectName("ProgressGauge");
  gauge_->setGeometry(kGauge);
  gauge_->setTextVisible(false);
  stepLine_ = new QLabel(this);
  stepLine_->setObjectName("ProgressStepLine");
  stepLine_->setGeometry(kStepLine);
  stopButton_ = new QPushButton(this);
  stopButton_->setObjectName("ProgressStopButton");
  stopButton_->setGeometry(kStopButton);
  // In a QDialog, push buttons are auto-default, so Enter would press the focused one; turning
  // this off keeps Enter from stopping the run.
  stopButton_->setAutoDefault(false);
  connect(stopButton_, &QPushButton::clicked, this, [this] { ProgressStopClick(program_); });
  CentreOnScreen();
}

void ProgressDialog::CentreOnScreen() {
  // Takes the parent's screen when there is a parent, else the primary screen; with no screen at
  // all the window stays where it is.
  const QScreen* shownOn = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  if (shownOn == nullptr) return;
  const QRect available = shownOn->availableGeometry();
  // Example: available area 0,0 1920x1040 has its centre at (959, 519), so the window moves to
  // (734, 464).
  move(available.center() - QPoint(kClientWidth / 2, kClientHeight / 2));
}

void ProgressDialog::ShowModel(const ProgressWindow& window) {
  setWindowTitle(QString::fromStdString(window.caption));
  firstLine_->setText(QString::fromStdString(window.firstLine));
  stepLine_->setText(QString::fromStdString(window.stepText));
  stopButton_->setText(window.stopCaption.empty() ? tr("Stop") : QString::fromStdString(window.stopCaption));
  // A range of 0..0 would turn the gauge into a busy indicator; an empty gauge is meant.
  const int maximum = std::max(1, window.maximum);
  gauge_->setRange(0, maximum);
  // Example: maximum 0 becomes 1 and position 0 stays 0, giving an empty gauge; a position above
  // the maximum shows a full one.
  gauge_->setValue(std::clamp(window.position, 0, maximum));
}

void ProgressDialog::reject() {
  ProgressStopClick(program_);
  // The core's handler may already have hidden the window; the base reject runs only while it is
  // still visible.
  if (isVisible()) QDialog::reject();
}

}  // namespace tessarik::gui
