#include "job/CircularPipeline.h"

#include <algorithm>
#include <new>
#include <numeric>
#include <vector>

#include "core/Arith.h"
#include "engine/Render.h"
#include "imaging/Functions32.h"
#include "imaging/PixelOps.h"
#include "job/BuildPipeline.h"
#include "job/RunFrame.h"
#include "job/LibraryLoad.h"
#include "job/MosaicSettings.h"
#include "job/PatternTab.h"
#include "job/Processing.h"
#include "job/Program.h"
#include "job/SettingsDerived.h"
#include "job/ProgramRun.h"
#include "job/Progress.h"
#include "job/ResultView.h"
#include "job/RunLog.h"
#include "job/TextureHandlers.h"
#include "job/TileEditing.h"

namespace tessarik {

namespace {

enum : int { kTxtBuilding = 233, kTxtBlending = 240 };

// The stretched working source laid over the result with alpha 255 - blend weight; the result
// keeps its own alpha.
void BlendCircularResult(Program& p) {
  Bitmap32& result = p.job.result;
  const Bitmap32& source = p.status.resultView;
  if (source.Width() != result.Width() || source.Height() != result.Height()) return;
  ProgressSetStepText(p, p.Txt(kTxtBlending) + "...");
  p.host.ProcessMessages();
  BlendOver(result, source, 255 - p.settings.grid.blendWeight);
}

CircularRunSettings ResolveCircularRunSettings(const Program& p, CircularKind kind) {
  const MainControls& c = p.controls;
  const GridQuantities& g = p.settings.grid;
  CircularRunSettings s;
  s.kind = kind;
  s.pattern = ResolveCircularPattern(p);
  s.fw = p.source.cropWidthFraction > 0 ? p.source.cropWidthFraction : 1.0f;
  s.fh = p.source.cropHeightFraction > 0 ? p.source.cropHeightFraction : 1.0f;
  s.sourceW = p.source.picture.Width();
  s.sourceH = p.source.picture.Height();
  s.showPattern = c.window.TransShow.checked;
  s.gridColor = p.settings.gridColor;
  s.lumWindow = g.lumWindow;
  s.variety = VarietyForLibrary(p);
  s.transparency = p.source.hasTransparency;
  s.cellW = g.cellW;

  // The centre in result pixels: the fractions are of the crop view picture, the result shows the
  // crop.
  const CropViewState& view = p.window.crop;
  const float fx = static_cast<float>(p.settings.patternCentreX), fy = static_cast<float>(p.settings.patternCentreY);
  const float wv = static_cast<float>(std::max(1, view.picture.Width()));
  const float hv = static_cast<float>(std::max(1, view.picture.Height()));
  if (view.hasSelection) {
    s.cx = (fx - static_cast<float>(view.selection.left) / wv) * static_cast<float>(g.mosW) / s.fw;
    s.cy = (fy - static_cast<float>(view.selection.top) / hv) * static_cast<float>(g.mosH) / s.fh;
  } else {
    s.cx = static_cast<float>(g.mosW) * fx;
    s.cy = static_cast<float>(g.mosH) * fy;
  }
  // Hexagons: lattice points (crop view picture pixels) to result pixels.
  s.hexScale = static_cast<float>(g.mosW) / wv / s.fw;
  if (view.hasSelection) {
    s.hexOffX = static_cast<float>(view.selection.left) / wv * static_cast<float>(g.mosW) / s.fw;
    s.hexOffY = static_cast<float>(view.selection.top) / hv * static_cast<float>(g.mosH) / s.fh;
  }
  return s;
}

// The result picture: mosW × mosH of the background colour, with the source's alpha when it has
// transparency; and the result view: the working source stretched to the same size.
void MakeCircularPictures(Program& p) {
  const GridQuantities& g = p.settings.grid;
  const Resampler filter = ResizeFilter(p.controls.quality.HighQBox.checked);
  const int64_t needed = int64_t{g.mosW} * g.mosH * int64_t{sizeof(Pixel32)} * 3;
  const int64_t available = p.host.Memory().availableBytes;
  if (g.mosW < 1 || g.mosH < 1 || (available > 0 && needed > available)) throw std::bad_alloc();
  p.job.result.SetSize(g.mosW, g.mosH, ColorToPixel(p.settings.backgroundColor));
  if (p.source.hasTransparency) {
    const Bitmap32 alpha = Resized(p.job.sourceAlpha, g.mosW, g.mosH, filter);
    SetAlphaFromIntensity(p.job.result, alpha);
  }
  p.status.resultView = Resized(p.job.workingSource, g.mosW, g.mosH, filter);
}

// The laid-out cells' tiles in the tile plan, as a grid run leaves its choices: entry j of the
// chosen tiles is layout cell j's, in the layout's order, none marked drawn yet; the candidate table
// holds rank 0 alone with no rank recorded, as these patterns rank no candidates.
void RecordLaidOutCells(Program& p) {
  TilePlan& plan = p.plan;
  const int cells = p.layout.Count();
  plan.chosenTile.assign(static_cast<size_t>(cells) + 1, 0);
  plan.cellOrder.assign(static_cast<size_t>(cells) + 1, 0);
  plan.drawnMarks.assign(static_cast<size_t>(cells) + 1, 0);
  for (int j = 1; j <= cells; ++j) {
    plan.chosenTile[static_cast<size_t>(j)] = p.layout.cells[static_cast<size_t>(j)].used;
    plan.cellOrder[static_cast<size_t>(j)] = j;
  }
  plan.candidates = CandidateTable();
  plan.candidates.Resize(1, cells + 1);
}

// The renderer draws the laid-out cells into the result in layout order, every tile from the
// job's tile source, emptied first (the files may have changed since the last run). False when the
// run was stopped.
bool DrawLaidOutCells(Program& p) {
  JobState& job = p.job;
  job.tileLoads = 0;
  job.tileSource.Clear();
  std::vector<int> indexes(static_cast<size_t>(p.layout.Count()));
  std::iota(indexes.begin(), indexes.end(), 1);
  RenderOptions options;
  options.keepEveryTile = false;  // only the (tile, shape) pictures shown again stay
  RenderCells(ProgramRun(p).Engine(), indexes, RenderTarget{job.result, 0, 0}, options);
  return p.status.running;
}

}  // namespace

CircularPattern ResolveCircularPattern(const Program& program) {
  const PatternTab& c = program.controls.pattern;
  CircularPattern pattern;
  pattern.amount = c.CircAmountBar.position;
  pattern.density = c.CircDensityBar.position;
  pattern.balance = c.CircBalanceBar.position;
  pattern.angle = c.CircAngleBar.position;
  pattern.angleMode = program.patternTab.angleMode;
  return pattern;
}

void EnsureHexLattice(Program& program) {
  const Bitmap32& view = program.window.crop.picture;
  const CircularPattern pattern = ResolveCircularPattern(program);
  const HexGeometry geometry = HexagonGeometry(view.Width(), view.Height(), pattern);
  HexLattice& lattice = program.patternTab.lattice;
  if (!lattice.Empty() && lattice.viewW == view.Width() && lattice.viewH == view.Height() &&
      lattice.cols == geometry.cols && lattice.rows == geometry.rows) {
    return;
  }
  BuildHexLattice(geometry, view.Width(), view.Height(), pattern.density - 10, program.random, lattice);
}

void CircularMosaic(Program& program, CircularKind kind) {
  JobState& job = program.job;
  MainControls& c = program.controls;

  program.settings.snapshot = TakeSnapshot(program);
  OpenRunFrame(program);
  job.patternCells = 0;

  ReadShadeGauges(program);
  UpdateSourceData(program);
  GenerateGrid(program);
  program.status.startTime = program.status.lapTime = program.host.Now();
  CreateSingleCell(program);
  MatchCropWithCellSize(program);
  MakeSourceAlphaPicture(program);
  PreProcess(program);
  if (c.special.MosaCkBox.checked) CreateMosatiles(program);
  // The circular result is the mosaic area alone, without margins.
  program.settings.grid.resultW = program.settings.grid.mosW;
  program.settings.grid.resultH = program.settings.grid.mosH;
  if (job.prepareOnly) {
    EndPreparedRun(program);
    return;
  }

  // The layout and the per-cell arrays describe this run's cells from here on, whatever a run of
  // another pattern left in them: the cells drawn with their tiles, and no ranked candidates.
  ForgetBuiltMosaic(program);
  program.layout.Clear();
  job.candidatesValid = false;

  job.allocationFailure = false;
  try {
    MakeCircularPictures(program);
  } catch (const std::bad_alloc&) {
    job.result.SetSize(0, 0);
    job.allocationFailure = true;
  }

  CircularOutcome outcome;
  if (!job.allocationFailure) {
    SetZoomBar(program);
    const CircularRunSettings settings = ResolveCircularRunSettings(program, kind);
    program.host.ProcessMessages();
    if (kind == CircularKind::Hexagons) EnsureHexLattice(program);
    ProgressOpen(program, program.Txt(kTxtBuilding), 1);
    ProgramFeedback feedback(program);
    CircularRun run{settings, job.result, program.status.resultView, program.library, program.patternTab.lattice,
                    program.random, feedback, program.status.running, program.layout};
    if (program.library.TileCount < 1) {
      job.noTiles = true;
    } else {
      outcome = LayOutCircularPattern(run);
      RecordLaidOutCells(program);
      const bool drawnWhole = DrawLaidOutCells(program);
      // The hexagon grid lies over every cell of a whole lattice.
      if (outcome.complete && c.color.GridBox.checked && kind == CircularKind::Hexagons) {
        DrawHexagonGrid(job.result, program.patternTab.lattice, settings.gridColor, settings.hexScale,
                        settings.hexOffX, settings.hexOffY);
      }
      outcome.complete = outcome.complete && drawnWhole;
    }
    job.patternCells = outcome.cells;
    if (c.color.GridBox.checked && kind != CircularKind::Hexagons) {
      DrawRingGrid(job.result, settings.cx, settings.cy, outcome.rings, outcome.ringWidth, settings.gridColor);
    }
    if (program.status.running) {
      if (c.color.BlendBox.checked) BlendCircularResult(program);
      ApplyTextureOverlay(program);
      MoveResultIntoView(program);
      RestoreOriginalValues(program);
    }
  } else {
    AllocationError(program);
  }

  if (job.allocationFailure || job.noTiles) RecordLaidOutCells(program);
  program.status.busy = false;
  CloseRunFrame(program);
  job.mosaicComplete = outcome.complete && !job.allocationFailure;
}

}  // namespace tessarik
