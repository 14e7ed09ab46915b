#include "engine/Sampling.h"

#include <algorithm>

#include "core/Arith.h"
#include "core/Format.h"
#include "dialogs/ProgressWindow.h"
#include "job/MosaicSettings.h"
#include "library/LibraryMgt.h"
#include "ui/Program.h"

namespace tessarik {

namespace {

constexpr int kTxtCuttingTiles = 244;

// Random displacement of one cell in output pixels: (J / 3 - Random(Round(J / 1.5))) grid percent
// of the unscaled cell width.
int Displacement(Program& p, int jitter, double unscaledCellW) {
  return Round((jitter / 3.0 - p.random(Round(jitter / 1.5))) * unscaledCellW / 100);
}

}  // namespace

bool CellOutside(const Program& program, int j) {
  const GridQuantities& g = program.settings.grid;
  const GridCell& cell = program.cells.cells[j];
  return cell.x + g.cellW > g.mosW || cell.y + g.cellH > g.mosH;
}

void GenerateGrid(Program& program) {
  const MainControls& c = program.controls;
  const GridQuantities& g = program.settings.grid;
  const bool random = c.pattern.RandBox.checked;
  const int jitter = random ? c.pattern.RandomBar.position : 0;
  const int density = random ? Round(c.pattern.DensityBar.position * 3.0) : 0;
  const double sf = g.sizeFactor;
  const ScrollBar& shiftBar = c.pattern.ShiftBar;
  const double shift = shiftBar.max > 0 ? static_cast<double>(shiftBar.position) / shiftBar.max / 2 : 0.0;
  const int stepX = Round(g.cellW / sf * 100 / (density + 100));
  const int stepY = Round(g.cellH / sf * 100 / (density + 100));
  const bool wideCells = program.settings.cellAspect > 1;

  std::vector<GridCell>& cells = program.cells.cells;
  cells.assign(static_cast<size_t>(g.cols) * g.rows + 1, GridCell{});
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
      const int dx = Displacement(program, jitter, g.cellW / sf);
      const int dy = Displacement(program, jitter, g.cellW / sf);
      cells[j] = GridCell{(x - 1) * stepX + dx + shiftX, (y - 1) * stepY + dy + shiftY, 1};
    }
  }
}

bool MeasureCell(Program& program, int j, CellSignature& signature) {
  const GridQuantities& g = program.settings.grid;
  const GridCell& cell = program.cells.cells[j];
  const int offset = 2 * g.margin + g.jitter;
  const Bitmap24 picture = ToBitmap24(CropRect(program.job.result, cell.x + offset, cell.y + offset, g.cellW, g.cellH));
  BlockMeasurement measured;
  const bool ok = MeasureBlocks(picture, measured);
  signature.blocks = measured.blocks;
  signature.level = measured.meanGreen;
  return ok;
}

void ComputeCellColours(Program& program) {
  const GridQuantities& g = program.settings.grid;
  Bitmap32& lowRes = program.job.lowRes;
  lowRes = Resized(program.job.workingSource, g.cols, g.rows, Resampler::Triangle);
  std::vector<CellColor>& colors = program.cells.colors;
  colors.assign(static_cast<size_t>(g.cols) * g.rows + 1, CellColor{});
  for (int j = 1; j <= g.cols * g.rows; ++j) {
    const ColumnRow at = CellToColumnRow(j, g.rows);
    const Pixel32 p = lowRes.At(at.column, at.row);
    colors[j] = RgbToHsl(p.r, p.g, p.b);
  }
}

void CreateSingleCell(Program& program) {
  MainControls& c = program.controls;
  const GridQuantities& g = program.settings.grid;
  const Resampler filter = ResizeFilter(c.quality.HighQBox.checked);
  Bitmap24& single = program.job.singleCell;
  single = ToBitmap24(program.source.picture);
  CropToAspect(single, program.settings.cellAspect, filter);
  Resize(single, g.cellW, g.cellH, filter);

  const bool singleOn = c.special.SingleBox.checked;
  if (singleOn && c.special.AutoBox.checked) {
    c.quality.MethodBox.SetItemIndex(0);
    c.color.ColBox.checked = true;
    c.color.BlendBox.checked = true;
    c.color.ColzBar.SetPosition(16);
    c.color.BlendBar.SetPosition(10);
    c.processing.ContrastBar.SetPosition(5);
    c.processing.BrightBar.SetPosition(10);
    c.processing.ContrastBar2.SetPosition(5);
  }
  c.processing.ApplyPostBtn.visible = !singleOn;
  c.processing.Label40.visible = singleOn;
  c.processing.ContrastLbl2.visible = singleOn;
  c.processing.ContrastBar2.visible = singleOn;
}

void CreateMosatiles(Program& program) {
  JobState& job = program.job;
  const int s = program.controls.special.MosBar.position;
  const Bitmap32& source = job.workingSource;
  const int sheetCols = source.Width() / s;
  const int sheetRows = source.Height() / s;
  MosaSizeChange(program, nullptr);
  if (sheetCols * sheetRows == 0) {
    // Matching needs at least one tile: keep the library rather than run with none.
    program.host.ShowMessage(
        Format("The tiles cut from the source picture would be %d pixels wide, more than the picture "
               "holds. The current library is used instead.",
               s),
        MessageIcon::Information, MessageButtons::Ok);
    return;
  }

  job.libraryReload = true;
  ProgressSetStepText(program, program.Txt(kTxtCuttingTiles) + "...");
  TileLibrary& library = program.library;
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
      program.host.ProcessMessages();
    }
  }
  BuildLumIndex(library, luminance);
}

}  // namespace tessarik
