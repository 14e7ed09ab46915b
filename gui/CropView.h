// The crop view `ImgEnCrop`: the source fitted into the view with the pattern and texture previews
// above it, and the rubber band with which the user chooses the crop.
//
// Layers, bottom to top, all placed at the picture's top-left and centred in the view on the
// state's background colour:
//   picture                  1:1 (the core sizes it to fit the client size written here)
//   patternLayer             with patternOpacity (0..255), when patternVisible
//   textureLayer             when textureVisible
//   selection                a dashed frame; the picture outside it is veiled
//
// Mouse: a left press starts a selection; dragging with the left button sets hasSelection and
// selection (in picture pixels, clamped to the picture, width and height >= 0) and emits
// SelectionMoved(); a left click without a drag leaves no selection. Any press emits
// Pressed(x, y) first; moving with no button emits MovedWithoutSelection() while there is no
// selection; a release emits Released() after the selection is final.
//
// The view reads the state on every paint; after the core changed it, call Refresh().
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include "forms/WindowState.h"

namespace tessarik::gui {

class CropView : public QWidget {
  Q_OBJECT

 public:
  explicit CropView(CropViewState& state, QWidget* parent = nullptr);

  // Repaints from the state.
  void Refresh();

  // Where the picture is drawn, in view pixels (empty when there is no picture).
  QRect PictureRect() const;
  // The picture pixel under a view point (may lie outside the picture).
  QPoint PicturePoint(QPoint viewPoint) const;

  QSize sizeHint() const override { return {480, 360}; }
  QSize minimumSizeHint() const override { return {64, 48}; }

 signals:
  // The client size changed (written into the state): the core fits the picture again.
  void Resized();
  // A button was pressed at (x, y) in picture pixels, relative to the picture's top-left.
  void Pressed(int x, int y);
  // The selection changed while dragging.
  void SelectionMoved();
  // The pointer moved with no button held while there is no selection.
  void MovedWithoutSelection();
  // A button was released; the selection is final.
  void Released();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPoint ClampedPicturePoint(QPoint viewPoint) const;

  CropViewState& state_;
  bool selecting_ = false;  // the left button is down on the view
  bool dragged_ = false;    // it moved far enough from the press to be a drag
  QPoint pressView_;        // the press in view pixels
  QPoint anchor_;           // the press in picture pixels, clamped
};

}  // namespace tessarik::gui
