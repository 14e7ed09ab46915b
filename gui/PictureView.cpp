#include "PictureView.h"

#include <QPainter>

#include "ImageConversion.h"

namespace tessarik::gui {

namespace {

// A copy of a colour chart with its own greys (background 240, grid lines 200, frame 150) swapped
// for dark ones that keep their order: the frame stays the lightest line, the background the
// darkest area.
QImage DarkChart(const QImage& chart) {
  QImage dark = chart.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < dark.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(dark.scanLine(y));
    for (int x = 0; x < dark.width(); ++x) {
      switch (row[x] & 0xffffff) {
        case 0xf0f0f0: row[x] = qRgb(40, 40, 40); break;
        case 0xc8c8c8: row[x] = qRgb(70, 70, 70); break;
        case 0x969696: row[x] = qRgb(110, 110, 110); break;
        default: break;
      }
    }
  }
  return dark;
}

}  // namespace

PictureView::PictureView(const Bitmap32& picture, QWidget* parent) : QWidget(parent), picture_(picture) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setBackgroundRole(QPalette::Dark);
}

void PictureView::PictureChanged() {
  scaled_ = QPixmap();
  update();
}

QSize PictureView::PictureSize() const { return {picture_.Width(), picture_.Height()}; }

QRect PictureView::PictureRect() const {
  if (picture_.Empty() || width() <= 0 || height() <= 0) return {};
  QSize shown = PictureSize();
  if (shown.width() > width() || shown.height() > height()) shown.scale(size(), Qt::KeepAspectRatio);
  shown = shown.expandedTo(QSize(1, 1));
  return QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

void PictureView::resizeEvent(QResizeEvent* event) {
  scaled_ = QPixmap();
  QWidget::resizeEvent(event);
}

void PictureView::SetDarkChart(bool dark) {
  if (dark == darkChart_) return;
  darkChart_ = dark;
  PictureChanged();
}

void PictureView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(backgroundRole()));
  const QRect target = PictureRect();
  if (target.isEmpty()) return;
  if (scaled_.isNull() || scaled_.size() != target.size()) {
    // The wrapped image lives only for this statement's copy: the scaled pixmap owns its pixels.
    QImage wrapped = WrapBitmap(picture_);
    if (darkChart_) wrapped = DarkChart(wrapped);
    scaled_ = QPixmap::fromImage(target.size() == wrapped.size()
                                     ? wrapped
                                     : wrapped.scaled(target.size(), Qt::IgnoreAspectRatio,
                                                      Qt::SmoothTransformation));
  }
  // Transparent parts of the picture show white, the colour sources are flattened onto.
  painter.fillRect(target, Qt::white);
  painter.drawPixmap(target.topLeft(), scaled_);
}

}  // namespace tessarik::gui
