/*
 * Builds the black-and-white panel from three picture views over the program's BlackWhiteViews and
 * from widgets the ControlBinder creates or reuses for the bound controls. The histogram and its
 * two labels share one grid cell, the grey scale strip follows, then a lower grid with the
 * reconstruction, Refresh button and quality label, then the two check boxes. Refresh copies the
 * library caption into the panel's own label and tells each picture view its picture changed. The
 * constructor calls it once, so the first show is current.
 */
#include "BlackWhiteWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "ControlBinder.h"
#include "PictureView.h"
#include "job/Program.h"

namespace tessarik::gui {

namespace {

// Fixed size of the reconstruction view in pixels; the histogram's size comes from the views'
// state instead.
constexpr int kReconstructionWidth = 193, kReconstructionHeight = 169;
// The strip takes the histogram's width from the state, so the grey scale lines up under the bars.
constexpr int kGrayScaleHeight = 25;

}  // namespace

BlackWhiteWindow::BlackWhiteWindow(Program& program, ControlBinder& binder, QWidget* parent)
    : QWidget(parent), program_(program) {
  setObjectName("BlackPanel");
  const BlackWhiteViews& views = program.window.blackWhite;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 10, 12, 12);
  layout->setSpacing(4);

  // The labels sit in the histogram's corners: the source's bars rise above the middle line, the
  // library's hang below it. (The library label's model also labels the library creation window.)
  auto* bars = new QGridLayout;
  bars->setSpacing(0);
  histogram_ = new PictureView(views.histogram);
  histogram_->setObjectName("Hist32");
  histogram_->setFixedSize(views.histogramWidth, views.histogramHeight);
  // The histogram and both labels go into cell (0, 0); the alignments place the labels over its
  // top-left and bottom-left corners.
  bars->addWidget(histogram_, 0, 0);
  QWidget* sourceLabel = binder.Widget("SourceLbl");
  sourceLabel->setContentsMargins(6, 4, 0, 0);
  bars->addWidget(sourceLabel, 0, 0, Qt::AlignTop | Qt::AlignLeft);
  // A plain QLabel rather than a binder widget: Refresh copies LibLbl's caption into it.
  libraryLabel_ = new QLabel;
  libraryLabel_->setObjectName("LibLblBars");
  libraryLabel_->setContentsMargins(6, 0, 0, 4);
  bars->addWidget(libraryLabel_, 0, 0, Qt::AlignBottom | Qt::AlignLeft);
  layout->addLayout(bars);
  grayScale_ = new PictureView(views.grayScale);
  grayScale_->setObjectName("Gray32");
  grayScale_->setFixedSize(views.histogramWidth, kGrayScaleHeight);
  layout->addWidget(grayScale_);
  layout->addSpacing(8);

  auto* lower = new QGridLayout;
  lower->setHorizontalSpacing(16);
  reconstruction_ = new PictureView(views.reconstruction);
  reconstruction_->setObjectName("Recon32");
  reconstruction_->setBackgroundRole(QPalette::Window);
  reconstruction_->setFixedSize(kReconstructionWidth, kReconstructionHeight);
  lower->addWidget(reconstruction_, 0, 0, Qt::AlignTop | Qt::AlignLeft);
  lower->addWidget(binder.Widget("RefreshBtn"), 0, 1, Qt::AlignBottom | Qt::AlignRight);
  // The quality label 10 pixels below the reconstruction, the check boxes under it.
  lower->setVerticalSpacing(10);
  // Row 1 spans both columns, so the quality label can run under the Refresh button.
  lower->addWidget(binder.Widget("GrayQLbl"), 1, 0, 1, 2);
  layout->addLayout(lower);
  layout->addWidget(binder.Widget("RBTrueRatio"));
  layout->addWidget(binder.Widget("AutoBlend"));
  Refresh();
}

void BlackWhiteWindow::Refresh() {
  // Trimmed so that leading blanks in the caption do not push the label away from the corner.
  libraryLabel_->setText(QString::fromStdString(program_.controls.library.LibLbl.caption).trimmed());
  histogram_->PictureChanged();
  grayScale_->PictureChanged();
  reconstruction_->PictureChanged();
}

}  // namespace tessarik::gui
