#include "patterns/AdaptiveEngine.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "core/Arith.h"
#include "core/Format.h"
#include "engine/Engine.h"
#include "engine/EngineRun.h"
#include "engine/Matching.h"
#include "engine/Render.h"
#include "engine/Sampling.h"
#include "patterns/AdaptivePattern.h"

namespace tessarik {

namespace {

enum : int { kTxtMatching = 237, kTxtRendering = 239, kTxtAllocating = 292 };

// One level of the run: its grid, its cells and its tile plan.
struct Level {
  int q = 0;
  RunSettings settings;
  CellLayout layout;
  TilePlan plan;
  std::vector<int> drawOrder;  // render positions of the pattern's cells inside the mosaic area
};

// Level q's cells at their places: column and row of the level's grid, squares of the level's side.
void LayOutLevel(const GridQuantities& g, int side, CellLayout& layout) {
  layout.LayOutGrid(g.cols, g.rows, g.cellW, g.cellH);
  for (int j = 1; j <= layout.Count(); ++j) {
    LayoutCell& cell = layout.cells[j];
    cell.x = cell.column * side;
    cell.y = cell.row * side;
    cell.used = 1;
  }
}

// The result of the run's mosaic area with room for the pattern's overhang: the source's last
// column and row repeated under the overhanging cells, so that they are measured in the colours
// of the picture's edge.
void ExtendEdges(Bitmap32& result, int offset, int mosW, int mosH, int areaW, int areaH) {
  if (mosW <= 0 || mosH <= 0) return;
  for (int y = offset; y < offset + mosH; ++y) {
    Pixel32* row = result.Row(y);
    std::fill(row + offset + mosW, row + offset + areaW, row[offset + mosW - 1]);
  }
  const Pixel32* last = result.Row(offset + mosH - 1);
  for (int y = offset + mosH; y < offset + areaH; ++y) {
    std::copy(last + offset, last + offset + areaW, result.Row(y) + offset);
  }
}

// After matching: every pixel outside the mosaic area (the extended edges the overhanging cells
// were measured in) becomes the background again, so that no part of the margins shows the source.
void ClearOutsideArea(Bitmap32& result, int offset, int mosW, int mosH, Pixel32 background) {
  for (int y = 0; y < result.Height(); ++y) {
    Pixel32* row = result.Row(y);
    if (y < offset || y >= offset + mosH) {
      std::fill(row, row + result.Width(), background);
      continue;
    }
    std::fill(row, row + std::min(offset, result.Width()), background);
    if (offset + mosW < result.Width()) std::fill(row + offset + mosW, row + result.Width(), background);
  }
}

// Whether the cell's box reaches into the mosaic area.
bool InsideArea(const LayoutCell& cell, int side, int mosW, int mosH) {
  return cell.x < mosW && cell.y < mosH && cell.x + side > 0 && cell.y + side > 0;
}

// Rebuilding: the cells of level q take the lists and recorded ranks of the drawn cells of that
// level in the previous mosaic; the level's other cells have no tile (they are not drawn).
void TakePreviousChoices(const CellLayout& previous, const CandidateTable& table, int q, int side, int levelRows,
                         TilePlan& plan) {
  CandidateTable& now = plan.candidates;
  const int cells = now.Cells() - 1;
  for (int j = 1; j <= cells; ++j) {
    for (int k = 0; k < now.Ranks(); ++k) now.Set(k, j, 0, 0);
    plan.chosenTile[static_cast<size_t>(j)] = 0;
    plan.cellOrder[static_cast<size_t>(j)] = j;
  }
  const int ranks = std::min(now.Ranks(), table.Ranks());
  for (int n = 1; n <= previous.Count() && n < table.Cells(); ++n) {
    const LayoutCell& cell = previous.cells[static_cast<size_t>(n)];
    if (cell.level != q) continue;
    const int j = (cell.x / side) * levelRows + cell.y / side + 1;
    if (j < 1 || j > cells) continue;
    for (int k = 0; k < ranks; ++k) now.Set(k, j, table.Tile(k, n), table.Distance(k, n));
    const int rank = now.RecordedRank(j);
    plan.chosenTile[static_cast<size_t>(j)] = rank >= 1 && rank < ranks ? now.Tile(rank, j) : 0;
  }
}

}  // namespace

int AdaptiveMosaicWidth(const AdaptivePattern& pattern, int finestSide) {
  return pattern.Cols(1) * finestSide;
}

GridQuantities AdaptiveLevelGrid(const GridQuantities& run, const AdaptivePattern& pattern, int finestSide, int q) {
  GridQuantities g = run;
  const int side = finestSide << (q - 1);
  g.cellW = g.cellH = Round(side * static_cast<double>(run.sizeFactor));
  g.cols = pattern.Cols(q);
  g.rows = pattern.Rows(q);
  g.jitter = 0;
  g.density = 1.0f;
  // Every cell of the level lies inside, the overhanging ones and their enlarged tiles included.
  const int extra = std::max(0, g.cellW - side);
  g.mosW = std::max(run.mosW, pattern.Cols(1) * finestSide) + extra;
  g.mosH = std::max(run.mosH, pattern.Rows(1) * finestSide) + extra;
  g.resultW = g.mosW + 4 * g.margin;
  g.resultH = g.mosH + 4 * g.margin;
  return g;
}

void RunAdaptiveEngine(EngineRun& run, const AdaptivePattern& pattern, int finestSide,
                       const PrepareLevel& prepareLevel, const CellLayout* previousCells) {
  JobState& job = run.job;
  const GridQuantities& g = run.settings.grid;
  const RenderSettings& r = run.settings.render;
  const int levels = pattern.levels;
  const int offset = 2 * g.margin;

  run.feedback.SetStepText(run.feedback.Text(kTxtAllocating) + "...");
  job.allocationFailure = false;
  job.tileLoads = 0;
  job.tileSource.Clear();  // the files may have changed since the last run

  std::vector<Level> byLevel(static_cast<size_t>(levels) + 1);
  try {
    for (int q = levels; q >= 1; --q) {
      Level& level = byLevel[static_cast<size_t>(q)];
      level.q = q;
      level.settings = run.settings;
      level.settings.grid = AdaptiveLevelGrid(g, pattern, finestSide, q);
      // Square cells take square tiles: a tile cropped to the grid's cell aspect would be squeezed.
      level.settings.render.cellAspect = 1.0f;
      LayOutLevel(level.settings.grid, finestSide << (q - 1), level.layout);
    }
    // The composition picture holds the coarsest level's area, whose enlarged tiles reach
    // farthest; the source fills the mosaic area.
    const GridQuantities& largest = byLevel[static_cast<size_t>(levels)].settings.grid;
    GridQuantities composed = largest;
    composed.mosW = g.mosW;
    composed.mosH = g.mosH;
    InitialiseResult(composed, job.workingSource, job.sourceAlpha, r.backgroundColor, r.filter,
                     run.feedback.AvailableMemory(), job.result);
    ExtendEdges(job.result, offset, g.mosW, g.mosH, largest.mosW, largest.mosH);
  } catch (const std::bad_alloc&) {
    job.result.SetSize(0, 0);
    job.result.SetSize(600, 600);
    run.plan.Shrink();
    job.allocationFailure = true;
    return;
  }
  if (run.library.TileCount == 0) {
    job.noTiles = true;
    ClearOutsideArea(job.result, offset, g.mosW, g.mosH, ColorToPixel(r.backgroundColor));
    job.result.KeepTopLeft(g.mosW + 4 * g.margin, g.mosH + 4 * g.margin);
    return;
  }

  // Matching, coarsest level first, in the untouched source. Rebuilding takes every drawn cell's
  // recorded choice from the last adaptive mosaic instead (its cells name their levels).
  const int variety = run.settings.match.distBar;
  const int method = run.settings.match.method;
  const bool reuse = job.reuseCandidates && previousCells != nullptr && previousCells->Count() > 0;
  const CandidateTable previousTable = reuse ? run.plan.candidates : CandidateTable();
  for (int q = levels; q >= 1 && run.running; --q) {
    Level& level = byLevel[static_cast<size_t>(q)];
    EngineRun levelRun{level.settings, job, level.plan, level.layout, run.library, run.source, run.random, run.feedback,
                       run.running, run.nextMask};
    ComputeCellColours(level.settings.grid, job.workingSource, job.lowRes, level.layout);
    SizeMatchingArrays(levelRun, variety);
    run.feedback.SetProgressMaximum(level.settings.grid.cols);
    run.feedback.SetStepText(run.feedback.Text(kTxtMatching) + Format(" (level %d) ...", q));
    if (reuse) {
      TakePreviousChoices(*previousCells, previousTable, q, finestSide << (q - 1), level.settings.grid.rows, level.plan);
    } else {
      MatchCells(levelRun);
      // The other methods' passes look for repeats among a grid's neighbours, which a level's grid
      // only partly shows.
      if (method == kMethodOptimizedVariety || method == kMethodForceAllTiles) RunPostPass(levelRun);
    }
    FinalSort(levelRun);
  }
  ClearOutsideArea(job.result, offset, g.mosW, g.mosH, ColorToPixel(r.backgroundColor));
  if (!run.running) {
    job.result.KeepTopLeft(g.mosW + 4 * g.margin, g.mosH + 4 * g.margin);
    return;
  }

  if (r.background) PaintBackground(job.result, r.backgroundColor);

  // Drawing, coarsest level first, so finer cells lie over the margins of coarser ones.
  for (int q = levels; q >= 1 && run.running; --q) {
    Level& level = byLevel[static_cast<size_t>(q)];
    const GridQuantities& lg = level.settings.grid;
    const int side = finestSide << (q - 1);
    EngineRun levelRun{level.settings, job, level.plan, level.layout, run.library, run.source, run.random, run.feedback,
                       run.running, run.nextMask};
    level.plan.drawnMarks.assign(static_cast<size_t>(lg.cols) * lg.rows + 1, 0);
    if (prepareLevel) prepareLevel(lg);
    PrepareEffects(levelRun);
    const int cells = lg.cols * lg.rows;
    const bool randomOrder = r.randomSequence && static_cast<int>(job.placementSequence.size()) == cells + 1;
    for (int position = 1; position <= cells; ++position) {
      const int i = randomOrder ? job.placementSequence[position] : position;
      const LayoutCell& cell = level.layout.cells[level.plan.cellOrder[i]];
      if (pattern.IsCell(cell.column + 1, cell.row + 1, q) && InsideArea(cell, side, g.mosW, g.mosH)) {
        level.drawOrder.push_back(i);
      }
    }
    RenderOptions options;
    options.stepText = run.feedback.Text(kTxtRendering) + Format(" (level %d) ...", q);
    options.keepEveryTile = false;  // a level's cells are in tile order
    RenderCells(levelRun, level.drawOrder, RenderTarget{job.result, 0, 0}, options);
  }

  // The run's plan and layout now name the drawn cells, coarsest level first.
  int drawn = 0;
  for (int q = levels; q >= 1; --q) {
    const Level& level = byLevel[static_cast<size_t>(q)];
    for (int i : level.drawOrder) drawn += level.plan.drawnMarks[static_cast<size_t>(i)] ? 1 : 0;
  }
  std::vector<LayoutCell> cells(static_cast<size_t>(drawn) + 1);
  std::vector<CellColor> colors(static_cast<size_t>(drawn) + 1);
  TilePlan plan;
  plan.chosenTile.assign(static_cast<size_t>(drawn) + 1, 0);
  plan.cellOrder.assign(static_cast<size_t>(drawn) + 1, 0);
  plan.drawnMarks.assign(static_cast<size_t>(drawn) + 1, 1);
  const int ranks = byLevel[1].plan.candidates.Ranks();
  plan.candidates.Resize(ranks, drawn + 1);
  int n = 0;
  for (int q = levels; q >= 1; --q) {
    const Level& level = byLevel[static_cast<size_t>(q)];
    const TilePlan& from = level.plan;
    for (int i : level.drawOrder) {
      if (!from.drawnMarks[static_cast<size_t>(i)]) continue;
      ++n;
      const int j = from.cellOrder[static_cast<size_t>(i)];
      cells[static_cast<size_t>(n)] = level.layout.cells[static_cast<size_t>(j)];
      cells[static_cast<size_t>(n)].level = q;
      colors[static_cast<size_t>(n)] = level.layout.colors[static_cast<size_t>(j)];
      plan.chosenTile[static_cast<size_t>(n)] = from.chosenTile[static_cast<size_t>(i)];
      plan.cellOrder[static_cast<size_t>(n)] = n;
      for (int k = 0; k < ranks; ++k) {
        plan.candidates.Set(k, n, from.candidates.Tile(k, j), from.candidates.Distance(k, j));
      }
    }
  }
  run.plan = std::move(plan);
  run.layout.SetCells(pattern.Cols(1), pattern.Rows(1), std::move(cells), std::move(colors));
  job.result.KeepTopLeft(g.mosW + 4 * g.margin, g.mosH + 4 * g.margin);
}

}  // namespace tessarik
