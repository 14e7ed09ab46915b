/*
 * Draws a CropViewState owned by the core and turns mouse input into a crop selection written back
 * into that state. A paint fills the background, draws the picture centred, blends the pattern and
 * texture layers at their opacities, then veils everything outside the selection and outlines it.
 * The press, move and release handlers track the drag in private members, write hasSelection and
 * selection directly, and emit a signal each time so the core can react. The client size is stored
 * in the state at construction and on every real resize.
 */
#include "CropView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ImageConversion.h"

namespace tessarik::gui {

namespace {

// A press that moves less than this (in view pixels, Manhattan) is a click: it sets the pattern
// centre without leaving a sliver of a selection behind.
constexpr int kDragThreshold = 3;

QColor ToQColor(Color c) { return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c)); }

// An empty layer draws nothing, so an unset preview leaves the layers below visible.
void DrawLayer(QPainter& painter, QPoint at, const Bitmap32& layer) {
  if (layer.Empty()) return;
  painter.drawImage(at, WrapBitmap(layer));
}

}  // namespace

CropView::CropView(CropViewState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setObjectName("ImgEnCrop");
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMouseTracking(true);
  // The state holds a client size even before the first resize event arrives.
  state_.clientWidth = width();
  state_.clientHeight = height();
}

void CropView::Refresh() { update(); }

QRect CropView::PictureRect() const {
  const Bitmap32& picture = state_.picture;
  if (picture.Empty()) return {};
  // For example, a 400×300 picture in a 480×360 view is placed at (40, 30); a picture larger than
  // the view gets a negative offset.
  return {(width() - picture.Width()) / 2, (height() - picture.Height()) / 2, picture.Width(), picture.Height()};
}

QPoint CropView::PicturePoint(QPoint viewPoint) const {
  const Bitmap32& picture = state_.picture;
  return viewPoint - QPoint((width() - picture.Width()) / 2, (height() - picture.Height()) / 2);
}

QPoint CropView::ClampedPicturePoint(QPoint viewPoint) const {
  const QPoint p = PicturePoint(viewPoint);
  // Right and bottom edges are excluded from a selection, so the far edge is a valid corner.
  return {std::clamp(p.x(), 0, state_.picture.Width()), std::clamp(p.y(), 0, state_.picture.Height())};
}

void CropView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Resized is emitted only when the size really differs from the stored one, so the core refits
  // only then.
  if (state_.clientWidth == width() && state_.clientHeight == height()) return;
  state_.clientWidth = width();
  state_.clientHeight = height();
  emit Resized();
}

void CropView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setClipRegion(event->region());
  painter.fillRect(rect(), ToQColor(state_.background));
  const QRect area = PictureRect();
  if (area.isEmpty()) return;
  DrawLayer(painter, area.topLeft(), state_.picture);
  if (state_.patternVisible && state_.patternOpacity > 0) {
    // For example, an opacity of 128 draws at about 0.5; values above 255 draw fully opaque.
    painter.setOpacity(std::clamp(state_.patternOpacity, 0, 255) / 255.0);
    DrawLayer(painter, area.topLeft(), state_.patternLayer);
    painter.setOpacity(1.0);
  }
  if (state_.textureVisible && state_.textureOpacity > 0) {
    painter.setOpacity(std::clamp(state_.textureOpacity, 0, 255) / 255.0);
    DrawLayer(painter, area.topLeft(), state_.textureLayer);
    painter.setOpacity(1.0);
  }

  if (!state_.hasSelection) return;
  const ViewRect& s = state_.selection;
  // The selection is stored in picture pixels; adding the picture's origin turns it into view
  // pixels.
  const QRect band(area.left() + s.left, area.top() + s.top, s.width, s.height);
  // A light veil over the picture outside the selection makes the chosen part stand out.
  QPainterPath outside;
  outside.addRect(area);
  QPainterPath inside;
  inside.addRect(band);
  painter.fillPath(outside.subtracted(inside), QColor(255, 255, 255, 110));
  // A dark dashed line over a light solid one stays visible on any picture.
  const QRectF frame = QRectF(band).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(QColor(255, 255, 255, 220), 1));
  painter.drawRect(frame);
  QPen dashes(QColor(20, 20, 20), 1, Qt::CustomDashLine);
  dashes.setDashPattern({4, 4});
  painter.setPen(dashes);
  painter.drawRect(frame);
}

void CropView::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const QPoint at = PicturePoint(pos);
  // Only a left press on a loaded picture starts a selection; every press still emits Pressed
  // below.
  if (event->button() == Qt::LeftButton && !state_.picture.Empty()) {
    selecting_ = true;
    dragged_ = false;
    pressView_ = pos;
    anchor_ = ClampedPicturePoint(pos);
    // A new rubber band replaces the old selection from the press on.
    if (state_.hasSelection) {
      state_.hasSelection = false;
      update();
    }
  }
  // The point is not clamped, so it may be negative or beyond the picture.
  emit Pressed(at.x(), at.y());
  event->accept();
}

void CropView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (selecting_) {
    // For example, a press at (10, 10) and a move to (11, 11) is a distance of 2 and is ignored;
    // (12, 11) reaches 3 and starts the drag. Once dragging, the threshold is not checked again.
    if (!dragged_ && (pos - pressView_).manhattanLength() < kDragThreshold) return;
    dragged_ = true;
    const QPoint corner = ClampedPicturePoint(pos);
    // Normalised so a drag up or left still gives a non-negative size: anchor (50, 40) and corner
    // (20, 60) give left 20, top 40, width 30, height 20.
    const ViewRect selection{std::min(anchor_.x(), corner.x()), std::min(anchor_.y(), corner.y()),
                             std::abs(corner.x() - anchor_.x()), std::abs(corner.y() - anchor_.y())};
    // A repaint happens only when the rectangle changed, but SelectionMoved is emitted on every
    // move of a drag.
    if (!state_.hasSelection || selection != state_.selection) {
      state_.hasSelection = true;
      state_.selection = selection;
      update();
    }
    emit SelectionMoved();
    return;
  }
  if (event->buttons() == Qt::NoButton && !state_.hasSelection) emit MovedWithoutSelection();
}

void CropView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && selecting_) {
    selecting_ = false;
    // A release without a drag clears any selection that is present, so a plain click always ends
    // with none.
    if (!dragged_ && state_.hasSelection) {
      state_.hasSelection = false;
      update();
    }
  }
  // Emitted for any button, after the selection has its final value.
  emit Released();
  event->accept();
}

}  // namespace tessarik::gui
