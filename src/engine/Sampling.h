// Source sampling: the cell grid of the rectangular pattern, the measurement of one cell, the cell
// colours, the single cell and the tiles cut from the source itself.
//
// Cells are numbered 1..cols × rows column by column: cell j lies in column (j - 1) / rows and row
// (j - 1) % rows, both counted from 0. Per-cell arrays have cols × rows + 1 entries.
#pragma once

#include <vector>

#include "imaging/Functions32.h"
#include "library/TileLibrary.h"

namespace tessarik {

struct Program;

struct GridCell {
  int x = 0, y = 0;  // top-left in output pixels, relative to the mosaic area
  int used = 0;
};

// A cell's colour for colorizing, standard HSL.
using CellColor = Hsl;

// The cell signature of the cell being matched and its level (the overall green mean, 0..255).
struct CellSignature {
  BlockSignature blocks;
  int level = 0;
};

struct CellGrid {
  std::vector<GridCell> cells;         // 1..cols × rows
  std::vector<CellColor> colors;       // 1..cols × rows
};

struct ColumnRow { int column, row; };
inline ColumnRow CellToColumnRow(int j, int rows) { return {(j - 1) / rows, (j - 1) % rows}; }

// A cell lies outside when its right or bottom edge passes the mosaic area.
bool CellOutside(const Program& program, int j);

// Copies cell j's rectangle from the result picture and measures it. False when it cannot be read.
bool MeasureCell(Program& program, int j, CellSignature& signature);

void GenerateGrid(Program& program);
void ComputeCellColours(Program& program);
void CreateSingleCell(Program& program);
void CreateMosatiles(Program& program);

}  // namespace tessarik
