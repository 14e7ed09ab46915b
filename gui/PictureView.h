// A view that shows one core picture scaled to fit, centred, keeping its aspect ratio (a picture
// smaller than the view is shown at its own size), on the colour of its background role (Dark
// unless set otherwise). The view reads the picture it is given on every
// repaint; it keeps only a scaled copy for drawing, which `PictureChanged` discards.
#pragma once

#include <QPixmap>
#include <QWidget>

#include "imaging/Bitmap32.h"

namespace tessarik::gui {

class PictureView : public QWidget {
  Q_OBJECT

 public:
  explicit PictureView(const Bitmap32& picture, QWidget* parent = nullptr);

  // The picture's pixels (or size) changed: the next paint scales it again.
  void PictureChanged();

  // The size of the picture shown (0 x 0 when it is empty).
  QSize PictureSize() const;
  // Where the picture is drawn inside the view, in view coordinates (empty when nothing is shown).
  QRect PictureRect() const;

  // For a colour chart: under a dark skin its light background, grid and frame are drawn dark
  // (the chart's dots keep their colours).
  void SetDarkChart(bool dark);

  QSize sizeHint() const override { return {320, 240}; }
  QSize minimumSizeHint() const override { return {64, 48}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  const Bitmap32& picture_;
  QPixmap scaled_;  // the picture at the size of PictureRect(); null until needed
  bool darkChart_ = false;
};

}  // namespace tessarik::gui
