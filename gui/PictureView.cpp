#include "PictureView.h"

#include <QPainter>

#include "ImageConversion.h"

namespace tessarik::gui {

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

void PictureView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(backgroundRole()));
  const QRect target = PictureRect();
  if (target.isEmpty()) return;
  if (scaled_.isNull() || scaled_.size() != target.size()) {
    // The wrapped image lives only for this statement's copy: the scaled pixmap owns its pixels.
    const QImage wrapped = WrapBitmap(picture_);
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
