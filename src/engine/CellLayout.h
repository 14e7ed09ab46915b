// A cell layout: what the pattern step produces and every later step reads. Matching measures each
// cell's box, rendering draws into it, the post-passes look at each cell's neighbours, and the run
// log and reports name cells by their column and row, all from here rather than from the cell
// number.
//
// Cells are numbered 1..Count(); entry 0 of every per-cell array is unused. The rectangular grid
// numbers its cells column by column: cell j lies in column (j - 1) / rows and row (j - 1) % rows,
// both from 0.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "imaging/Drawing.h"
#include "imaging/Functions32.h"

namespace tessarik {

// A cell's colour for colorizing, standard HSL.
using CellColor = Hsl;

struct LayoutCell {
  int x = 0, y = 0;         // top-left of the cell's box in output pixels, relative to the mosaic area
  int used = 0;
  int w = 0, h = 0;         // the box's size in output pixels
  int column = 0, row = 0;  // its place in the grid's columns and rows, from 0
  float angle = 0.0f;       // the turn of the cell's shape in degrees (shaped cells)
  int level = 0;            // the nesting level of an adaptive cell; 0 for uniform cells
};

// The shape of a cell that covers only part of its box (rings, spiral arms, hexagons): an outline
// drawn with a 2-pixel pen and filled from a point inside; the outline's pixels and the fill belong
// to the cell, the rest of the box does not. The layout keeps the outline's points, not a picture,
// so that ten thousand cells stay small; the renderer rebuilds the mask when it draws the cell.
// Points are relative to the cell's box.
struct CellShape {
  int first = 0, count = 0;     // the outline: CellLayout::OutlinePoints(j)
  PointI seed;                  // where the fill starts
  Color colour = 0;             // the colour a colorized tile takes: the region's mean as measured
  int edgeCount = 0;            // 0..2 edges drawn over the cell as grid lines when they are on
  std::array<PointI, 4> edges;  // edge k runs from edges[2k] to edges[2k + 1]
};

// What a shaped cell's mask holds outside the shape; every other pixel is inside.
inline constexpr Pixel32 kShapeOutside{255, 255, 255, 0};

// The mask of a shaped cell of w × h: kShapeOutside everywhere, the outline drawn with the 2-pixel
// pen and filled from `seed`. The picture is reused.
void BuildShapeMask(Bitmap32& mask, int w, int h, std::span<const PointI> outline, PointI seed);

class CellLayout {
 public:
  int cols = 0, rows = 0;          // the grid the cells are numbered in
  std::vector<LayoutCell> cells;   // 1..Count()
  std::vector<CellColor> colors;   // 1..Count(): the cell colours of the working source

  int Count() const { return cells.empty() ? 0 : static_cast<int>(cells.size()) - 1; }
  // Cell j's neighbours, in the order the producer lists them (for the grid: the columns left to
  // right, in each the rows top to bottom, the cell itself left out).
  std::span<const int> Neighbours(int j) const {
    return {neighbourList_.data() + neighbourStart_[j], neighbourList_.data() + neighbourStart_[j + 1]};
  }
  bool HasNeighbours() const { return !neighbourStart_.empty(); }

  // The rectangular grid's cells: cols × rows cells of cellW × cellH numbered column by column, with
  // their columns, rows and the eight (fewer at the edges) neighbours each; every position 0.
  void LayOutGrid(int gridCols, int gridRows, int cellW, int cellH);
  // Cells placed by their producer, each with its own box, numbered in a `gridCols` × `gridRows`
  // grid; no neighbours. `cells` and `colors` have entry 0 unused.
  void SetCells(int gridCols, int gridRows, std::vector<LayoutCell> placed, std::vector<CellColor> cellColors);

  // Shaped patterns add their cells one by one as they lay them out: no grid and no neighbour lists.
  // Every way of filling the layout but AddShapedCell leaves it unshaped.
  void Clear();
  int AddCell(const LayoutCell& cell, const CellColor& colour);
  int AddShapedCell(const LayoutCell& cell, const CellColor& colour, std::span<const PointI> outline,
                    const CellShape& shape);

  // Whether the cells are shaped (then every cell has its CellShape). The boxes of shaped cells are
  // in the result picture's pixels: their patterns draw on the mosaic area alone.
  bool HasShapes() const { return !shapes_.empty(); }
  const CellShape& Shape(int j) const { return shapes_[static_cast<size_t>(j)]; }
  std::span<const PointI> Outline(int j) const {
    const CellShape& s = Shape(j);
    return {outlines_.data() + s.first, static_cast<size_t>(s.count)};
  }

 private:
  std::vector<CellShape> shapes_;    // 1..Count() when shaped, else empty
  std::vector<PointI> outlines_;     // every shaped cell's outline points, one after another
  std::vector<int> neighbourStart_;  // cell j's neighbours are list entries start[j]..start[j + 1] - 1
  std::vector<int> neighbourList_;
};

}  // namespace tessarik
