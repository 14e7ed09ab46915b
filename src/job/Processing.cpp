#include "job/Processing.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/Arith.h"
#include "core/Format.h"
#include "job/Progress.h"
#include "imaging/Adjust.h"
#include "imaging/Functions32.h"
#include "imaging/PixelOps.h"
#include "imaging/SourcePicture.h"
#include "job/BuildPipeline.h"
#include "job/MosaicSettings.h"
#include "job/SourceChart.h"
#include "job/Program.h"
#include "job/SettingsDerived.h"
#include "job/SourceHandlers.h"

namespace tessarik {

namespace {

enum : int { kTxtDistLbl = 35, kTxtBlendDone = 238, kTxtBlending = 241 };

constexpr int kBlendBlurRadius = 2;

// The post-process view's client size, or the default while the front end has not reported one.
void PostViewSize(const PostProcessViewState& post, int& w, int& h) {
  const bool known = post.clientWidth > 0 && post.clientHeight > 0;
  w = known ? post.clientWidth : kDefaultPostViewWidth;
  h = known ? post.clientHeight : kDefaultPostViewHeight;
}

void FitPostView(Program& program) {
  PostProcessViewState& post = program.window.post;
  const Bitmap32& source = program.job.workingSource;
  int w = 0, h = 0;
  PostViewSize(post, w, h);
  // Without views there is no post-processing view to fill: its pictures stay empty.
  post.fitted = source.Empty() || !program.host.ShowsViews() ? ViewRect{}
                                                             : FittedRect(w, h, source.Width(), source.Height());
}

int PostOpacity(int position) { return Round(12.75 * position); }

}  // namespace

ViewRect FittedRect(int viewW, int viewH, int pictureW, int pictureH) {
  if (viewW <= 0 || viewH <= 0 || pictureW <= 0 || pictureH <= 0) return {};
  const float q = static_cast<float>(pictureW) / static_cast<float>(pictureH);
  int w = 0, h = 0;
  if (static_cast<float>(viewW) / static_cast<float>(viewH) >= q) {
    w = Round(static_cast<double>(q) * viewH);
    h = viewH;
  } else {
    w = viewW;
    h = Round(static_cast<double>(viewW) * pictureH / pictureW);
  }
  w = std::max(w, 1);
  h = std::max(h, 1);
  return ViewRect{(viewW - w) / 2, (viewH - h) / 2, w, h};
}

void PreProcessChange(Program& program, Control* /*sender*/) {
  ProcessingControls& pr = program.controls.processing;
  pr.BrightLbl.caption = Format("%d", pr.BrightBar.position);
  pr.ContrastLbl.caption = Format("%d", pr.ContrastBar.position);
  pr.SatLbl.caption = Format("%d", pr.SatBar.position);

  CropViewState& view = program.window.crop;
  if (view.picture.Empty()) return;
  // A crop view picture of another size than the kept copy was made again from the source (the
  // view was resized): it is the new unadjusted picture.
  if (view.unadjusted.Width() != view.picture.Width() || view.unadjusted.Height() != view.picture.Height()) {
    view.unadjusted = view.picture;
  }
  view.picture = view.unadjusted;
  MakeOpaque(view.picture);
  AdjustBrightnessContrastSaturation(view.picture, pr.BrightBar.position, pr.ContrastBar.position,
                                     pr.SatBar.position);
}

void PreProcessMouseUp(Program& program, Control* /*sender*/) { UpdateSourceChart(program); }

void ResetPrep(Program& program, Control* /*sender*/) {
  ProcessingControls& pr = program.controls.processing;
  pr.BrightBar.SetPosition(0);
  pr.ContrastBar.SetPosition(0);
  pr.SatBar.SetPosition(0);
  PreProcessChange(program, nullptr);
  CropViewState& view = program.window.crop;
  view.hasSelection = false;
  view.selection = ViewRect{};
  CropSelection(program);
  UpdateSourceChart(program);
}

void PreProcess(Program& program) {
  ProcessingControls& pr = program.controls.processing;
  Bitmap32& source = program.job.workingSource;
  const int brightness = pr.BrightBar.position, contrast = pr.ContrastBar.position,
            saturation = pr.SatBar.position;
  if (brightness != 0 || contrast != 0 || saturation != 0) {
    AdjustBrightnessContrastSaturation(source, brightness, contrast, saturation);
  }

  // The blend layer shows the working source as the blend after rendering would lay it over.
  PostProcessViewState& post = program.window.post;
  FitPostView(program);
  if (!post.fitted.Empty()) {
    post.blend = Resized(source, post.fitted.width, post.fitted.height, Resampler::Triangle);
    MakeOpaque(post.blend);
  } else {
    post.blend = Bitmap32();
  }

  // The variety cannot usefully exceed half the library: the run uses the lowered value, and the
  // Variety slider keeps the user's choice for the next library.
  program.settings.grid.variety = VarietyForLibrary(program);

  program.source.lastRunCrop = program.source.crop;
}

void BlendWithSource(Program& program) {
  JobState& job = program.job;
  const MainControls& c = program.controls;
  const GridQuantities& g = program.settings.grid;
  Bitmap32& result = job.result;
  try {
    // The blurred copy and the copy at the mosaic's size live at the same time.
    const int64_t needed =
        (job.workingSource.PixelCount() + int64_t{g.mosW} * g.mosH) * int64_t{sizeof(Pixel32)};
    const int64_t available = program.host.Memory().availableBytes;
    if (available > 0 && needed > available) throw std::bad_alloc();

    Bitmap32 copy = job.workingSource;
    if (c.color.BlurBox.checked) Blur(copy, kBlendBlurRadius);
    Resize(copy, g.mosW, g.mosH, ResizeFilter(c.quality.HighQBox.checked));

    ProgressSetStepText(program, program.Txt(kTxtBlending) + "...");
    const int alpha = 255 - g.blendWeight;
    const int offset = 2 * g.margin + g.jitter;
    const int height = copy.Height();
    const int gaugeStep = std::max(1, height / 50);
    ProgressSetMaximum(program, height);
    // Only the part of the copy that falls on the result is laid over it.
    for (int y = 0; y < height; ++y) {
      BlendOverRows(result, copy, alpha, offset, offset, y, y + 1);
      if (y % gaugeStep == 0) ProgressSetPosition(program, y);
      program.host.ProcessMessages();
    }
    ProgressSetStepText(program, program.Txt(kTxtBlendDone) + "...");
  } catch (const std::bad_alloc&) {
    AllocationError(program);
    return;
  }
  if (c.special.SingleBox.checked) Contrast(result, c.processing.ContrastBar2.position);
}

void PostProcess(Program& program) {
  const GridQuantities& g = program.settings.grid;
  PostProcessViewState& post = program.window.post;
  FitPostView(program);
  const int offset = 2 * g.margin + g.jitter;
  post.fittedResult = post.fitted.Empty() ? Bitmap32()
                                          : ScaledRegion(program.status.resultView, offset, offset, g.mosW, g.mosH,
                                                         post.fitted.width, post.fitted.height);
  MakeOpaque(post.fittedResult);
  post.base = post.fittedResult;
  CreateColzLayer(program);
  // After a resize of the view the blend layer, made by the run's pre-processing, follows.
  if (!post.blend.Empty() && (post.blend.Width() != post.fitted.width || post.blend.Height() != post.fitted.height)) {
    Resize(post.blend, post.fitted.width, post.fitted.height, Resampler::Triangle);
  }
}

void ClearPostProcessView(Program& program) {
  PostProcessViewState& post = program.window.post;
  post.fittedResult = Bitmap32();
  post.base = Bitmap32();
  post.colorize = Bitmap32();
}

void CreateColzLayer(Program& program) {
  PostProcessViewState& post = program.window.post;
  post.colorize = post.base;
  ColorizeFromCells(post.colorize, program.job.lowRes);
}

void PostProcessChange(Program& program, Control* sender) {
  ProcessingControls& pr = program.controls.processing;
  pr.BlendLbl2.caption = Format("%d", 5 * pr.BlendBar2.position);
  pr.ColzLbl2.caption = Format("%d", 5 * pr.ColzBar2.position);
  pr.ContrastLbl2.caption = Format("%d", pr.ContrastBar2.position);
  program.host.ProcessMessages();

  PostProcessViewState& post = program.window.post;
  post.colorizeOpacity = PostOpacity(pr.ColzBar2.position);
  post.blendOpacity = PostOpacity(pr.BlendBar2.position);
  if (sender == &pr.ContrastBar2) {
    post.base = post.fittedResult;
    Contrast(post.base, pr.ContrastBar2.position);
  }
}

void ApplyPostProcessing(Program& program, Control* sender) {
  MainControls& c = program.controls;
  ColorTab& color = c.color;
  SourceState& source = program.source;
  const bool colorize = color.ColBox.checked, blend = color.BlendBox.checked;
  color.ColzBar.SetPosition(c.processing.ColzBar2.position);
  color.BlendBar.SetPosition(c.processing.BlendBar2.position);
  QualityBarChange(program, &color.ColzBar);
  color.ColBox.checked = true;
  color.BlendBox.checked = true;

  // The crop chosen since the last run is not applied: the mosaic is made again from the same
  // part of the source, and the crop view keeps its selection.
  const CropRectangle used = source.lastRunCrop;
  const CropRectangle& now = source.crop;
  const bool otherCrop = used.Width() > 0 && used.Height() > 0 &&
                         (used.left != now.left || used.top != now.top || used.right != now.right ||
                          used.bottom != now.bottom);
  if (otherCrop) {
    program.job.workingSource = CropRect(source.picture, used.left, used.top, used.Width(), used.Height());
  }

  CreateMosaic(program, sender);
  if (otherCrop) source.lastRunCrop = used;
  color.ColBox.checked = colorize;
  color.BlendBox.checked = blend;
  program.activeWorkPage = "TabResult";
}

void ResetPost(Program& program, Control* /*sender*/) {
  ProcessingControls& pr = program.controls.processing;
  pr.ColzBar2.SetPosition(0);
  pr.BlendBar2.SetPosition(0);
  pr.ContrastBar2.SetPosition(0);
  // As a move of ContrastBar2, so that the base loses its contrast too.
  PostProcessChange(program, &pr.ContrastBar2);
}

void RegisterProcessingHandlers(Program& program) {
  ControlRegistry& r = program.registry;
  for (const char* name : {"BrightBar", "ContrastBar", "SatBar"}) r.Bind(name, Event::Change, &PreProcessChange);
  r.Bind("ResetPreBtn", Event::Click, &ResetPrep);
  for (const char* name : {"ColzBar2", "BlendBar2", "ContrastBar2"}) r.Bind(name, Event::Change, &PostProcessChange);
  r.Bind("ApplyPostBtn", Event::Click, &ApplyPostProcessing);
  r.Bind("Button5", Event::Click, &ResetPost);
}

}  // namespace tessarik
