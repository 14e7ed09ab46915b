#include "engine/CellLayout.h"

#include <gtest/gtest.h>

#include <vector>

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

}  // namespace
}  // namespace tessarik
