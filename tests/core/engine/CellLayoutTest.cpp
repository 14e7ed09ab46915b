#include "engine/CellLayout.h"

#include <gtest/gtest.h>

#include <vector>

#include "imaging/Bitmap32.h"

namespace tessarik {
namespace {

std::vector<int> NeighboursOf(const CellLayout& layout, int j) {
  const auto span = layout.Neighbours(j);
  return {span.begin(), span.end()};
}

// A 3 × 4 grid, numbered column by column:  1 5 9
//                                           2 6 10
//                                           3 7 11
//                                           4 8 12
TEST(CellLayoutTest, GridCellsKnowTheirPlaceSizeAndNeighbours) {
  CellLayout layout;
  layout.LayOutGrid(3, 4, 20, 10);
  ASSERT_EQ(layout.Count(), 12);
  EXPECT_EQ(layout.cols, 3);
  EXPECT_EQ(layout.rows, 4);
  EXPECT_EQ(layout.cells[7].column, 1);
  EXPECT_EQ(layout.cells[7].row, 2);
  EXPECT_EQ(layout.cells[12].column, 2);
  EXPECT_EQ(layout.cells[12].row, 3);
  EXPECT_EQ(layout.cells[5].w, 20);
  EXPECT_EQ(layout.cells[5].h, 10);

  struct Case { int cell; std::vector<int> neighbours; };
  const Case cases[] = {
      {1, {2, 5, 6}},                      // a corner
      {6, {1, 2, 3, 5, 7, 9, 10, 11}},     // inside: columns left to right, rows top to bottom
      {12, {7, 8, 11}},                    // the opposite corner
      {9, {5, 6, 10}},                     // a corner of the last column
      {3, {2, 4, 6, 7, 8}},                // the first column's edge
  };
  for (const Case& c : cases) EXPECT_EQ(NeighboursOf(layout, c.cell), c.neighbours) << "cell " << c.cell;
}

TEST(CellLayoutTest, LayingOutAgainReplacesEverything) {
  CellLayout layout;
  layout.LayOutGrid(4, 4, 8, 8);
  layout.cells[3].x = 99;
  layout.LayOutGrid(2, 1, 8, 8);
  ASSERT_EQ(layout.Count(), 2);
  EXPECT_EQ(layout.cells[1].x, 0);
  EXPECT_EQ(NeighboursOf(layout, 1), std::vector<int>{2});
  EXPECT_EQ(NeighboursOf(layout, 2), std::vector<int>{1});

  layout.LayOutGrid(0, 0, 8, 8);
  EXPECT_EQ(layout.Count(), 0);
}

TEST(CellLayoutTest, ShapedCellsKeepTheirOutlinesAndOtherFillingsDropThem) {
  CellLayout layout;
  layout.Clear();
  const std::vector<PointI> triangle{{0, 0}, {7, 0}, {0, 7}, {0, 0}};
  const std::vector<PointI> square{{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}};
  CellShape first;
  first.seed = {2, 2};
  first.colour = 0x123456;
  first.edgeCount = 1;
  first.edges = {PointI{0, 0}, PointI{7, 0}, PointI{}, PointI{}};
  CellShape second;
  second.seed = {3, 3};
  EXPECT_EQ(layout.AddShapedCell(LayoutCell{.x = 4, .y = 5, .used = 9, .w = 8, .h = 8}, Hsl{}, triangle, first), 1);
  EXPECT_EQ(layout.AddShapedCell(LayoutCell{.x = -3, .y = 1, .used = 2, .w = 6, .h = 6}, Hsl{}, square, second), 2);
  ASSERT_TRUE(layout.HasShapes());
  ASSERT_EQ(layout.Count(), 2);
  EXPECT_EQ(layout.cells[1].used, 9);
  EXPECT_EQ(layout.cells[2].x, -3);
  const auto outline1 = layout.Outline(1), outline2 = layout.Outline(2);
  EXPECT_EQ(std::vector<PointI>(outline1.begin(), outline1.end()), triangle);
  EXPECT_EQ(std::vector<PointI>(outline2.begin(), outline2.end()), square);
  EXPECT_EQ(layout.Shape(1).seed, (PointI{2, 2}));
  EXPECT_EQ(layout.Shape(1).colour, 0x123456u);
  EXPECT_EQ(layout.Shape(1).edgeCount, 1);
  EXPECT_EQ(layout.Shape(1).edges[1], (PointI{7, 0}));
  EXPECT_EQ(layout.Shape(2).seed, (PointI{3, 3}));

  struct Case {
    const char* how;
    void (*fill)(CellLayout&);
  };
  const Case cases[] = {
      {"Clear", [](CellLayout& l) { l.Clear(); }},
      {"LayOutGrid", [](CellLayout& l) { l.LayOutGrid(2, 2, 4, 4); }},
      {"SetCells", [](CellLayout& l) { l.SetCells(1, 1, std::vector<LayoutCell>(2), std::vector<Hsl>(2)); }},
      {"AddCell", [](CellLayout& l) { l.AddCell(LayoutCell{}, Hsl{}); }},
  };
  for (const Case& c : cases) {
    CellLayout shaped = layout;
    c.fill(shaped);
    EXPECT_FALSE(shaped.HasShapes()) << c.how;
  }
}

TEST(CellLayoutTest, TheShapeMaskIsTheOutlineWithTheInsideFilled) {
  // A square outline drawn with the 2-pixel pen and filled from its middle: the outline and what it
  // encloses are inside, the rest of the box is not. The reused picture keeps nothing of the square
  // when a triangle is built in it.
  Bitmap32 mask;
  const std::vector<PointI> square{{1, 1}, {7, 1}, {7, 7}, {1, 7}, {1, 1}};
  BuildShapeMask(mask, 12, 10, square, PointI{4, 4});
  ASSERT_EQ(mask.Width(), 12);
  ASSERT_EQ(mask.Height(), 10);
  EXPECT_FALSE(mask.At(4, 4) == kShapeOutside);  // the fill
  EXPECT_FALSE(mask.At(1, 4) == kShapeOutside);  // the outline
  EXPECT_TRUE(mask.At(10, 4) == kShapeOutside);  // beyond the outline and its pen
  EXPECT_TRUE(mask.At(4, 9) == kShapeOutside);

  const std::vector<PointI> triangle{{0, 0}, {11, 0}, {0, 9}, {0, 0}};
  BuildShapeMask(mask, 12, 10, triangle, PointI{2, 2});  // reused: nothing of the square stays
  EXPECT_FALSE(mask.At(2, 2) == kShapeOutside);
  EXPECT_TRUE(mask.At(10, 8) == kShapeOutside);
  EXPECT_TRUE(mask.At(7, 7) == kShapeOutside);
}

}  // namespace
}  // namespace tessarik
