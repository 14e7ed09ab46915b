/*
 * Builds and holds the cells' boxes, their neighbour lists and their outlines. LayOutGrid fills a
 * grid and stores each cell's neighbours in one flat list, reached through start offsets. SetCells
 * takes cells placed by a producer. Clear, AddCell and AddShapedCell build a layout cell by cell,
 * and the shapes survive only while every cell added is shaped. LayOutGrid leaves colors as they
 * were.
 */
#include "engine/CellLayout.h"

#include <utility>

namespace tessarik {

void BuildShapeMask(Bitmap32& mask, int w, int h, std::span<const PointI> outline, PointI seed) {
  mask.SetSize(w, h, kShapeOutside);
  DrawPolyline(mask, outline, Pixel32{0, 0, 0, 255}, 2);
  FloodFillToBlack(mask, seed.x, seed.y);
}

void CellLayout::LayOutGrid(int gridCols, int gridRows, int cellW, int cellH) {
  cols = gridCols;
  rows = gridRows;
  const int count = cols * rows;
  cells.assign(static_cast<size_t>(count) + 1, LayoutCell{});
  // Two more entries than cells: entry 0 is unused, and entry count + 1 closes the last cell's
  // range.
  neighbourStart_.assign(static_cast<size_t>(count) + 2, 0);
  neighbourList_.clear();
  shapes_.clear();
  outlines_.clear();
  neighbourList_.reserve(static_cast<size_t>(count) * 8);
  int j = 0;
  for (int x = 0; x < cols; ++x) {
    for (int y = 0; y < rows; ++y) {
      ++j;
      LayoutCell& cell = cells[j];
      cell.w = cellW;
      cell.h = cellH;
      cell.column = x;
      cell.row = y;
      neighbourStart_[j] = static_cast<int>(neighbourList_.size());
      for (int nx = x - 1; nx <= x + 1; ++nx) {
        for (int ny = y - 1; ny <= y + 1; ++ny) {
          if ((nx == x && ny == y) || nx < 0 || ny < 0 || nx >= cols || ny >= rows) continue;
          // Neighbour numbers use the same column-major numbering: with 2 rows, column 0 row 1 is
          // cell 2.
          neighbourList_.push_back(nx * rows + ny + 1);
        }
      }
    }
  }
  neighbourStart_[count + 1] = static_cast<int>(neighbourList_.size());
  if (count == 0) neighbourStart_.assign(2, 0);
}

void CellLayout::SetCells(int gridCols, int gridRows, std::vector<LayoutCell> placed,
                          std::vector<CellColor> cellColors) {
  cols = gridCols;
  rows = gridRows;
  cells = std::move(placed);
  colors = std::move(cellColors);
  neighbourStart_.clear();
  neighbourList_.clear();
  shapes_.clear();
  outlines_.clear();
}

void CellLayout::Clear() {
  cols = rows = 0;
  cells.assign(1, LayoutCell{});
  colors.assign(1, CellColor{});
  neighbourStart_.clear();
  neighbourList_.clear();
  shapes_.clear();
  outlines_.clear();
}

int CellLayout::AddCell(const LayoutCell& cell, const CellColor& colour) {
  // An empty layout first gets the unused entry 0, so the first cell added is number 1; colors is
  // brought to the same length so each colour lands at its cell's index.
  if (cells.empty()) cells.emplace_back();
  colors.resize(cells.size());
  cells.push_back(cell);
  colors.push_back(colour);
  // Adding an unshaped cell drops all shapes, so the layout becomes unshaped.
  shapes_.clear();
  outlines_.clear();
  return Count();
}

int CellLayout::AddShapedCell(const LayoutCell& cell, const CellColor& colour, std::span<const PointI> outline,
                              const CellShape& shape) {
  if (cells.empty()) cells.emplace_back();
  colors.resize(cells.size());
  // Cells added before without a shape get an empty outline: nothing of them is drawn.
  shapes_.resize(cells.size());
  cells.push_back(cell);
  colors.push_back(colour);
  CellShape kept = shape;
  // first is where this outline's points start in outlines_: after outlines totalling 40 points, a
  // 12-point outline gets first 40 and count 12.
  kept.first = static_cast<int>(outlines_.size());
  kept.count = static_cast<int>(outline.size());
  outlines_.insert(outlines_.end(), outline.begin(), outline.end());
  shapes_.push_back(kept);
  return Count();
}

}  // namespace tessarik
