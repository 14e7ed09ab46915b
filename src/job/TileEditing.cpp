/*
 * Lets the user change single cells of a finished mosaic: a click in the result view is located to
 * a cell, the cell's best candidate tiles are shown as a grid of thumbnails, and a picked
 * candidate replaces the cell, or every cell of its level showing the same tile. Only the changed
 * cells are drawn again into the result view. RecordBuiltMosaic must run after a build: it stores
 * the build's settings and matched ranks, which Complete and the cell geometry need. SelectCell
 * fills the substitute grid, PickSubstitute the chosen rank, and ApplySubstitute uses both. Each
 * substitution is kept as an edit with before and after ranks, tiles and pixel patches, which undo
 * and redo apply.
 */
#include "job/TileEditing.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/Arith.h"
#include "core/Format.h"
#include "patterns/AdaptiveEngine.h"
#include "engine/EngineRun.h"
#include "engine/Render.h"
#include "engine/TileSource.h"
#include "imaging/Functions32.h"
#include "imaging/PictureIO.h"
#include "job/AdaptivePatterns.h"
#include "job/BuildPipeline.h"
#include "job/RunFrame.h"
#include "job/MaskHandlers.h"
#include "job/Program.h"
#include "job/ProgramRun.h"

namespace tessarik {

namespace {

// Indices of texts fetched with program.Txt.
enum : int { kTxtBestSubstitutes = 65, kTxtWorking = 187, kTxtZoomFirst = 218 };

// PickSubstituteAt divides this box by the grid: a 4 × 3 grid gives boxes Round(128 / 4) = 32 by
// Round(96 / 3) = 32 pixels.
constexpr int kEditImageW = 128, kEditImageH = 96;  // the substitute grid's box

// A mosaic the run drew (a paintbrush run only matched: its cells are painted by hand).
bool Complete(const Program& p) {
  return p.job.mosaicComplete && p.editing.builtWith.has_value() && !p.editing.builtWith->render.paintbrush;
}

// Dereferences builtWith: callers check builtWith first, directly or through Complete.
const GridQuantities& BuiltGrid(const Program& p) { return p.editing.builtWith->grid; }

// Ranks() counts slot 0, which holds the recorded rank; with Ranks() = 11 the variety is 5, and
// ranks 1 to 10 (2 × variety) are offered as substitutes.
int Variety(const Program& p) { return (p.plan.candidates.Ranks() - 1) / 2; }

int CellCount(const Program& p) {
  // The layout, the candidate lists and chosenTile are all indexed from 1 with slot 0 unused; the
  // smallest count keeps a cell index valid in all three.
  return std::min({p.layout.Count(), p.plan.candidates.Cells() - 1, static_cast<int>(p.plan.chosenTile.size()) - 1});
}

// The tile cell `cell` shows: the candidate at its recorded rank.
int ShownTile(const Program& p, int cell) {
  // A rank outside 1 to Ranks() − 1 gives tile 0, which callers treat as no tile.
  const int rank = p.plan.candidates.RecordedRank(cell);
  return rank >= 1 && rank < p.plan.candidates.Ranks() ? p.plan.candidates.Tile(rank, cell) : 0;
}

// A thumbnail of a tile, cropped square and t × t: from the tile sheet when the mosaic's tiles were
// cut from the source, else the library file. Empty when it cannot be read.
Bitmap32 Thumbnail(const Program& p, int tile, int t) {
  const RenderSettings& r = p.editing.builtWith->render;
  const TileShape shape{t, t, 1.0f, r.filter};
  // The sheet is cut from the working source only while job.libraryReload is set; the cell is
  // converted to 24-bit before preparation.
  if (r.tilesFromSource && p.job.libraryReload) {
    return PrepareTilePicture(ToBitmap24(SheetCell(p.job.workingSource, r.tileSheetSize, tile)), shape);
  }
  // Tile 0 means no tile, so library indices start at 1.
  if (tile < 1 || tile >= static_cast<int>(p.library.TilePaths.size())) return {};
  PreparedTile prepared = PrepareTileFile(p.library.TilePaths[tile], shape, p.job.tileSource.Disk());
  return prepared.ok ? std::move(prepared.picture) : Bitmap32();
}

// The settings a cell of the mosaic is drawn with: the build's, with an adaptive level's grid.
RunSettings CellSettings(const Program& p, int level) {
  RunSettings s = *p.editing.builtWith;
  // An adaptive level replaces the grid with that level's grid and makes the cells square.
  if (p.editing.adaptive && level >= 1) {
    s.grid = AdaptiveLevelGrid(s.grid, p.adaptive, p.editing.finestSide, level);
    s.render.cellAspect = 1.0f;
  }
  return s;
}

// The rank a cell records for showing `tile`: where the tile stands in the cell's own list, so that
// rebuilding from the recorded ranks draws it again; `fallback` when the list does not hold it.
int RankOfTile(const Program& p, int cell, int tile, int fallback) {
  // The first rank holding the tile wins.
  for (int k = 1; k < p.plan.candidates.Ranks(); ++k) {
    if (p.plan.candidates.Tile(k, cell) == tile) return k;
  }
  return fallback;
}

// Render positions of cells: after the final sort position i draws cell cellOrder[i].
std::vector<int> PositionsOfCells(const Program& p) {
  // Inverts cellOrder; cells that no position draws keep 0, which callers skip. cellOrder {_, 3,
  // 1, 2} gives position[3] = 1, position[1] = 2 and position[2] = 3.
  std::vector<int> position(p.plan.cellOrder.size(), 0);
  for (size_t i = 1; i < p.plan.cellOrder.size(); ++i) {
    const int cell = p.plan.cellOrder[i];
    if (cell >= 1 && cell < static_cast<int>(position.size())) position[static_cast<size_t>(cell)] = static_cast<int>(i);
  }
  return position;
}

// Puts one side of an edit into the tile plan and the result view.
void ApplyEditSide(Program& p, const MosaicEdit& edit, bool after) {
  const std::vector<int> position = PositionsOfCells(p);
  for (const CellChange& change : edit.cells) {
    const int rank = after ? change.rankAfter : change.rankBefore;
    // Slot 0 holds the cell's recorded rank.
    p.plan.candidates.SetTile(0, change.cell, rank);
    const int i = position[static_cast<size_t>(change.cell)];
    if (i >= 1) p.plan.chosenTile[static_cast<size_t>(i)] = after ? change.tileAfter : change.tileBefore;
  }
  // Patches may overlap: undo puts them back last first.
  Bitmap32& picture = edit.painter ? p.window.paintView : p.status.resultView;
  if (after) {
    for (const PixelPatch& patch : edit.patches) ApplyPatch(patch, patch.after, picture);
  } else {
    for (auto patch = edit.patches.rbegin(); patch != edit.patches.rend(); ++patch) ApplyPatch(*patch, patch->before, picture);
  }
  for (const MarkChange& mark : edit.marks) {
    if (mark.cell >= 1 && mark.cell < static_cast<int>(p.paint.marks.size())) {
      p.paint.marks[static_cast<size_t>(mark.cell)] = after ? mark.after : mark.before;
    }
  }
  p.window.result.editPosVisible = false;
  // Clearing previous makes the next SelectCell build its substitute grid again instead of
  // returning early.
  p.editing.previous = 0;
  p.editing.unsaved = true;
  UpdateEditMenu(p);
  if (edit.painter) {
    p.host.RepaintPainter();
  } else {
    p.host.RepaintResult();
  }
}

}  // namespace

// Variety 6 gives min(5, 4) × min(4, 3) = 4 × 3 boxes, all 12 ranks; variety 12 is capped at 5 ×
// 4, so only ranks 1 to 20 of 24 can be picked.
SubstituteGridSize SubstituteGrid(int variety) {
  return SubstituteGridSize{std::min(5, Round(2.0 * variety / 3)), std::min(4, Round(2.0 * variety / 4))};
}

void RecordBuiltMosaic(Program& program, const RunSettings& settings) {
  EditingState& e = program.editing;
  // Edits of a previous mosaic cannot apply to this one.
  e.history.Clear();
  const int cells = program.plan.candidates.Cells() - 1;
  // The matched ranks are kept on a rebuild from reused candidates with an unchanged cell count,
  // so cells changed by hand before the rebuild still count as changed.
  if (!program.job.reuseCandidates || static_cast<int>(e.matchedRanks.size()) != cells + 1) {
    e.matchedRanks.assign(static_cast<size_t>(std::max(0, cells)) + 1, 0);
    for (int n = 1; n <= cells; ++n) e.matchedRanks[static_cast<size_t>(n)] = program.plan.candidates.RecordedRank(n);
  }
  e.builtWith = settings;
  e.adaptive = program.controls.pattern.SmartRB.checked && !program.adaptive.Empty();
  // The finest cell side that adaptive cell positions and sizes are measured in.
  e.finestSide = program.controls.quality.CellsizeBar.position;
  e.selected = e.previous = 0;
  e.pickedRank = 0;
  e.unsaved = false;
  e.oldImage = e.editImage = e.newImage = Bitmap32();
  program.window.result.editPosVisible = false;
  UpdateEditMenu(program);
}

// False for any cell outside the recorded ranks or the candidate lists.
bool ChangedByHand(const Program& program, int cell) {
  const std::vector<int>& matched = program.editing.matchedRanks;
  if (cell < 1 || cell >= static_cast<int>(matched.size()) || cell >= program.plan.candidates.Cells()) return false;
  return program.plan.candidates.RecordedRank(cell) != matched[static_cast<size_t>(cell)];
}

void ForgetBuiltMosaic(Program& program) {
  EditingState& e = program.editing;
  e.history.Clear();
  // Without builtWith, Complete is false and the substitution menu items are disabled; the matched
  // ranks stay.
  e.builtWith.reset();
  e.selected = e.previous = 0;
  e.unsaved = false;
  program.window.result.editPosVisible = false;
  UpdateEditMenu(program);
}

std::optional<CellPlace> LocateCell(const Program& p, int x, int y) {
  if (!p.editing.builtWith) return std::nullopt;
  const GridQuantities& g = BuiltGrid(p);
  // (x, y) are mosaic pixels; the cell area starts after two margins and the jitter.
  const int offset = 2 * g.margin + g.jitter;
  const int px = x - offset, py = y - offset;
  if (p.editing.adaptive) {
    // The drawn cell whose box holds the point; the strip left of or above the area counts as the
    // first column or row.
    const int cx = std::max(0, px), cy = std::max(0, py);
    for (int n = 1; n <= CellCount(p); ++n) {
      const LayoutCell& cell = p.layout.cells[static_cast<size_t>(n)];
      // A level-L cell spans finestSide × 2^(L − 1) pixels: level 3 with finestSide 10 is 40
      // pixels wide. The search is linear over all cells.
      const int side = p.editing.finestSide << (cell.level - 1);
      if (cx >= cell.x && cx < cell.x + side && cy >= cell.y && cy < cell.y + side) {
        return CellPlace{n, cell.x / p.editing.finestSide + 1, cell.y / p.editing.finestSide + 1, cell.level};
      }
    }
    return std::nullopt;
  }
  const PatternSettings& pattern = p.editing.builtWith->pattern;
  // The cell step shrinks with the density: cellW 40, sizeFactor 1 and density 0 give 40; density
  // 100 gives 20.
  const int stepX = Round(g.cellW / g.sizeFactor * 100.0 / (pattern.density + 100));
  const int stepY = Round(g.cellH / g.sizeFactor * 100.0 / (pattern.density + 100));
  if (stepX <= 0 || stepY <= 0) return std::nullopt;
  // Division cuts toward zero: a point just left of or above the area is in column or row 1.
  const int column = px / stepX + 1, row = py / stepY + 1;
  const int cell = CellAt(p, column, row);
  if (cell == 0) return std::nullopt;
  return CellPlace{cell, column, row, 1};
}

int CellAt(const Program& p, int column, int row) {
  if (!p.editing.builtWith) return 0;
  // Asks LocateCell for the centre of the finest cell at (column, row), so a large cell answers
  // for every finest position it covers.
  if (p.editing.adaptive) {
    const int side = p.editing.finestSide;
    const std::optional<CellPlace> place =
        LocateCell(p, (column - 1) * side + side / 2 + 2 * BuiltGrid(p).margin,
                   (row - 1) * side + side / 2 + 2 * BuiltGrid(p).margin);
    return column >= 1 && row >= 1 && place ? place->cell : 0;
  }
  const GridQuantities& g = BuiltGrid(p);
  if (column < 1 || column > g.cols || row < 1 || row > g.rows) return 0;
  // Cells are numbered down each column: with 10 rows, column 3, row 4 is cell 24.
  const int cell = (column - 1) * g.rows + row;
  return cell <= CellCount(p) ? cell : 0;
}

bool SelectCell(Program& p, int cell) {
  EditingState& e = p.editing;
  if (!Complete(p) || cell < 1 || cell > CellCount(p)) return false;
  const int variety = Variety(p);
  const int rank = p.plan.candidates.RecordedRank(cell);
  // Only ranks the substitute grid can show may be selected.
  if (rank < 1 || rank > 2 * variety) return false;
  const int tile = p.plan.candidates.Tile(rank, cell);
  if (tile == 0) return false;

  const LayoutCell& at = p.layout.cells[static_cast<size_t>(cell)];
  const GridQuantities& g = BuiltGrid(p);
  const int offset = 2 * g.margin + g.jitter;
  e.selected = cell;
  e.level = e.adaptive ? at.level : 1;
  e.column = e.adaptive ? at.x / e.finestSide + 1 : at.column + 1;
  e.row = e.adaptive ? at.y / e.finestSide + 1 : at.row + 1;
  p.window.result.editPosX = at.x + offset;
  p.window.result.editPosY = at.y + offset;
  p.window.result.editPosVisible = true;
  std::string position = Format(" Cell RC = (%d,%d)", e.row, e.column);
  if (e.adaptive && e.level > 0) position += Format(" - L%d", e.level);
  p.controls.info.PosPanel.caption = position;
  // Reselecting the same cell only updates the position; the thumbnails stay.
  if (e.previous == cell) return true;

  // Thumbnails are square, as wide as the larger cell side.
  e.thumbSize = std::max(g.cellW, g.cellH);
  const int t = e.thumbSize;
  e.oldImage = Thumbnail(p, tile, t);
  e.newImage = e.oldImage;
  e.pickedRank = 0;
  e.grid = SubstituteGrid(variety);
  // White background: boxes of missing or unreadable candidates stay white.
  e.editImage.SetSize(std::max(1, e.grid.cols * t), std::max(1, e.grid.rows * t), Pixel32{255, 255, 255, 255});
  int k = 1;
  for (int row = 0; row < e.grid.rows; ++row) {
    // Candidates fill the grid row by row in rank order, up to 2 × variety.
    for (int column = 0; column < e.grid.cols && k <= 2 * variety; ++column, ++k) {
      const int candidate = p.plan.candidates.Tile(k, cell);
      if (candidate == 0) continue;
      const Bitmap32 thumb = Thumbnail(p, candidate, t);
      if (!thumb.Empty()) CopyRect(e.editImage, column * t, row * t, thumb);
    }
  }
  e.previous = cell;
  p.host.RepaintResult();
  return true;
}

void SelectCellAt(Program& p, int viewX, int viewY) {
  const MainControls& c = p.controls;
  // Editing works only on Radio1 mosaics without SingleBox, and on an unzoomed view, since the
  // click is located in mosaic pixels.
  if (!c.pattern.Radio1.checked || c.special.SingleBox.checked || !Complete(p)) return;
  if (p.window.result.scale != 1.0) {
    p.host.ShowMessage(p.Txt(kTxtZoomFirst), MessageIcon::Information, MessageButtons::Ok);
    return;
  }
  // Resized or rotated masks give every cell a variant of its own that cannot be drawn again.
  if (p.editing.builtWith->render.VariantsOn()) return;
  const std::optional<CellPlace> place =
      LocateCell(p, viewX - p.window.result.offsetX, viewY - p.window.result.offsetY);
  if (!place) return;
  SelectCell(p, place->cell);
}

bool PickSubstitute(Program& p, int rank) {
  EditingState& e = p.editing;
  // The rank must be one the grid shows: within 2 × variety and within its boxes.
  if (e.selected == 0 || rank < 1 || rank > 2 * Variety(p) || rank > e.grid.cols * e.grid.rows) return false;
  const int tile = p.plan.candidates.Tile(rank, e.selected);
  if (tile == 0) return false;
  e.pickedRank = rank;
  p.controls.editing.Label33.caption = Format("%s: %d", p.Txt(kTxtBestSubstitutes).c_str(), rank);
  e.newImage = Thumbnail(p, tile, e.thumbSize);
  return true;
}

void PickSubstituteAt(Program& p, int x, int y) {
  const EditingState& e = p.editing;
  if (!p.controls.pattern.Radio1.checked || e.grid.cols == 0 || e.grid.rows == 0) return;
  const int cw = Round(static_cast<double>(kEditImageW) / e.grid.cols);
  const int ch = Round(static_cast<double>(kEditImageH) / e.grid.rows);
  // A click under the last row gives a rank beyond the boxes, which PickSubstitute rejects.
  if (x < 0 || y < 0 || cw <= 0 || ch <= 0 || x / cw >= e.grid.cols) return;
  // Grid 4 × 3 with 32-pixel boxes: (70, 40) is column 2, row 1, so rank 1 × 4 + 2 + 1 = 7.
  PickSubstitute(p, (y / ch) * e.grid.cols + (x / cw) + 1);
}

bool ApplySubstitute(Program& p, bool all) {
  EditingState& e = p.editing;
  if (!Complete(p) || e.selected == 0 || e.pickedRank == 0) return false;
  const int newTile = p.plan.candidates.Tile(e.pickedRank, e.selected);
  const int oldTile = ShownTile(p, e.selected);
  if (newTile == 0) return false;

  SetStatus(p, p.Txt(kTxtWorking), true);
  const RunSettings settings = CellSettings(p, e.level);
  const GridQuantities& g = settings.grid;
  // An adaptive level draws masks and overlays at its own cell size; MaskChange restores them
  // after the drawing.
  const bool reloadMask = e.adaptive && (settings.render.mask || settings.render.overlay);
  if (reloadMask) ReloadMaskAtCellSize(p, g.cellW, g.cellH);

  // The cells that change: the selected one, or every cell of its level showing the same tile.
  MosaicEdit edit;
  std::vector<int> positions;
  const std::vector<int> position = PositionsOfCells(p);
  const int offset = 2 * g.margin + g.jitter;
  for (int cell = 1; cell <= CellCount(p); ++cell) {
    if (!all && cell != e.selected) continue;
    if (ShownTile(p, cell) != oldTile) continue;
    const LayoutCell& at = p.layout.cells[static_cast<size_t>(cell)];
    if (e.adaptive && at.level != e.level) continue;
    const int i = position[static_cast<size_t>(cell)];
    if (i < 1) continue;
    const int rankBefore = p.plan.candidates.RecordedRank(cell);
    // The rank recorded after is the new tile's place in this cell's own list, falling back on the
    // picked rank.
    edit.cells.push_back(CellChange{cell, rankBefore, RankOfTile(p, cell, newTile, e.pickedRank),
                                    p.plan.chosenTile[static_cast<size_t>(i)], newTile});
    // The patch covers the cell plus one margin on each side and is saved before the cell is drawn
    // again, so undo can restore the old pixels.
    edit.patches.push_back(SavePatch(p.status.resultView, at.x + offset - g.margin, at.y + offset - g.margin,
                                     g.cellW + 2 * g.margin, g.cellH + 2 * g.margin));
    // chosenTile is set before RenderCells so that the new tile is drawn.
    p.plan.chosenTile[static_cast<size_t>(i)] = newTile;
    positions.push_back(i);
  }
  // Cells sharing the tile follow each other: the tile picture is prepared once.
  const bool wasRunning = p.status.running;
  // Set while drawing so that the engine, which polls the running flag, does not stop; the
  // previous value is restored afterwards.
  p.status.running = true;
  ProgramRun run(p, settings);
  PrepareEffects(run.engine);
  RenderOptions options;
  options.prefetch = false;
  RenderCells(run.engine, positions, RenderTarget{p.status.resultView, 0, 0}, options);
  p.status.running = wasRunning;
  if (reloadMask) MaskChange(p);

  // Ranks are recorded and patches given their after pixels only once the cells are drawn.
  for (size_t n = 0; n < edit.cells.size(); ++n) {
    p.plan.candidates.SetTile(0, edit.cells[n].cell, edit.cells[n].rankAfter);
    CompletePatch(edit.patches[n], p.status.resultView);
  }
  const bool changed = !edit.cells.empty();
  // Only a substitution that changed cells goes into the history.
  if (changed) e.history.Record(std::move(edit));
  p.window.result.editPosVisible = false;
  e.previous = 0;
  e.unsaved = e.unsaved || changed;
  p.job.candidatesValid = true;
  SetStatus(p, p.Txt(kTxtReady), false);
  UpdateEditMenu(p);
  p.host.RepaintResult();
  return changed;
}

void SubstituteCell(Program& program, Control* sender) {
  // Acts only while a cell is selected; Changeall1 changes every cell showing the same tile.
  if (!program.window.result.editPosVisible) return;
  ApplySubstitute(program, sender == &program.controls.menus.Changeall1);
  program.activeWorkPage = "TabResult";
}

void RebuildFullMosaic(Program& program, Control* /*sender*/) {
  if (!Complete(program)) return;
  // With reuseCandidates set during CreateMosaic, RecordBuiltMosaic keeps the matched ranks when
  // the cell count is unchanged; the flag is cleared again after the build.
  program.job.reuseCandidates = true;
  // The history's cells and pixels belong to the mosaic being replaced.
  CreateMosaic(program, nullptr);
  program.job.reuseCandidates = false;
}

void UndoEdit(Program& program, Control* /*sender*/) {
  // Undo gives the edit to revert, and its before side is applied.
  if (const MosaicEdit* edit = program.editing.history.Undo()) ApplyEditSide(program, *edit, false);
}

void RedoEdit(Program& program, Control* /*sender*/) {
  if (const MosaicEdit* edit = program.editing.history.Redo()) ApplyEditSide(program, *edit, true);
}

void UpdateEditMenu(Program& program) {
  MainMenuControls& m = program.controls.menus;
  const bool complete = Complete(program);
  // Painted strokes are undone too, on a mosaic that was only matched.
  const bool edited = program.job.mosaicComplete && program.editing.builtWith.has_value();
  m.Undo1.enabled = edited && program.editing.history.CanUndo();
  m.Redo1.enabled = edited && program.editing.history.CanRedo();
  m.Changeall1.enabled = complete;
  m.Changeselected1.enabled = complete;
  m.Rebuildfullmosaic1.enabled = complete;
}

}  // namespace tessarik
