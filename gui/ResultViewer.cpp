#include "ResultViewer.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ImageConversion.h"

namespace tessarik::gui {

namespace {

// Below this scale the picture is drawn from a reduced copy: bilinear sampling of the full picture
// would skip whole tiles' worth of pixels and shimmer while panning.
constexpr double kReducedBelow = 0.5;
// Extra picture pixels around the exposed part, so that smooth sampling at its edges reads the
// same neighbours as a paint of the whole view would (no seams between separately painted strips).
constexpr int kSmoothMargin = 2;

// Where each destination column starts in the source: a box of source pixels per destination
// pixel, every source pixel used exactly once. `starts` has destSize + 1 entries.
std::vector<int> BoxStarts(int sourceSize, int destSize) {
  std::vector<int> starts(static_cast<size_t>(destSize) + 1);
  for (int i = 0; i <= destSize; ++i) {
    starts[i] = static_cast<int>(int64_t{i} * sourceSize / destSize);
  }
  return starts;
}

// Averages boxes of source pixels into a premultiplied picture of `size` (not larger than the
// source). `addSpan(sy, x0, x1, sums)` adds the source pixels [x0, x1) of row sy to sums[0..3] as
// premultiplied blue, green, red and alpha, each times 255.
template <typename AddSpan>
QImage BoxReduce(QSize source, QSize size, AddSpan addSpan) {
  QImage out(size, QImage::Format_ARGB32_Premultiplied);
  if (out.isNull()) return out;
  const int w = size.width(), h = size.height();
  const std::vector<int> xs = BoxStarts(source.width(), w);
  const std::vector<int> ys = BoxStarts(source.height(), h);
  std::vector<uint64_t> sums(static_cast<size_t>(w) * 4);
  for (int dy = 0; dy < h; ++dy) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int sy = ys[dy]; sy < ys[dy + 1]; ++sy) {
      for (int dx = 0; dx < w; ++dx) addSpan(sy, xs[dx], xs[dx + 1], &sums[static_cast<size_t>(dx) * 4]);
    }
    const uint64_t rows = static_cast<uint64_t>(ys[dy + 1] - ys[dy]);
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(dy));
    for (int dx = 0; dx < w; ++dx) {
      // One division per pixel: integer divisions of the four sums would dominate the time.
      const double scale = 1.0 / (static_cast<double>(rows * static_cast<uint64_t>(xs[dx + 1] - xs[dx])) * 255.0);
      const uint64_t* s = &sums[static_cast<size_t>(dx) * 4];
      auto mean = [&](int i) { return static_cast<int>(static_cast<double>(s[i]) * scale + 0.5); };
      line[dx] = qRgba(mean(2), mean(1), mean(0), mean(3));
    }
  }
  return out;
}

// The picture itself (straight alpha) reduced to `size`.
QImage BoxReduce(const Bitmap32& picture, QSize size) {
  return BoxReduce(QSize(picture.Width(), picture.Height()), size,
                   [&](int sy, int x0, int x1, uint64_t* sums) {
                     const Pixel32* row = picture.Row(sy);
                     uint64_t b = 0, g = 0, r = 0, a = 0;
                     for (int x = x0; x < x1; ++x) {
                       const Pixel32 p = row[x];
                       b += uint32_t{p.b} * p.a;
                       g += uint32_t{p.g} * p.a;
                       r += uint32_t{p.r} * p.a;
                       a += p.a;
                     }
                     sums[0] += b;
                     sums[1] += g;
                     sums[2] += r;
                     sums[3] += a * 255;
                   });
}

// A premultiplied picture reduced to `size`.
QImage BoxReduce(const QImage& premultiplied, QSize size) {
  return BoxReduce(premultiplied.size(), size, [&](int sy, int x0, int x1, uint64_t* sums) {
    const auto* row = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(sy));
    uint32_t b = 0, g = 0, r = 0, a = 0;
    for (int x = x0; x < x1; ++x) {
      const QRgb p = row[x];
      b += qBlue(p);
      g += qGreen(p);
      r += qRed(p);
      a += qAlpha(p);
    }
    sums[0] += uint64_t{b} * 255;
    sums[1] += uint64_t{g} * 255;
    sums[2] += uint64_t{r} * 255;
    sums[3] += uint64_t{a} * 255;
  });
}

// The picture halved in both directions, each destination pixel the premultiplied mean of a
// 2 x 2 block (an odd last column or row repeats). The tight loop of the reduced copies: the
// first halving reads every pixel of a possibly huge mosaic.
QImage Halve(const Bitmap32& picture, QSize half) {
  QImage out(half, QImage::Format_ARGB32_Premultiplied);
  if (out.isNull()) return out;
  const int lastX = picture.Width() - 1, lastY = picture.Height() - 1;
  for (int dy = 0; dy < half.height(); ++dy) {
    const Pixel32* top = picture.Row(std::min(2 * dy, lastY));
    const Pixel32* bottom = picture.Row(std::min(2 * dy + 1, lastY));
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(dy));
    for (int dx = 0; dx < half.width(); ++dx) {
      const int x0 = std::min(2 * dx, lastX), x1 = std::min(2 * dx + 1, lastX);
      const Pixel32 q[4] = {top[x0], top[x1], bottom[x0], bottom[x1]};
      uint32_t b = 0, g = 0, r = 0, a = 0;
      for (const Pixel32& p : q) {
        b += uint32_t{p.b} * p.a;
        g += uint32_t{p.g} * p.a;
        r += uint32_t{p.r} * p.a;
        a += p.a;
      }
      line[dx] = qRgba(static_cast<int>((r + 510) / 1020), static_cast<int>((g + 510) / 1020),
                       static_cast<int>((b + 510) / 1020), static_cast<int>((a + 2) / 4));
    }
  }
  return out;
}

QImage Halve(const QImage& premultiplied, QSize half) {
  QImage out(half, QImage::Format_ARGB32_Premultiplied);
  if (out.isNull()) return out;
  const int lastX = premultiplied.width() - 1, lastY = premultiplied.height() - 1;
  for (int dy = 0; dy < half.height(); ++dy) {
    const auto* top = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(std::min(2 * dy, lastY)));
    const auto* bottom = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(std::min(2 * dy + 1, lastY)));
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(dy));
    for (int dx = 0; dx < half.width(); ++dx) {
      const int x0 = std::min(2 * dx, lastX), x1 = std::min(2 * dx + 1, lastX);
      const QRgb q[4] = {top[x0], top[x1], bottom[x0], bottom[x1]};
      uint32_t b = 0, g = 0, r = 0, a = 0;
      for (const QRgb p : q) {
        b += qBlue(p);
        g += qGreen(p);
        r += qRed(p);
        a += qAlpha(p);
      }
      line[dx] = qRgba(static_cast<int>((r + 2) / 4), static_cast<int>((g + 2) / 4), static_cast<int>((b + 2) / 4),
                       static_cast<int>((a + 2) / 4));
    }
  }
  return out;
}

}  // namespace

ResultViewer::ResultViewer(const Bitmap32& picture, ResultViewState& state, QWidget* parent)
    : QAbstractScrollArea(parent), picture_(picture), state_(state) {
  setObjectName("Viewer32");
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setBackgroundRole(QPalette::Window);
  viewport()->setMouseTracking(true);
  scale_ = state_.scale > 0 ? state_.scale : 1.0;
  cursor_ = state_.cursor;
  ApplyCursor();
  UpdateLayout();
}

QSize ResultViewer::ScaledSize() const {
  if (picture_.Empty()) return {0, 0};
  return {std::max(1, qRound(picture_.Width() * scale_)), std::max(1, qRound(picture_.Height() * scale_))};
}

QPoint ResultViewer::PicturePoint(QPoint viewportPoint) const {
  return {static_cast<int>(std::floor((viewportPoint.x() - offsetX_) / scale_)),
          static_cast<int>(std::floor((viewportPoint.y() - offsetY_) / scale_))};
}

void ResultViewer::SetScale(double scale) {
  if (!(scale > 0)) return;
  // The picture point at the viewport's centre stays there where the picture is scrolled.
  const QSize view = view_;
  const double centreX = (view.width() / 2.0 - offsetX_) / scale_;
  const double centreY = (view.height() / 2.0 - offsetY_) / scale_;
  scale_ = scale;
  reduced_ = QImage();
  UpdateLayout();
  horizontalScrollBar()->setValue(qRound(centreX * scale_ - view_.width() / 2.0));
  verticalScrollBar()->setValue(qRound(centreY * scale_ - view_.height() / 2.0));
  viewport()->update();
}

void ResultViewer::SetViewCursor(ViewCursor cursor) {
  cursor_ = cursor;
  ApplyCursor();
}

void ResultViewer::SetBackground(const QColor& color) {
  QPalette palette = viewport()->palette();
  palette.setColor(viewport()->backgroundRole(), color);
  viewport()->setPalette(palette);
  viewport()->update();
}

void ResultViewer::PictureChanged() {
  reduced_ = QImage();
  halves_.clear();
  UpdateLayout();
}

void ResultViewer::ScrollTo(int offsetX, int offsetY) {
  horizontalScrollBar()->setValue(-offsetX);
  verticalScrollBar()->setValue(-offsetY);
}

bool ResultViewer::CanPan() const {
  return horizontalScrollBar()->maximum() > 0 || verticalScrollBar()->maximum() > 0;
}

void ResultViewer::ApplyCursor() {
  if (panning_) {
    viewport()->setCursor(Qt::ClosedHandCursor);
  } else {
    viewport()->setCursor(cursor_ == ViewCursor::HandPoint ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
}

bool ResultViewer::event(QEvent* event) {
  const bool handled = QAbstractScrollArea::event(event);
  // The client size can change without the viewport changing size (a scroll bar appearing as the
  // area grows by its width), and a hidden view lays out when it is shown.
  if (event->type() == QEvent::Resize || event->type() == QEvent::Show) UpdateLayout();
  return handled;
}

void ResultViewer::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateLayout();
}

void ResultViewer::UpdateLayout() {
  // Setting scroll ranges shows or hides bars, which resizes the viewport and comes back here;
  // those nested calls only ask for another pass.
  if (laying_) {
    relayout_ = true;
    return;
  }
  laying_ = true;
  int passes = 0;
  do {
    relayout_ = false;
    SetRanges();
  } while (relayout_ && ++passes < 4);
  laying_ = false;
  UpdateOffsets(false);
  viewport()->update();
}

void ResultViewer::SetRanges() {
  // The bars are decided here rather than left to the scroll area, whose own decision follows
  // the ranges with a queued event: the core reads the viewport and the offsets right after a
  // scale change, so they must be final when SetScale returns. A picture that fits the whole
  // client needs no bar even while bars from an earlier, larger scale still take room.
  const QSize client = contentsRect().size();
  const QSize shown = ScaledSize();
  int spacing = 0;
  if (style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, this)) {
    spacing = style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, this);
  }
  const int hExtent = horizontalScrollBar()->sizeHint().height() + spacing;
  const int vExtent = verticalScrollBar()->sizeHint().width() + spacing;
  bool needH = shown.width() > client.width();
  bool needV = shown.height() > client.height();
  for (int i = 0; i < 2; ++i) {
    if (needH && !needV) needV = shown.height() > client.height() - hExtent;
    if (needV && !needH) needH = shown.width() > client.width() - vExtent;
  }
  // Changing a policy lays the bars and the viewport out at once while the view is shown.
  const Qt::ScrollBarPolicy hPolicy = needH ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  const Qt::ScrollBarPolicy vPolicy = needV ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  if (horizontalScrollBarPolicy() != hPolicy) setHorizontalScrollBarPolicy(hPolicy);
  if (verticalScrollBarPolicy() != vPolicy) setVerticalScrollBarPolicy(vPolicy);
  const QSize predicted(client.width() - (needV ? vExtent : 0), client.height() - (needH ? hExtent : 0));
  view_ = isVisible() ? viewport()->size() : predicted;
  auto setBar = [](QScrollBar* bar, bool needed, int content, int view) {
    bar->setRange(0, needed ? std::max(0, content - view) : 0);
    bar->setPageStep(std::max(1, view));
    bar->setSingleStep(std::max(1, view / 20));
  };
  setBar(horizontalScrollBar(), needH, shown.width(), view_.width());
  setBar(verticalScrollBar(), needV, shown.height(), view_.height());
}

void ResultViewer::UpdateOffsets(bool scrolled) {
  const QSize view = view_;
  const QSize shown = ScaledSize();
  const int oldX = offsetX_, oldY = offsetY_;
  offsetX_ = horizontalScrollBar()->maximum() > 0 ? -horizontalScrollBar()->value()
                                                  : (view.width() - shown.width()) / 2;
  offsetY_ = verticalScrollBar()->maximum() > 0 ? -verticalScrollBar()->value()
                                                : (view.height() - shown.height()) / 2;
  const QSize client = contentsRect().size();
  const bool resized = client != client_;
  client_ = client;
  state_.clientWidth = client.width();
  state_.clientHeight = client.height();
  state_.viewportWidth = view.width();
  state_.viewportHeight = view.height();
  state_.offsetX = offsetX_;
  state_.offsetY = offsetY_;
  state_.scale = scale_;
  if (scrolled) {
    // Only the newly exposed strip is painted; the rest of the viewport is moved.
    viewport()->scroll(offsetX_ - oldX, offsetY_ - oldY);
  }
  if (resized) emit Resized();
  if (offsetX_ != oldX || offsetY_ != oldY) emit Scrolled();
}

void ResultViewer::scrollContentsBy(int /*dx*/, int /*dy*/) {
  if (laying_) return;  // the layout pass computes the offsets and repaints everything
  UpdateOffsets(true);
}

void ResultViewer::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QColor background = viewport()->palette().color(viewport()->backgroundRole());
  for (const QRect& exposed : event->region()) {
    painter.fillRect(exposed, background);
    if (picture_.Empty()) continue;
    if (scale_ < kReducedBelow) {
      DrawReduced(painter, exposed);
    } else {
      DrawDirect(painter, exposed);
    }
  }
  if (marker_ != nullptr && !marker_->Empty() && state_.editPosVisible && !panning_) {
    const QRectF at(offsetX_ + state_.editPosX * scale_, offsetY_ + state_.editPosY * scale_,
                    marker_->Width() * scale_, marker_->Height() * scale_);
    painter.drawImage(at, WrapBitmap(*marker_));
  }
}

void ResultViewer::DrawDirect(QPainter& painter, const QRect& exposed) const {
  const QRectF pictureArea(offsetX_, offsetY_, picture_.Width() * scale_, picture_.Height() * scale_);
  const QRect visible = exposed & pictureArea.toAlignedRect();
  if (visible.isEmpty()) return;
  const bool smooth = scale_ < 1.0;
  const int margin = smooth ? kSmoothMargin : 0;
  // The picture pixels that cover the visible part, and only those, are handed to the painter.
  const int x0 = std::clamp(static_cast<int>(std::floor((visible.left() - offsetX_) / scale_)) - margin, 0,
                            picture_.Width());
  const int y0 = std::clamp(static_cast<int>(std::floor((visible.top() - offsetY_) / scale_)) - margin, 0,
                            picture_.Height());
  const int x1 = std::clamp(static_cast<int>(std::ceil((visible.right() + 1 - offsetX_) / scale_)) + margin, 0,
                            picture_.Width());
  const int y1 = std::clamp(static_cast<int>(std::ceil((visible.bottom() + 1 - offsetY_) / scale_)) + margin, 0,
                            picture_.Height());
  if (x1 <= x0 || y1 <= y0) return;
  const QImage whole = WrapBitmap(picture_);
  const QImage part(whole.constBits() + static_cast<qsizetype>(y0) * whole.bytesPerLine() + qsizetype{x0} * 4,
                    x1 - x0, y1 - y0, whole.bytesPerLine(), whole.format());
  const QRectF target(offsetX_ + x0 * scale_, offsetY_ + y0 * scale_, (x1 - x0) * scale_, (y1 - y0) * scale_);
  painter.save();
  painter.setClipRect(visible);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  // Transparent parts of the result show white, like the pictures the result is saved as.
  painter.fillRect(visible, Qt::white);
  painter.drawImage(target, part);
  painter.restore();
}

QImage ResultViewer::MakeReduced(QSize size) {
  // Halve the picture as often as the target stays no larger than the half, keeping the halves
  // for the next scale; the last step averages from the smallest half that is still larger.
  auto halfOf = [](QSize s) { return QSize(std::max(1, (s.width() + 1) / 2), std::max(1, (s.height() + 1) / 2)); };
  QSize next = halfOf(QSize(picture_.Width(), picture_.Height()));
  size_t level = 0;
  while (size.width() <= next.width() && size.height() <= next.height() && next != size) {
    if (halves_.size() <= level) {
      halves_.push_back(level == 0 ? Halve(picture_, next) : Halve(halves_[level - 1], next));
    }
    if (halves_[level].isNull()) return {};  // out of memory: nothing drawn rather than a crash
    ++level;
    next = halfOf(next);
  }
  return level == 0 ? BoxReduce(picture_, size) : BoxReduce(halves_[level - 1], size);
}

void ResultViewer::DrawReduced(QPainter& painter, const QRect& exposed) {
  if (reduced_.size() != ScaledSize()) reduced_ = MakeReduced(ScaledSize());
  if (reduced_.isNull()) return;
  const QRect visible = exposed & QRect(QPoint(offsetX_, offsetY_), reduced_.size());
  if (visible.isEmpty()) return;
  painter.fillRect(visible, Qt::white);
  painter.drawImage(visible.topLeft(), reduced_, visible.translated(-offsetX_, -offsetY_));
}

void ResultViewer::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && CanPan()) {
    panning_ = true;
    panStart_ = event->position().toPoint();
    panStartH_ = horizontalScrollBar()->value();
    panStartV_ = verticalScrollBar()->value();
    ApplyCursor();
    event->accept();
    return;
  }
  QAbstractScrollArea::mousePressEvent(event);
}

void ResultViewer::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (panning_) {
    horizontalScrollBar()->setValue(panStartH_ - (pos.x() - panStart_.x()));
    verticalScrollBar()->setValue(panStartV_ - (pos.y() - panStart_.y()));
  }
  const QPoint at = PicturePoint(pos);
  emit PictureMouseMove(at.x(), at.y());
  if (!panning_ && event->buttons() == Qt::NoButton && event->modifiers() == Qt::ShiftModifier) {
    emit ShiftMove(pos.x(), pos.y());
  }
  event->accept();
}

void ResultViewer::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && panning_) {
    panning_ = false;
    ApplyCursor();
    emit PanEnded();
    event->accept();
    return;
  }
  QAbstractScrollArea::mouseReleaseEvent(event);
}

}  // namespace tessarik::gui
