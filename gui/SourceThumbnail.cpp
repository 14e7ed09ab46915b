/*
 * Fits the core's preview into the widget, centred with its aspect kept, and paints the overlay
 * layer over it and the locator layer 1:1 at the top-left. Construction, Refresh and resizeEvent
 * recompute the picture rectangle with FitRect and write it, with the client size, into the shared
 * state, where the core reads it. paintEvent rebuilds the cached preview pixmap and overlay image
 * only when their size differs from that rectangle. Refresh and resizeEvent empty both caches, so
 * the next paint rebuilds them from the state.
 */
#include "SourceThumbnail.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "ImageConversion.h"

namespace tessarik::gui {

namespace {

// The source pixels [starts[i], ends[i]) behind destination pixel i; at least one pixel each, so
// enlarging repeats pixels (nearest) and reducing covers every source pixel once.
struct Spans {
  std::vector<int> starts, ends;
};

// Example: 5 source pixels onto 2 give [0,2) and [2,5); 2 onto 5 give [0,1) three times, then
// [1,2) twice, the max forcing one pixel where the division gives an empty span.
Spans MakeSpans(int sourceSize, int destSize) {
  Spans spans;
  spans.starts.resize(static_cast<size_t>(destSize));
  spans.ends.resize(static_cast<size_t>(destSize));
  for (int i = 0; i < destSize; ++i) {
    // The product is taken in 64 bits so that i * sourceSize cannot overflow int on large layers.
    const int start = static_cast<int>(int64_t{i} * sourceSize / destSize);
    const int end = static_cast<int>(int64_t{i + 1} * sourceSize / destSize);
    spans.starts[i] = start;
    spans.ends[i] = std::max(start + 1, end);
  }
  return spans;
}

// The layer at `size`, each destination pixel taking the most opaque pixel of its span. Thin
// strokes on a transparent layer (a one-pixel frame) stay whole and crisp at any reduction, where
// averaging would fade them and nearest sampling would drop them.
QImage ScaleKeepingStrokes(const Bitmap32& layer, QSize size) {
  QImage out(size, QImage::Format_ARGB32);
  // Returns at once for a null target (an empty size) or an empty layer.
  if (out.isNull() || layer.Empty()) return out;
  const Spans xs = MakeSpans(layer.Width(), size.width());
  const Spans ys = MakeSpans(layer.Height(), size.height());
  for (int dy = 0; dy < size.height(); ++dy) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(dy));
    for (int dx = 0; dx < size.width(); ++dx) {
      // Starting from the span's first pixel keeps a colour even when the whole span is
      // transparent.
      Pixel32 best = layer.At(xs.starts[dx], ys.starts[dy]);
      // Rows stop being scanned once a fully opaque pixel is found, since none can beat it.
      for (int sy = ys.starts[dy]; sy < ys.ends[dy] && best.a < 255; ++sy) {
        const Pixel32* row = layer.Row(sy);
        for (int sx = xs.starts[dx]; sx < xs.ends[dx]; ++sx) {
          if (row[sx].a > best.a) best = row[sx];
        }
      }
      line[dx] = qRgba(best.r, best.g, best.b, best.a);
    }
  }
  return out;
}

}  // namespace

SourceThumbnail::SourceThumbnail(SourceThumbnailState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setObjectName("ImgSource32");
  setAttribute(Qt::WA_OpaquePaintEvent);
  setBackgroundRole(QPalette::Window);
  // Writing the geometry here fills the state before the first resize event.
  UpdateGeometry();
}

QRect SourceThumbnail::FitRect(QSize picture, QSize view) {
  if (picture.isEmpty() || view.isEmpty()) return {};
  const int64_t pw = picture.width(), ph = picture.height(), vw = view.width(), vh = view.height();
  QSize shown;
  // Cross-multiplied in 64 bits, this compares pw/ph with vw/vh. For example, 400x300 in 260x200
  // gives 80000 >= 78000, so the picture takes the full width and a height of (156000+400)/800 =
  // 195, rounded to nearest. It is centred at (0,2).
  if (pw * vh >= ph * vw) {  // wider than the view: full width
    shown = QSize(view.width(), static_cast<int>((2 * vw * ph + pw) / (2 * pw)));
  } else {
    shown = QSize(static_cast<int>((2 * vh * pw + ph) / (2 * ph)), view.height());
  }
  // A very thin picture could round to zero pixels; it keeps at least one.
  shown = shown.expandedTo(QSize(1, 1));
  return {QPoint((view.width() - shown.width()) / 2, (view.height() - shown.height()) / 2), shown};
}

void SourceThumbnail::Refresh() {
  // A preview that changed at the same size would not be caught by paintEvent's size check, so the
  // caches are dropped here.
  preview_ = QPixmap();
  overlay_ = QImage();
  UpdateGeometry();
  update();
}

void SourceThumbnail::SetBackground(const QColor& color) {
  QPalette p = palette();
  p.setColor(backgroundRole(), color);
  setPalette(p);
  update();
}

void SourceThumbnail::UpdateGeometry() {
  const QRect shown = FitRect(QSize(state_.preview.Width(), state_.preview.Height()), size());
  state_.clientWidth = width();
  state_.clientHeight = height();
  state_.pictureRect = ViewRect{shown.left(), shown.top(), shown.width(), shown.height()};
}

void SourceThumbnail::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  preview_ = QPixmap();
  overlay_ = QImage();
  UpdateGeometry();
  // The signal is emitted after the state holds the new geometry, so receivers read current
  // values.
  emit Resized();
}

void SourceThumbnail::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // The whole rect is filled here, which WA_OpaquePaintEvent relies on.
  painter.fillRect(rect(), palette().color(backgroundRole()));
  const ViewRect& r = state_.pictureRect;
  const QRect target(r.left, r.top, r.width, r.height);
  if (!target.isEmpty() && !state_.preview.Empty()) {
    if (preview_.size() != target.size()) {
      const QImage wrapped = WrapBitmap(state_.preview);
      // Aspect can be ignored because the target rectangle already has the picture's aspect, up to
      // rounding.
      preview_ = QPixmap::fromImage(wrapped.size() == target.size()
                                        ? wrapped
                                        : wrapped.scaled(target.size(), Qt::IgnoreAspectRatio,
                                                         Qt::SmoothTransformation));
    }
    painter.drawPixmap(target.topLeft(), preview_);
    if (!state_.overlayLayer.Empty()) {
      // The overlay is scaled by ScaleKeepingStrokes rather than smoothly, so that the frame's
      // strokes survive.
      if (overlay_.size() != target.size()) overlay_ = ScaleKeepingStrokes(state_.overlayLayer, target.size());
      painter.drawImage(target.topLeft(), overlay_);
    }
  }
  if (state_.locatorVisible && !state_.locatorLayer.Empty()) {
    // The locator is already in view pixels and is wrapped again on every paint, without a cache.
    painter.drawImage(QPoint(0, 0), WrapBitmap(state_.locatorLayer));
  }
}

}  // namespace tessarik::gui
