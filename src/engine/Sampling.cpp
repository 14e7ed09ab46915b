#include "engine/Sampling.h"

#include <algorithm>

#include "core/Arith.h"
#include "core/Random.h"
#include "engine/EngineRun.h"
#include "library/LibraryMgt.h"

namespace tessarik {

namespace {

// Random displacement of one cell in output pixels: (J / 3 - Random(Round(J / 1.5))) grid percent
// of the unscaled cell width.
int Displacement(RandomGenerator& random, int jitter, double unscaledCellW) {
  return Round((jitter / 3.0 - random(Round(jitter / 1.5))) * unscaledCellW / 100);
}

}  // namespace

bool CellOutside(const GridQuantities& g, const LayoutCell& cell) {
  return cell.x + cell.w > g.mosW || cell.y + cell.h > g.mosH;
}

void GenerateGrid(const GridQuantities& g, const PatternSettings& pattern, bool wideCells, RandomGenerator& random,
                  CellLayout& grid) {
  const int jitter = pattern.jitter;
  const int density = pattern.density;
  const double sf = g.sizeFactor;
  const double shift = pattern.shift;
  const int stepX = Round(g.cellW / sf * 100 / (density + 100));
  const int stepY = Round(g.cellH / sf * 100 / (density + 100));

  grid.LayOutGrid(g.cols, g.rows, g.cellW, g.cellH);
  std::vector<LayoutCell>& cells = grid.cells;
  int j = 0;
  for (int x = 1; x <= g.cols; ++x) {
    for (int y = 1; y <= g.rows; ++y) {
      ++j;
      // Wide cells shift every odd row to the right, other cells every odd column down.
      int shiftX = wideCells ? Round(g.cellW * shift / sf) : 0;
      int shiftY = wideCells ? 0 : Round(g.cellH * shift / sf);
      if (x % 2 == 0) shiftY = 0;
      if (y % 2 == 0) shiftX = 0;
      // Both displacements use the cell width; the two draws come in this order.
      const int dx = Displacement(random, jitter, g.cellW / sf);
      const int dy = Displacement(random, jitter, g.cellW / sf);
      cells[j].x = (x - 1) * stepX + dx + shiftX;
      cells[j].y = (y - 1) * stepY + dy + shiftY;
      cells[j].used = 1;
    }
  }
}

bool MeasureCell(const EngineRun& run, int j, CellSignature& signature) {
  const GridQuantities& g = run.Grid();
  const LayoutCell& cell = run.layout.cells[j];
  const int offset = 2 * g.margin + g.jitter;
  const Bitmap32& result = run.job.result;
  const int x = cell.x + offset, y = cell.y + offset;
  BlockMeasurement measured;
  // Read in place; a cell reaching past the result is measured on a copy (the part outside clear).
  const bool inside = x >= 0 && y >= 0 && x + cell.w <= result.Width() && y + cell.h <= result.Height();
  const bool ok = inside ? MeasureBlocks(result, x, y, cell.w, cell.h, measured)
                         : MeasureBlocks(ToBitmap24(CropRect(result, x, y, cell.w, cell.h)), measured);
  signature.blocks = measured.blocks;
  signature.level = measured.meanGreen;
  return ok;
}

void ComputeCellColours(const GridQuantities& g, const Bitmap32& workingSource, Bitmap32& lowRes, CellLayout& grid) {
  lowRes = Resized(workingSource, g.cols, g.rows, Resampler::Triangle);
  std::vector<CellColor>& colors = grid.colors;
  // The colours belong to the grid the run will lay out; a layout of another size is laid out anew
  // (its positions come with the next GenerateGrid).
  if (grid.cols != g.cols || grid.rows != g.rows || grid.Count() != g.cols * g.rows) {
    grid.LayOutGrid(g.cols, g.rows, g.cellW, g.cellH);
  }
  colors.assign(static_cast<size_t>(grid.Count()) + 1, CellColor{});
  for (int j = 1; j <= grid.Count(); ++j) {
    const Pixel32 p = lowRes.At(grid.cells[j].column, grid.cells[j].row);
    colors[j] = RgbToHsl(p.r, p.g, p.b);
  }
}

void MakeSingleCell(const Bitmap32& source, const GridQuantities& g, float cellAspect, Resampler filter,
                    Bitmap24& single) {
  single = ToBitmap24(source);
  CropToAspect(single, cellAspect, filter);
  Resize(single, g.cellW, g.cellH, filter);
}

void CutTilesFromSource(const Bitmap32& source, int s, TileLibrary& library, RunFeedback& feedback) {
  const int sheetCols = source.Width() / s;
  const int sheetRows = source.Height() / s;
  const int count = sheetCols * sheetRows;
  library.SizeArrays(count);
  library.TilePaths.assign(count + 1, std::string());
  std::vector<int> luminance(count + 1, 0);
  int t = 0;
  for (int cx = 1; cx <= sheetCols; ++cx) {
    for (int cy = 1; cy <= sheetRows; ++cy) {
      ++t;
      const Bitmap24 tile = ToBitmap24(CropRect(source, (cx - 1) * s, (cy - 1) * s, s, s));
      BlockMeasurement measured;
      MeasureBlocks(tile, measured);
      library.blocks[t] = measured.blocks;
      luminance[t] = measured.luminance;
      feedback.ProcessMessages();
    }
  }
  BuildLumIndex(library, luminance);
}

}  // namespace tessarik
