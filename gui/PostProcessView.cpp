/*
 * Paints the post-process preview from a PostProcessViewState it does not own: three layers
 * stacked at the state's fitted rectangle. It also writes its client size back into the state,
 * signalling only when that size really changes.
 */
#include "PostProcessView.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "ImageConversion.h"

namespace tessarik::gui {

namespace {

// Skips an empty layer or an opacity of 0 or less. Opacity above 255 is clamped, and 128 gives
// 0.50. The opacity is left set on the painter.
void DrawLayer(QPainter& painter, QPoint at, const Bitmap32& layer, int opacity) {
  if (layer.Empty() || opacity <= 0) return;
  painter.setOpacity(std::min(opacity, 255) / 255.0);
  painter.drawImage(at, WrapBitmap(layer));
}

}  // namespace

PostProcessView::PostProcessView(PostProcessViewState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setObjectName("PostImgView");
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Records the size at construction, so the state holds a size before the first resize.
  state_.clientWidth = width();
  state_.clientHeight = height();
}

void PostProcessView::Refresh() { update(); }

void PostProcessView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Emits nothing when the size already matches the state, so the core is not asked to fit the
  // layers again for no change.
  if (state_.clientWidth == width() && state_.clientHeight == height()) return;
  state_.clientWidth = width();
  state_.clientHeight = height();
  emit Resized();
}

void PostProcessView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setClipRegion(event->region());
  painter.fillRect(rect(), palette().color(QPalette::Button));
  const QPoint at(state_.fitted.left, state_.fitted.top);
  DrawLayer(painter, at, state_.base, 255);
  DrawLayer(painter, at, state_.colorize, state_.colorizeOpacity);
  DrawLayer(painter, at, state_.blend, state_.blendOpacity);
}

}  // namespace tessarik::gui
