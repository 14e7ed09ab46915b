#include "job/AdaptivePatterns.h"

#include <algorithm>
#include <utility>

#include "core/Arith.h"
#include "patterns/AdaptiveEngine.h"
#include "engine/Engine.h"
#include "engine/Sampling.h"
#include "imaging/Functions32.h"
#include "job/BuildPipeline.h"
#include "job/MaskHandlers.h"
#include "job/MosaicSettings.h"
#include "job/Program.h"
#include "job/PatternTab.h"
#include "job/ProgramRun.h"
#include "job/ResultView.h"
#include "job/TileEditing.h"
#include "patterns/AdaptivePattern.h"

namespace tessarik {

namespace {

// The pattern's outlines over the crop view: over the selection when there is one, else over the
// whole picture, which is what the working source shows.
void ShowPatternOverCropView(Program& program, const Bitmap32& outlines) {
  CropViewState& crop = program.window.crop;
  crop.patternLayer.SetSize(crop.picture.Width(), crop.picture.Height(), Pixel32{255, 255, 255, 0});
  const int left = crop.hasSelection ? crop.selection.left : 0;
  const int top = crop.hasSelection ? crop.selection.top : 0;
  CopyRect(crop.patternLayer, left, top, outlines);
  crop.patternVisible = program.controls.window.TransShow.checked;
  // The preview dispatcher shows the pattern tab's picture again later: it must be this one.
  program.patternTab.preview = crop.patternLayer;
}

}  // namespace

// The mask, overlay and shadow pictures follow the program's cell size, which is the level's for as
// long as they are split.
void ReloadMaskAtCellSize(Program& program, int cellW, int cellH) {
  GridQuantities& g = program.settings.grid;
  const int keepW = g.cellW, keepH = g.cellH;
  g.cellW = cellW;
  g.cellH = cellH;
  MaskChange(program);
  g.cellW = keepW;
  g.cellH = keepH;
}

void CreateAdaptiveGrid(Program& program, Control* /*sender*/) {
  MainControls& c = program.controls;
  program.status.startTime = program.host.Now();
  c.pattern.SmartRB.checked = true;
  if (program.job.workingSource.Empty()) return;
  MatchCropWithCellSize(program);
  if (c.masks.MaskBox.checked || c.masks.OverBox.checked) {
    c.quality.MaskSizeBar.SetPosition(50);
    MaskSizeBarChange(program, &c.quality.MaskSizeBar);
  }
  GenerateAdaptivePattern(program);
}

void GenerateAdaptivePattern(Program& program) {
  MosaicSettings& settings = program.settings;
  if (settings.generatingAdaptive || program.job.workingSource.Empty()) return;
  settings.generatingAdaptive = true;
  const MainControls& c = program.controls;
  const CropViewState& crop = program.window.crop;
  const bool fitted = !crop.picture.Empty();
  const int previewW = crop.hasSelection ? crop.selection.width : crop.picture.Width();
  const int previewH = crop.hasSelection ? crop.selection.height : crop.picture.Height();
  Bitmap32 outlines;
  program.adaptive =
      GenerateAdaptivePattern(program.job.workingSource, c.quality.AmountBar.position, c.pattern.NestBar.position,
                              c.pattern.AccuBar.position, fitted ? &outlines : nullptr, previewW, previewH);
  if (fitted) ShowPatternOverCropView(program, outlines);
  // The result view shows the analysed picture with the outlines: no mosaic any more.
  program.status.resultView = program.adaptive.drawing;
  program.job.mosaicComplete = false;
  ForgetBuiltMosaic(program);
  ShowResultAtActualSize(program);
  settings.generatingAdaptive = false;
}

AdaptivePattern PatternOfNextRun(Program& program, Bitmap32* outlines) {
  const Bitmap32& working = program.job.workingSource;
  if (working.Empty()) return {};
  // What Start does before it generates (CreateAdaptiveGrid): the working source trimmed to whole
  // cells of the current size, then the pattern of the current levels, amount and accuracy.
  Bitmap32 trimmed = working;
  const GridQuantities& g = program.settings.grid;
  MatchCropWithCellSize(trimmed, g.cellW, g.cellH, ResizeFilter(program.controls.quality.HighQBox.checked));
  const MainControls& c = program.controls;
  const CropViewState& crop = program.window.crop;
  const int w = crop.hasSelection ? crop.selection.width : crop.picture.Width();
  const int h = crop.hasSelection ? crop.selection.height : crop.picture.Height();
  return GenerateAdaptivePattern(trimmed, c.quality.AmountBar.position, c.pattern.NestBar.position,
                                 c.pattern.AccuBar.position, outlines, w, h);
}

void PreviewNextRunPattern(Program& program) {
  const PatternTab& pattern = program.controls.pattern;
  if (!pattern.Radio1.checked || !pattern.SmartRB.checked || !program.host.ShowsViews()) return;
  if (program.job.workingSource.Empty() || program.window.crop.picture.Empty()) return;
  Bitmap32 outlines;
  PatternOfNextRun(program, &outlines);
  ShowPatternOverCropView(program, outlines);
}

void ShowAdaptiveOutlines(Program& program) {
  const CropViewState& crop = program.window.crop;
  if (program.adaptive.Empty() || crop.picture.Empty()) return;
  const int w = crop.hasSelection ? crop.selection.width : crop.picture.Width();
  const int h = crop.hasSelection ? crop.selection.height : crop.picture.Height();
  Bitmap32 outlines;
  DrawAdaptiveOutlines(program.adaptive, outlines, w, h);
  ShowPatternOverCropView(program, outlines);
}

void SizeAdaptiveMosaic(Program& program) {
  GridQuantities& g = program.settings.grid;
  if (program.adaptive.Empty() || g.srcW <= 0 || g.srcH <= 0) return;
  g.mosW = AdaptiveMosaicWidth(program.adaptive, program.controls.quality.CellsizeBar.position);
  g.mosH = AdaptiveMosaicHeight(program, g.mosW);
  g.resultW = g.mosW + 4 * g.margin;
  g.resultH = g.mosH + 4 * g.margin;
}

void RunAdaptiveMosaic(Program& program, ProgramRun& run, const CellLayout* previousCells) {
  const RenderSettings& r = run.settings.render;
  const PrepareLevel prepare = [&program, &r](const GridQuantities& level) {
    if (r.mask || r.overlay) ReloadMaskAtCellSize(program, level.cellW, level.cellH);
    if (r.singleCell) {
      MakeSingleCell(program.source.picture, level, 1.0f, r.filter, program.job.singleCell);
    }
  };
  RunAdaptiveEngine(run.engine, program.adaptive, program.controls.quality.CellsizeBar.position, prepare,
                    previousCells);
  // The next run's masks are those of the program's cell size again.
  if (r.mask || r.overlay) MaskChange(program);
  if (!program.job.allocationFailure) ShowLibraryCoverage(program);
}

}  // namespace tessarik
