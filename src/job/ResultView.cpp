/*
 * Computes the zoom of the result view and the crop view. SetZoomBar fits the result into 98% of
 * the view's client area. It then sets the scale, the zoom bar, its label and the cursor, stores
 * the fit scale, refreshes the crop view's ideal zoom and repaints. ShowResultAtActualSize resets
 * the view to 100%.
 */
#include "job/ResultView.h"

#include <algorithm>
#include "core/Arith.h"
#include "core/Format.h"
#include "job/Program.h"

namespace tessarik {

namespace {

// The fitted result leaves a little of the view free around it.
constexpr double kFitMargin = 0.98;

}  // namespace

void SetZoomBar(Program& program) {
  WindowState& window = program.window;
  const Bitmap32& result = program.status.resultView;
  // Nothing changes for an empty result or an unknown client size, which also keeps the divisions
  // below from dividing by zero.
  if (result.Empty() || window.result.clientWidth <= 0 || window.result.clientHeight <= 0) return;
  // Takes the smaller of the two ratios. For a 1000 × 800 client and a 2000 × 1000 result,
  // 980/2000 = 0.49 and 784/1000 = 0.784, so the fit is 0.49 and the bar goes to 49.
  const double fit = std::min(window.result.clientWidth * kFitMargin / result.Width(),
                              window.result.clientHeight * kFitMargin / result.Height());
  // A fit below the bar's minimum still becomes the scale; the bar then shows its minimum.
  window.result.scale = fit;
  WindowControls& w = program.controls.window;
  w.ZoomBar.SetPosition(Round(fit * 100.0));
  // The label reads the bar's position after SetPosition, so it shows the value the bar actually
  // took.
  w.ZoomLbl.caption = Format("%d%%", w.ZoomBar.position);
  // The hand cursor appears only above 100%.
  window.result.cursor = w.ZoomBar.position > 100 ? ViewCursor::HandPoint : ViewCursor::Arrow;
  window.fitScale = fit;
  StoreIdealCropZoom(program);
  program.host.RepaintResult();
}

void ShowResultAtActualSize(Program& program) {
  WindowState& window = program.window;
  WindowControls& w = program.controls.window;
  window.result.scale = 1.0;
  w.ZoomBar.SetPosition(100);
  w.ZoomLbl.caption = Format("%d%%", w.ZoomBar.position);
  window.result.cursor = ViewCursor::Arrow;
  program.host.RepaintResult();
}

void StoreIdealCropZoom(Program& program) {
  CropViewState& crop = program.window.crop;
  const Bitmap32& source = program.source.picture;
  if (source.Empty() || crop.clientWidth <= 0 || crop.clientHeight <= 0) return;
  // Unlike the result view, the crop view's ideal zoom uses no margin.
  crop.idealZoom = std::min(static_cast<double>(crop.clientWidth) / source.Width(),
                            static_cast<double>(crop.clientHeight) / source.Height());
}

}  // namespace tessarik
