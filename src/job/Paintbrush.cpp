/*
 * Paintbrush mode: a canvas the size of the result, on which the user paints the tiles of a
 * finished build cell by cell or erases them. PaintBoxClick runs CreateMosaic to match the cells,
 * then SetPainter sizes the canvas and clears the per-cell marks. Mouse down starts a stroke, each
 * move calls PaintCells, which saves pixel patches and mark changes into the stroke, and mouse up
 * records the stroke in the edit history. Every tile is drawn with PaintSettings: the build's
 * settings with the current shade gauges and the paint check boxes. Switching the mode off shows
 * the painting as the result.
 */
#include "job/Paintbrush.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/Arith.h"
#include "core/Format.h"
#include "engine/EngineRun.h"
#include "engine/Render.h"
#include "engine/TileSource.h"
#include "imaging/Functions32.h"
#include "imaging/PictureIO.h"
#include "imaging/SourcePicture.h"
#include "imaging/Textures.h"
#include "job/BuildPipeline.h"
#include "job/MaskHandlers.h"
#include "job/MosaicSettings.h"
#include "job/Program.h"
#include "job/Processing.h"
#include "job/ProgramRun.h"
#include "job/ResultView.h"
#include "job/TileEditing.h"

namespace tessarik {

namespace {

enum : int { kTxtNoBackground = 199 };

const Color kSilver = MakeColor(192, 192, 192);

bool Active(const Program& p) { return p.controls.info.PaintBox.checked; }

// PaintCells rejects cells numbered above this, and SetPainter sizes `marks` one larger so that
// this number is still a valid index.
int CellCount(const Program& p) {
  return std::min(p.layout.Count(), p.plan.candidates.Cells() - 1);
}

// The settings a painted tile is drawn with: the build's cell grid, the shade gauges as they are
// now and the paint options instead of the mosaic's effects.
RunSettings PaintSettings(const Program& p) {
  // Dereferences `builtWith`; every caller checks that a build exists first.
  RunSettings s = *p.editing.builtWith;
  const GridQuantities& now = p.settings.grid;
  s.grid.colorizeWeight = now.colorizeWeight;
  s.grid.blendWeight = now.blendWeight;
  s.grid.shadowSize = now.shadowSize;
  s.grid.shadowDepth = now.shadowDepth;
  const EditingControls& e = p.controls.editing;
  RenderSettings& r = s.render;
  // The mosaic-wide options are turned off so that one tile is drawn on its own.
  r.paintbrush = false;
  r.colorize = false;  // colorized before the blend, by PaintTile itself
  // A mask is used only when a mask picture is loaded.
  r.mask = e.MaskBoxPnt.checked && !p.job.maskPicture.Empty();
  // OverBoxPnt is enabled only while OverBox is checked, as PaintBoxClick sets it.
  r.overlay = e.OverBoxPnt.checked && e.OverBoxPnt.enabled;
  r.shadow = e.ShadBoxPnt.checked;
  r.variants.resize = e.ResizeBoxPnt.checked;
  r.variants.rotate = e.RotateBoxPnt.checked;
  r.alternate = false;
  r.multipleMasks = false;
  r.randomSequence = false;
  r.sourceMask = false;
  return s;
}

// The tile cell `cell` shows, cropped to the cell's aspect and resized to the cell: from the tile
// sheet when the tiles were cut from the source, else the library file. Empty when unreadable.
Bitmap32 CellTile(Program& p, const RunSettings& s, int cell) {
  const int rank = p.plan.candidates.RecordedRank(cell);
  // Ranks run from 1 to Ranks() - 1; a cell with no rank in that range has no tile.
  if (rank < 1 || rank >= p.plan.candidates.Ranks()) return {};
  const int tile = p.plan.candidates.Tile(rank, cell);
  if (tile < 1) return {};
  const RenderSettings& r = s.render;
  const TileShape shape{s.grid.cellW, s.grid.cellH, r.cellAspect, r.filter};
  TileSource& tiles = p.job.tileSource;
  TilePicture picture;
  // Sheet tiles are kept in the tile source by tile and shape; on a miss the square is cut from
  // the working source's sheet, prepared and kept for the next cell.
  if (r.tilesFromSource) {
    picture = tiles.FindSheet(tile, shape);
    if (!picture) {
      Bitmap32 square = SheetCell(p.job.workingSource, r.tileSheetSize, tile);
      if (square.Empty()) return {};
      picture = tiles.KeepSheet(tile, shape, PrepareTilePicture(ToBitmap24(square), shape));
    }
  } else {
    // A tile number past the library's path list gives no tile.
    if (tile >= static_cast<int>(p.library.TilePaths.size())) return {};
    picture = tiles.File(p.library.TilePaths[tile], shape, nullptr);
  }
  return picture ? *picture : Bitmap32();
}

}  // namespace

// Splits the source into cols by rows equal parts and blends part (column, row), both 1-based,
// into the tile. With a source 1000 wide and 3 columns, w = Round(333.33) = 333 and column 2
// starts at x = 333. The part is resized to the tile and blended with weight 255 - blendWeight.
void BlendCellSource(Bitmap32& tile, const Bitmap32& source, const GridQuantities& g, int column, int row) {
  if (source.Empty() || g.cols <= 0 || g.rows <= 0) return;
  const int w = Round(static_cast<double>(source.Width()) / g.cols);
  const int h = Round(static_cast<double>(source.Height()) / g.rows);
  Bitmap32 part = CropRect(source, (column - 1) * w, (row - 1) * h, w, h);
  if (part.Empty()) return;
  Resize(part, tile.Width(), tile.Height(), Resampler::Lanczos3);
  BlendTiled(tile, part, 255 - g.blendWeight);
}

namespace {

// Composes `tile` into the canvas for cell `cell` with its top-left corner at (x0, y0): colorized
// and blended as the paint options say, then drawn by the tile rendering with the mask, overlay,
// shadow, variants and grid frame.
void PaintTile(Program& p, const RunSettings& s, Bitmap32 tile, int x0, int y0, int cell, int column, int row) {
  const EditingControls& e = p.controls.editing;
  const GridQuantities& g = s.grid;
  if (e.ColBoxPnt.checked) {
    // The cell's layout colour is stored as HSL and converted to a pixel colour here.
    const Color colour = PixelToColor(HslToPixel(p.layout.colors[static_cast<size_t>(cell)]));
    if (s.render.keepLightness) {
      ColorizeKeepingLightness(tile, g.colorizeWeight, colour);
    } else {
      Colorize(tile, g.colorizeWeight, colour);
    }
  }
  // Blending follows colorizing, so the source part is laid over the colorized tile.
  if (e.BlendBoxPnt.checked) BlendCellSource(tile, p.job.workingSource, g, column, row);
  // The run is built from the paint settings, so DrawTile applies the paint options, not the
  // mosaic's.
  ProgramRun run(p, s);
  DrawTile(run.engine, p.window.paintView, x0, y0, cell, tile);
}

// Only real changes are stored, each with its before and after value, so the history can undo and
// redo the marks.
void RecordMark(PaintState& paint, int cell, uint8_t after) {
  const uint8_t before = paint.marks[static_cast<size_t>(cell)];
  if (before == after) return;
  paint.marks[static_cast<size_t>(cell)] = after;
  paint.stroke.marks.push_back(MarkChange{cell, before, after});
}

}  // namespace

// The eraser's half-size as a fraction of the cell: position 1 gives 5/18, about 0.28, position 2
// gives 12/18, about 0.67.
double EraserFactor(int position) { return (7.0 * position - 2.0) / 18.0; }

void PaintBoxClick(Program& program, Control* /*sender*/) {
  MainControls& c = program.controls;
  const bool active = Active(program);
  // OverBoxPnt is available only when the mosaic uses overlays.
  c.editing.OverBoxPnt.enabled = c.masks.OverBox.checked;
  c.info.TabPaint.visible = active;
  c.window.InsPanel.fontColor = active ? kBlack : kSilver;
  // Switching off stops any stroke and, for a finished paintbrush run, makes the painting the
  // result.
  if (!active) {
    program.paint.painting = false;
    ShowPaintingAsResult(program);
    return;
  }
  CreateMosaic(program, nullptr);  // matches every cell and draws no tile
  SetPainter(program);
}

void ShowPaintingAsResult(Program& program) {
  const std::optional<RunSettings>& built = program.editing.builtWith;
  // Only the canvas of a finished paintbrush run: its run drew no tile, so the result view holds
  // the bare source, and the painting is the mosaic the user made.
  if (!program.job.mosaicComplete || !built || !built->render.paintbrush) return;
  if (program.window.paintView.Empty()) return;
  // The canvas is copied into the result view, which then goes through post-processing.
  program.status.resultView = program.window.paintView;
  // The strokes' history patches the canvas, which is no longer shown; the painting stays unsaved
  // until it is saved as the mosaic.
  program.editing.history.Clear();
  UpdateEditMenu(program);
  SetZoomBar(program);
  program.activeWorkPage = "TabResult";
  PostProcess(program);
  PostProcessChange(program, nullptr);
  program.host.RepaintResult();
}

void SetPainter(Program& program) {
  PaintState& paint = program.paint;
  const Bitmap32& result = program.status.resultView;
  paint.background = program.settings.backgroundColor;
  Bitmap32& canvas = program.window.paintView;
  // The canvas is at least 1 by 1 and starts filled with the background colour.
  canvas.SetSize(std::max(1, result.Width()), std::max(1, result.Height()), ColorToPixel(paint.background));
  program.controls.info.TabPaint.visible = true;
  program.activeWorkPage = "TabPaint";
  // All marks start at 0 (unpainted); max(0, ...) keeps the size at 1 or more for a count below 0.
  paint.marks.assign(static_cast<size_t>(std::max(0, CellCount(program)) + 1), 0);
  paint.stroke = MosaicEdit{};
  program.controls.editing.Label20.caption = program.Txt(kTxtNoBackground);
  program.controls.window.Savepaintbrush1.enabled = true;
  // Without `switchOff` only the paint check boxes are cleared; PaintBox stays checked.
  ResetPainter(program, false);
  program.host.RepaintPainter();
}

void ResetPainter(Program& program, bool switchOff) {
  EditingControls& e = program.controls.editing;
  // Clearing the guard releases a PaintCells call that left it set.
  program.paint.guard = false;
  if (switchOff) {
    program.controls.info.PaintBox.checked = false;
    program.controls.info.TabPaint.visible = false;
    program.controls.window.InsPanel.fontColor = kSilver;
    program.paint.painting = false;
  }
  for (CheckBox* box : {&e.MaskBoxPnt, &e.OverBoxPnt, &e.RotateBoxPnt, &e.ResizeBoxPnt, &e.ShadBoxPnt, &e.ColBoxPnt,
                        &e.BlendBoxPnt}) {
    box->checked = false;
  }
}

void MaskPaintBoxClick(Program& program, Control* /*sender*/) {
  // Needs painting on and a build; MaskChange reloads the mask and PrepareEffects prepares the
  // effects for the paint settings.
  if (!Active(program) || !program.editing.builtWith) return;
  MaskChange(program);
  const RunSettings settings = PaintSettings(program);
  ProgramRun run(program, settings);
  PrepareEffects(run.engine);
}

void SelectBrush(Program& program, Control* sender) {
  // PaintBtn2 selects the eraser; any other sender selects the brush.
  program.paint.eraser = sender == &program.controls.editing.PaintBtn2;
}

void EraserBarChange(Program& program, Control* /*sender*/) {
  program.controls.window.Label30.caption = Format("%d", program.controls.editing.EraserBar.position);
}

bool LoadPainterPictureFile(Program& program, const std::string& path) {
  Bitmap32& canvas = program.window.paintView;
  // A picture is loaded only onto an existing canvas, and it is stretched to the canvas's size
  // whatever its aspect.
  if (canvas.Empty()) return false;
  Result<DecodedPicture> read = ReadPicture(path);
  if (!read) {
    ShowError(program.host, read.error());
    return false;
  }
  Resize(read->picture, canvas.Width(), canvas.Height(), ResizeFilter(program.controls.quality.HighQBox.checked));
  canvas = std::move(read->picture);
  // The label shows the loaded file's name instead of the no-background text.
  program.controls.editing.Label20.caption = std::filesystem::path(path).filename().string();
  program.host.RepaintPainter();
  return true;
}

void LoadPainterPicture(Program& program, Control* /*sender*/) {
  FileDialogRequest request;
  request.title = "Open";
  request.filter = kPictureFilter;
  request.initialFolder = program.folders.pictures.string();
  const std::optional<std::string> chosen = program.host.ChooseOpenFile(request);
  // A cancelled dialog or an empty path does nothing.
  if (!chosen || chosen->empty()) return;
  LoadPainterPictureFile(program, *chosen);
}

void PainterMouseDown(Program& program) {
  if (!Active(program)) return;
  PaintState& paint = program.paint;
  paint.painting = true;
  paint.stroke = MosaicEdit{};
  paint.stroke.painter = true;
  // The shadow is rebuilt once per stroke from the current gauges; with variants on it is left as
  // it is.
  if (program.editing.builtWith && program.controls.editing.ShadBoxPnt.checked) {
    ReadShadeGauges(program);
    const RunSettings s = PaintSettings(program);
    if (!s.render.VariantsOn()) {
      MakeShadowPicture(program.job.shadowPicture, s.grid.cellW, s.grid.cellH, s.grid.shadowSize,
                        s.render.mask ? &program.job.maskPicture : nullptr);
    }
  }
}

void PainterMouseMove(Program& program, int x, int y) {
  // Moves paint only during a stroke and only over a finished mosaic.
  if (!program.paint.painting || !program.job.mosaicComplete) return;
  if (PaintCells(program, x, y)) program.host.RepaintPainter();
}

void PainterMouseUp(Program& program) {
  PaintState& paint = program.paint;
  const bool wasPainting = paint.painting;
  paint.painting = false;
  // A stroke that changed nothing is not recorded.
  if (!wasPainting || (paint.stroke.patches.empty() && paint.stroke.marks.empty())) return;
  // Each patch is completed against the canvas as the stroke left it before the stroke goes into
  // the history.
  for (PixelPatch& patch : paint.stroke.patches) CompletePatch(patch, program.window.paintView);
  program.editing.history.Record(std::move(paint.stroke));
  paint.stroke = MosaicEdit{};
  program.editing.unsaved = true;
  UpdateEditMenu(program);
}

bool PaintCells(Program& program, int x, int y) {
  Program& p = program;
  PaintState& paint = p.paint;
  Bitmap32& canvas = p.window.paintView;
  // Adaptive builds cannot be painted.
  if (!p.editing.builtWith || p.editing.adaptive || canvas.Empty()) return false;
  const GridQuantities& g = p.editing.builtWith->grid;
  // A scale of 0 or below is taken as 1.
  const double k = paint.scale > 0 ? paint.scale : 1.0;
  const int bx = paint.left, by = paint.top;
  const double br = bx + canvas.Width() * k, bb = by + canvas.Height() * k;
  // The canvas is shown at (left, top) scaled by k; points outside it, or within half a cell of
  // its right or bottom edge, are ignored. With left 10, width 800, k 0.5 and cellW 60, br = 410
  // and any x above 395 is ignored.
  if (x < bx || y < by || x > br - g.cellW * k / 2 || y > bb - g.cellH * k / 2) return false;

  // Screen point to canvas pixel.
  const int px = Round((x - bx) / k), py = Round((y - by) / k);
  const std::optional<CellPlace> place = LocateCell(p, px, py);
  if (!place || place->cell > CellCount(p) || place->cell >= static_cast<int>(paint.marks.size())) return false;
  const int cell = place->cell;
  const LayoutCell& at = p.layout.cells[static_cast<size_t>(cell)];
  // A tile's top-left corner lies 2 * margin + jitter beyond its layout cell's position.
  const int offset = 2 * g.margin + g.jitter;
  const int x0 = at.x + offset, y0 = at.y + offset;

  // The eraser fills a rectangle around the pointer, clipped to the canvas, after saving its
  // pixels, and marks the cell unpainted; it ignores insert mode and the guard. With cellW 60, k 1
  // and position 2, ex = 40, so the rectangle is 81 pixels wide.
  if (paint.eraser) {
    const double e = EraserFactor(p.controls.editing.EraserBar.position);
    const int ex = Round(g.cellW * e * k), ey = Round(g.cellH * e * k);
    const int left = std::max(0, px - ex), top = std::max(0, py - ey);
    const int right = std::min(canvas.Width() - 1, px + ex), bottom = std::min(canvas.Height() - 1, py + ey);
    if (right < left || bottom < top) return false;
    paint.stroke.patches.push_back(SavePatch(canvas, left, top, right - left + 1, bottom - top + 1));
    const Pixel32 colour = ColorToPixel(paint.background);
    for (int row = top; row <= bottom; ++row) std::fill(canvas.Row(row) + left, canvas.Row(row) + right + 1, colour);
    RecordMark(paint, cell, 0);
    return true;
  }

  // In insert mode a cell already painted is skipped; the guard stops a second paint while one is
  // still drawing.
  if ((p.window.insertMode && paint.marks[static_cast<size_t>(cell)] != 0) || paint.guard) return false;
  paint.guard = true;
  ReadShadeGauges(p);
  const RunSettings settings = PaintSettings(p);
  Bitmap32 tile = CellTile(p, settings, cell);
  bool painted = false;
  if (!tile.Empty()) {
    // The saved patch covers the cell plus one margin on every side, the area the tile can draw
    // over.
    paint.stroke.patches.push_back(
        SavePatch(canvas, x0 - g.margin, y0 - g.margin, g.cellW + 2 * g.margin, g.cellH + 2 * g.margin));
    PaintTile(p, settings, std::move(tile), x0, y0, cell, place->column, place->row);
    RecordMark(paint, cell, 1);
    painted = true;
  }
  // The guard is cleared whether or not a tile was found.
  paint.guard = false;
  return painted;
}

void RegisterPaintHandlers(Program& program) {
  ControlRegistry& r = program.registry;
  for (const char* name : {"MaskBoxPnt", "OverBoxPnt", "ResizeBoxPnt", "RotateBoxPnt", "ShadBoxPnt"}) {
    r.Bind(name, Event::Click, &MaskPaintBoxClick);
  }
  for (const char* name : {"PaintBtn1", "PaintBtn2"}) r.Bind(name, Event::Click, &SelectBrush);
  r.Bind("EraserBar", Event::Change, &EraserBarChange);
  r.Bind("Button2", Event::Click, &LoadPainterPicture);
  // Sets the eraser label to the bar's starting position and the insert panel's colour to the
  // mode's current state.
  EraserBarChange(program, nullptr);
  program.controls.window.InsPanel.fontColor = Active(program) ? kBlack : kSilver;
}

}  // namespace tessarik
