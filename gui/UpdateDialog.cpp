/*
 * Builds the web-update window's widgets once and fills them from an UpdateWindow model on each
 * ShowModel call; the dialog keeps no state beyond its widgets. Download calls the core's
 * StartDownload and Close calls CloseUpdateWindow on the program. reject sends Escape and the
 * window's close to CloseUpdateWindow as well. The dialog then hides only when a later ShowModel
 * carries a model that is no longer visible.
 */
#include "UpdateDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <exception>

#include "QtHost.h"
#include "dialogs/UpdateWindow.h"
#include "job/Program.h"
#include "ui/WebUpdate.h"

namespace tessarik::gui {

UpdateDialog::UpdateDialog(Program& program, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      program_(program) {
  setObjectName("UpdateForm");
  setWindowModality(Qt::ApplicationModal);
  setMinimumSize(kClientWidth, kClientHeight);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);

  group_ = new QGroupBox;
  group_->setObjectName("GroupBox1");
  auto* grid = new QGridLayout(group_);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(2);
  for (int i = 0; i < 4; ++i) {
    names_[static_cast<size_t>(i)] = new QLabel;
    values_[static_cast<size_t>(i)] = new QLabel;
    values_[static_cast<size_t>(i)]->setObjectName(QString("UpdateValue%1").arg(i + 1));
    values_[static_cast<size_t>(i)]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The versions stand apart from the product and the file, as two pairs.
    const int row = i < 2 ? i : i + 1;
    grid->addWidget(names_[static_cast<size_t>(i)], row, 0);
    grid->addWidget(values_[static_cast<size_t>(i)], row, 1);
  }
  grid->setRowMinimumHeight(2, 12);
  // Column 1 takes the spare width, so long values are not squeezed by the names.
  grid->setColumnStretch(1, 1);
  status1_ = new QLabel;
  status1_->setObjectName("StatusLine1");
  status2_ = new QLabel;
  status2_->setObjectName("StatusLine2");
  for (QLabel* line : {status1_, status2_}) {
    line->setWordWrap(true);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
  }
  // Row 5 stays empty as a gap above the status lines (rows 6 and 7) and the gauge (row 8).
  grid->setRowMinimumHeight(5, 10);
  grid->addWidget(status1_, 6, 0, 1, 2);
  grid->addWidget(status2_, 7, 0, 1, 2);
  gauge_ = new QProgressBar;
  gauge_->setObjectName("Gauge");
  gauge_->setTextVisible(false);
  gauge_->setFixedHeight(16);
  grid->addWidget(gauge_, 8, 0, 1, 2);
  layout->addWidget(group_, 1);

  download_ = new QPushButton;
  download_->setObjectName("DownloadBtn");
  close_ = new QPushButton;
  close_->setObjectName("CloseBtn");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* button : {download_, close_}) {
    button->setMinimumSize(90, 25);
    button->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  layout->addLayout(buttons);

  connect(download_, &QPushButton::clicked, this, [this] {
    try {
      StartDownload(program_);
    } catch (const std::exception& failure) {
      program_.host.ShowMessage(failure.what(), MessageIcon::Error, MessageButtons::Ok);
    }
  });
  connect(close_, &QPushButton::clicked, this, [this] { CloseUpdateWindow(program_); });
}

void UpdateDialog::ShowModel(const UpdateWindow& window) {
  setWindowTitle(QString::fromStdString(window.caption).trimmed());
  group_->setTitle(QString::fromStdString(window.groupCaption).trimmed());
  for (size_t i = 0; i < 4; ++i) {
    names_[i]->setText(QString::fromStdString(window.names[i]));
    values_[i]->setText(QString::fromStdString(window.values[i]));
  }
  status1_->setText(QString::fromStdString(window.statusLine1));
  status2_->setText(QString::fromStdString(window.statusLine2));
  // A zero maximum is raised to 1, because Qt shows a 0..0 progress bar as a busy indicator.
  gauge_->setRange(0, std::max(1, window.gaugeMaximum));
  gauge_->setValue(window.gaugePosition);
  download_->setText(QString::fromStdString(window.downloadCaption));
  // Download stays disabled during a transfer even when the model enables it.
  download_->setEnabled(window.downloadEnabled && !window.transferring);
  close_->setText(QString::fromStdString(window.closeCaption));
  if (window.visible && !isVisible()) {
    // Sizing and centring on the screen's available area happen only when the dialog goes from
    // hidden to shown, so later updates do not move a window the user has placed.
    adjustSize();
    if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
    show();
  } else if (!window.visible && isVisible()) {
    hide();
  }
}

// QDialog::reject is not called, so the dialog does not hide itself; the core's model decides
// that.
void UpdateDialog::reject() { CloseUpdateWindow(program_); }

}  // namespace tessarik::gui
