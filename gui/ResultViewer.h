// The result view `Viewer32`: the mosaic at the scale its owner sets, centred when it is smaller
// than the viewport and scrolled otherwise, panned by dragging with the left button.
//
// The view draws and reports; it decides nothing about zoom. It keeps the geometry the core reads
// current in the ResultViewState it is given:
//
//   +-- area (frame) -----------------------------+
//   | +-- client = viewport + scroll bars ------+ |
//   | | +-- viewport ---------------------+  |v| | |
//   | | |  (offsetX, offsetY): picture's   |  |b| | |
//   | | |  top-left in viewport pixels     |  |a| | |
//   | | +----------------------------------+  |r| | |
//   | | [ horizontal bar                   ]      | |
//   | +-----------------------------------------+ |
//   +---------------------------------------------+
//
// offsetX/Y are >= 0 along an axis where the picture is centred and <= 0 where it is scrolled
// (minus the scroll position). Picture pixel x lies at viewport x = offsetX + x * scale.
//
// The picture is borrowed: the view reads it on every paint and never keeps a QImage of it past
// one paint. After the picture's pixels or size change, call PictureChanged().
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <vector>

#include "imaging/Bitmap32.h"
#include "forms/WindowState.h"

namespace tessarik::gui {

class ResultViewer : public QAbstractScrollArea {
  Q_OBJECT

 public:
  ResultViewer(const Bitmap32& picture, ResultViewState& state, QWidget* parent = nullptr);

  // Shows the picture at `scale` (> 0), keeping the picture point at the viewport's centre where
  // the picture is scrolled. Writes the scale and the new geometry into the state.
  void SetScale(double scale);
  double Scale() const { return scale_; }

  // The pointer shape over the picture while not panning (a closed hand while panning).
  void SetViewCursor(ViewCursor cursor);

  // The colour around the picture.
  void SetBackground(const QColor& color);

  // The picture's pixels or size changed: lays the view out again and repaints it.
  void PictureChanged();

  // Moves the scroll bars so that the picture's top-left is at (offsetX, offsetY) as far as the
  // scroll ranges allow (an axis where the picture is centred ignores its value).
  void ScrollTo(int offsetX, int offsetY);

  // The cell-position marker, drawn over the picture at the state's marker place while the state
  // says it is visible; nullptr for none. Borrowed, as the picture is.
  void SetMarker(const Bitmap32* marker) { marker_ = marker; }

  // The picture's size on screen at the current scale (0 x 0 for an empty picture).
  QSize ScaledSize() const;
  // The picture pixel under a viewport point (may lie outside the picture).
  QPoint PicturePoint(QPoint viewportPoint) const;

  QSize sizeHint() const override { return {640, 480}; }

 signals:
  // The client size changed.
  void Resized();
  // The picture's offset in the viewport changed (scroll bars, panning, layout).
  void Scrolled();
  // The pointer moved over the viewport; (x, y) in picture pixels.
  void PictureMouseMove(int x, int y);
  // A pan with the left button ended.
  void PanEnded();
  // The pointer moved with Shift held alone and no button pressed; (x, y) in viewport pixels.
  void ShiftMove(int x, int y);

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void UpdateLayout();
  void SetRanges();
  void UpdateOffsets(bool scrolled);
  bool CanPan() const;
  void ApplyCursor();
  void DrawDirect(QPainter& painter, const QRect& exposed) const;
  void DrawReduced(QPainter& painter, const QRect& exposed);
  QImage MakeReduced(QSize size);

  const Bitmap32& picture_;
  ResultViewState& state_;
  const Bitmap32* marker_ = nullptr;
  double scale_ = 1.0;
  ViewCursor cursor_ = ViewCursor::Arrow;
  int offsetX_ = 0, offsetY_ = 0;
  QSize client_;
  QSize view_;  // the viewport's size as laid out (or as it will be once the view is shown)
  bool laying_ = false, relayout_ = false;
  bool panning_ = false;
  QPoint panStart_;
  int panStartH_ = 0, panStartV_ = 0;
  // Below half size the picture is shown from a copy reduced once per scale with area averaging,
  // which keeps fine tiles from shimmering; null until a paint needs it. It is made from the
  // picture halved once, twice, ... (`halves_`, kept until the picture changes), so that a new
  // small scale does not read the whole picture again.
  QImage reduced_;
  std::vector<QImage> halves_;
};

}  // namespace tessarik::gui
