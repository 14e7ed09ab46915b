// Source sampling: the cell layout of the rectangular pattern, the measurement of one cell, the cell
// colours, the single cell and the tiles cut from the source itself. Cells are those of a
// CellLayout (engine/CellLayout.h): numbered from 1, column by column in the grid.
#pragma once

#include <vector>

#include "imaging/Functions32.h"
#include "library/TileLibrary.h"
#include "engine/CellLayout.h"

namespace tessarik {

struct EngineRun;
struct GridQuantities;
struct PatternSettings;
class RandomGenerator;
class RunFeedback;

// The cell signature of the cell being matched and its level (the overall green mean, 0..255).
struct CellSignature {
  BlockSignature blocks;
  int level = 0;
};

// A cell lies outside when its right or bottom edge passes the mosaic area.
bool CellOutside(const GridQuantities& grid, const LayoutCell& cell);

// Copies cell j's box from the result picture and measures it. False when it cannot be read.
bool MeasureCell(const EngineRun& run, int j, CellSignature& signature);

// The rectangular grid's layout: cols × rows cells of cellW × cellH, column by column, placed with
// their random displacement and the shift of every second row (wide cells, aspect above 1) or column.
void GenerateGrid(const GridQuantities& grid, const PatternSettings& pattern, bool wideCells,
                  RandomGenerator& random, CellLayout& cells);
// The cell colours: the working source reduced to one pixel per grid cell, read at each cell's
// column and row.
void ComputeCellColours(const GridQuantities& grid, const Bitmap32& workingSource, Bitmap32& lowRes,
                        CellLayout& cells);
// The single cell: the source picture cropped to the cell aspect and resized to the cell.
void MakeSingleCell(const Bitmap32& source, const GridQuantities& grid, float cellAspect, Resampler filter,
                    Bitmap24& single);
// Cuts square tiles of side `side` from the working source, column by column, and measures them
// into `library` (its arrays and luminance index; the file paths stay empty). Needs at least one.
void CutTilesFromSource(const Bitmap32& source, int side, TileLibrary& library, RunFeedback& feedback);

}  // namespace tessarik
