// The post-process view `PostImgView`: how the result would look with stronger colorizing and
// blending, previewed on a reduced copy.
//
// Layers, bottom to top, each drawn 1:1 at the state's `fitted` rectangle (view pixels) over the
// palette's button colour:
//   base       opaque
//   colorize   with colorizeOpacity (0..255)
//   blend      with blendOpacity (0..255)
//
// The view keeps the state's client size current and emits Resized() when it changes, so that the
// core can fit the layers again. It reads the state on every paint; after the core changed it,
// call Refresh().
#pragma once

#include <QWidget>

#include "forms/WindowState.h"

namespace tessarik::gui {

class PostProcessView : public QWidget {
  Q_OBJECT

 public:
  explicit PostProcessView(PostProcessViewState& state, QWidget* parent = nullptr);

  // Repaints from the state.
  void Refresh();

  QSize sizeHint() const override { return {400, 300}; }
  QSize minimumSizeHint() const override { return {64, 48}; }

 signals:
  // The client size changed (written into the state).
  void Resized();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  PostProcessViewState& state_;
};

}  // namespace tessarik::gui
