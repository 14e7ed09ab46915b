// The source thumbnail `ImgSource32`: the source preview fitted into the view (aspect kept,
// enlarged when the view is larger) and centred, the overlay layer (the crop frame; the preview's
// size) drawn over it with the same scaling, and the locator layer (already in view pixels) 1:1 at
// the view's top-left when it is visible.
//
// The view writes its client size and the rectangle where it shows the preview into the state;
// the core draws the layers from them. After the core changed the preview or a layer, call
// Refresh().
#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "forms/WindowState.h"

namespace tessarik::gui {

class SourceThumbnail : public QWidget {
  Q_OBJECT

 public:
  explicit SourceThumbnail(SourceThumbnailState& state, QWidget* parent = nullptr);

  // The preview or a layer changed: recomputes where the preview is shown and repaints.
  void Refresh();

  // The colour around the preview.
  void SetBackground(const QColor& color);

  // Where a picture of `picture` size is shown in a view of `view` size: as large as fits,
  // aspect kept, centred (empty for an empty picture or view).
  static QRect FitRect(QSize picture, QSize view);

  QSize sizeHint() const override { return {260, 200}; }
  QSize minimumSizeHint() const override { return {32, 24}; }

 signals:
  // The client size changed (written into the state, with the new picture rectangle).
  void Resized();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void UpdateGeometry();

  SourceThumbnailState& state_;
  // The preview and the overlay at the size of the picture rectangle, made on the first paint
  // after a change.
  QPixmap preview_;
  QImage overlay_;
};

}  // namespace tessarik::gui
