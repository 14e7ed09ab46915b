// The reports of a finished grid mosaic, for those who lay it by hand or order its material.
//
//   mosaic data  MosaicDetails.csv   how often each library tile was used, every tile listed
//   stone data   TileDetails.csv     the same for the tiles used only
//                TileDetails.jpg     a catalogue sheet of the first 72 tiles (A4 landscape, 300 dpi)
//                Mosaic_Layout.jpg   the cells numbered with their tiles, with centimetre scales
//
// Tiles are numbered 1..TileCount as in the library; tile 0 is "no tile". The CSV files have lines
// ending in CR LF. A CSV file that another program holds open for writing is left alone (it would
// be replaced under that program's feet); the pictures are written regardless.
#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/EngineRun.h"
#include "imaging/Bitmap32.h"
#include "imaging/TextDrawing.h"

namespace tessarik {

// use[t] for t = 1..tileCount: the render positions 1..positions whose chosen tile is t (entry 0
// counts the positions without a tile).
std::vector<int> CountTileUse(std::span<const int> chosenTile, int positions, int tileCount);

// The CSV text: the header, one line per tile (every tile, or with `usedOnly` those used), and
// the summary of the cols × rows mosaic.
std::string TileUseCsv(const std::vector<int>& use, const std::vector<std::string>& tilePaths, int cols, int rows,
                       bool usedOnly);

// Whether `path` is an existing file that cannot be taken over: it cannot be opened for reading and
// writing, another process holds a lock on it, or another process has it open for writing.
bool FileLocked(const std::filesystem::path& path);

// The catalogue sheet: 3508 × 2480, the library's name and size, then tiles 1..72 (at most) in 6
// rows of 12, each with its number and file name, a red cross when unused or a bar of its use.
// `loadTile(k, picture)` gives tile k's picture at (at least) 224 × 224, false when it cannot.
Bitmap32 DrawTileCatalogue(TextPainter& text, const std::string& listFileName, const std::vector<int>& use,
                           const std::vector<std::string>& tilePaths,
                           const std::function<bool(int, Bitmap32&)>& loadTile);

// What the layout plan is drawn from.
struct LayoutPlanInput {
  int cols = 0, rows = 0, mosW = 0, mosH = 0;
  int stoneMillimetres = 20;
  std::span<const int> chosenTile, cellOrder;  // 1..cols × rows
  const CellLayout* layout = nullptr;
  const TileLibrary* library = nullptr;
};

// Where the layout plan wrote one cell's tile number: the text's box in plan pixels.
struct PlanNumberBox {
  int cell = 0;  // the cell (cell order entry)
  int left = 0, top = 0, width = 0, height = 0;
};

// The type size of a tile number in a plan cell of `unit` pixels: the plan's size Round(unit / 3)
// when the widest number fits inside the cell's square, else the largest smaller size that fits,
// but not below kPlanNumberMinimumSize.
constexpr int kPlanNumberMinimumSize = 5;
int PlanNumberSize(TextPainter& text, int unit, int widestNumber);
// The plan's unit: 24 pixels a cell, more when `widestNumber` (the largest tile number) would not
// fit a 24-pixel square even in the smallest type.
int PlanUnit(TextPainter& text, int widestNumber);

// The layout plan, 24 pixels a cell: every cell's tile number on a pale version of the tile's
// colour, the column and row numbers, centimetre scales for stones `stoneMillimetres` wide with
// 1-millimetre joints, and grey guide lines every 4 cells. Each tile number is centred in its
// cell's square in a type small enough for the plan's largest number (PlanNumberSize); libraries
// whose numbers do not fit even then get larger cells (PlanUnit). `progress(i)` is called at some
// positions i of large plans; `numberBoxes`, when given, receives where every number was written.
Bitmap32 DrawLayoutPlan(TextPainter& text, const LayoutPlanInput& input, const std::function<void(int)>& progress,
                        std::vector<PlanNumberBox>* numberBoxes = nullptr);

struct ReportOutcome {
  std::vector<std::filesystem::path> written;
  std::vector<std::string> problems;  // one sentence each, for the status line and the log
};

// Writes the reports the run's settings ask for into their folder, stone data first. The three
// stone data files are written together or, when one of them fails (a full disk), none of them;
// a table left alone because another program has it open leaves the other two to be written.
ReportOutcome WriteMosaicReports(EngineRun& run);

}  // namespace tessarik
