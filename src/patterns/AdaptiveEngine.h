// The adaptive engine: a mosaic whose cells are those of an adaptive pattern
// (patterns/AdaptivePattern.h), matched and drawn level by level.
//
// Every level is a square grid of its own (level q: cells of 2^(q - 1) finest cells) matched as a
// whole with the grid engine's building blocks, each with its own candidate table, so a level's
// post-pass sees that level's neighbours. All levels are matched before any is drawn, so every
// cell is measured in the untouched source; levels are then drawn coarsest first, only the cells
// the pattern has. Afterwards the run's tile plan and the cell layout describe the drawn
// cells alone: cell n of the layout has its own rectangle and level, and its own candidate list
// in the table.
//
// The pattern's last row and column may overhang the mosaic area; the result is composed large
// enough to hold them (the source's edge pixels extended under them for measuring) and cut back
// to the mosaic area at the end.
#pragma once

#include <functional>

#include "engine/RunSettings.h"
#include "engine/CellLayout.h"

namespace tessarik {

struct AdaptivePattern;
struct EngineRun;

// The width of a mosaic of `pattern` with finest cells of `finestSide` pixels (the height follows
// the source's aspect).
int AdaptiveMosaicWidth(const AdaptivePattern& pattern, int finestSide);

// The settings of level q's grid: square cells of finestSide × 2^(q - 1) pixels (times the size
// factor for the tile), the pattern's column and row counts of that level, and a mosaic area that
// holds every cell whole.
GridQuantities AdaptiveLevelGrid(const GridQuantities& run, const AdaptivePattern& pattern, int finestSide, int q);

// Called before a level is drawn, with the level's grid: reloads what depends on the cell size
// (the mask pictures, the single cell).
using PrepareLevel = std::function<void(const GridQuantities&)>;

// The whole adaptive run into run.job.result (see above). `finestSide` is the level-1 cell size in
// output pixels. Sets the allocation failure flag (and a 600 × 600 result) when the result cannot
// be allocated, and the no-tiles flag when the library is empty; a stop leaves the levels drawn so
// far. With the reuse flag set and `previousCells` (the drawn cells of the last adaptive mosaic,
// whose lists and ranks the candidate table still holds), nothing is matched: every cell takes its
// recorded choice.
void RunAdaptiveEngine(EngineRun& run, const AdaptivePattern& pattern, int finestSide,
                       const PrepareLevel& prepareLevel, const CellLayout* previousCells = nullptr);

}  // namespace tessarik
