#include "patterns/Circulars.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/Arith.h"
#include "core/Random.h"

namespace tessarik {
namespace {

TEST(RingCount, FollowsTheCentreAndTheAmount) {
  struct Case {
    const char* name;
    float cx, cy;
    int sourceW, sourceH, amount, pictureW;
    int rings;
    float width;
  } cases[] = {
      {"dx = dy: Round(20 × 1.15 × √2) = Round(32.53)", 400, 400, 800, 800, 20, 1000, 33, 50.0f},
      {"one side far longer: towards Round(1.15 × A_m)", 0, 300, 800, 600, 20, 800, 25, 40.0f},
      {"centred on a 4:3 source: 30 × 1.15 × 1.25", 400, 300, 800, 600, 30, 2400, 43, 80.0f},
  };
  for (const Case& c : cases) {
    const RingGeometry g = RingCount(c.cx, c.cy, c.sourceW, c.sourceH, 1, 1, c.amount, c.pictureW);
    EXPECT_EQ(g.rings, c.rings) << c.name;
    EXPECT_NEAR(g.width, c.width, 1e-3) << c.name;
  }
  // A crop of half the width doubles the ring width.
  EXPECT_FLOAT_EQ(RingCount(400, 300, 800, 600, 0.5f, 1, 20, 1000).width, 100.0f);
}

TEST(CircleRings, CellsPerRingAndStartAngles) {
  CircularPattern p;
  p.density = 15;  // D_e = 14
  p.balance = 8;
  EXPECT_EQ(CircleRingCells(p, 33, 33), 112);
  EXPECT_EQ(CircleRingCells(p, 1, 33), 9);
  p.balance = 1;
  EXPECT_EQ(CircleRingCells(p, 33, 33), 14);  // B = 1: D_e cells in the outermost ring

  // Angle mode with θ_A = 50: every ring has D_e cells, ring 1 begins at 3/4 of a cell, ring 2 at 5/4.
  p.angleMode = true;
  p.angle = 50;
  const float step = 2 * 3.14159265f / 14;
  EXPECT_EQ(CircleRingCells(p, 1, 33), 14);
  EXPECT_NEAR(CircleFirstCellAngle(p, 1, 33), 0.75f * step, 1e-5);
  EXPECT_NEAR(CircleFirstCellAngle(p, 2, 33), 1.25f * step, 1e-5);
  // Out of angle mode a ring starts half a cell on.
  p.angleMode = false;
  EXPECT_NEAR(CircleFirstCellAngle(p, 1, 33), 1.5f * 2 * 3.14159265f / CircleRingCells(p, 1, 33), 1e-5);
}

TEST(SpiralGroup, MergesCellsNearTheCentreOnly) {
  EXPECT_EQ(SpiralGroup(1, 1), 1);  // B = 1: every ring has D cells from the first
  EXPECT_EQ(SpiralGroup(8, 1), 6);  // at most 6
  EXPECT_EQ(SpiralGroup(8, 2), 4);
  EXPECT_EQ(SpiralGroup(8, 9), 1);  // from ring B on every step is a cell
}

TEST(Points, AngleZeroPointsDownAndTheBulgeTakesTheQuarterTurn) {
  EXPECT_EQ(RingPoint(10, 10, 0, 5), (PointI{10, 15}));
  EXPECT_EQ(RingPoint(10, 10, 3.14159265f / 2, 5), (PointI{15, 10}));
  // An arc over the quarter turn π/2 bulges at it; one inside a quarter at its middle.
  EXPECT_EQ(OuterBulgePoint(0, 0, 1.0f, 1.0f, 10), (PointI{10, 0}));
  EXPECT_EQ(OuterBulgePoint(0, 0, 0.2f, 0.4f, 10), RingPoint(0, 0, 0.4f, 10));
}

TEST(HexagonGeometry, TheWorkedExamples) {
  CircularPattern p;
  p.amount = 20;
  p.angle = 0;
  HexGeometry g = HexagonGeometry(400, 300, p);
  EXPECT_EQ(g.n, 24);
  EXPECT_FLOAT_EQ(g.stretch, 1.0f);
  EXPECT_EQ(g.rows, 40);  // Round(40.5), half to even
  EXPECT_EQ(g.cols, 24);
  EXPECT_FLOAT_EQ(g.dx, 20.0f);
  EXPECT_NEAR(g.dy, 450.0f / 38, 1e-4);
  p.angle = 50;
  g = HexagonGeometry(400, 300, p);
  EXPECT_FLOAT_EQ(g.stretch, 1.75f);
  EXPECT_EQ(g.cols, 14);
  p.angle = -50;
  EXPECT_FLOAT_EQ(HexagonGeometry(400, 300, p).stretch, 0.75f);
}

TEST(HexLattice, WithoutDisplacementTwoBuildsAgreeAndRowsComeInFours) {
  CircularPattern p;
  const HexGeometry g = HexagonGeometry(400, 300, p);
  RandomGenerator one, two;
  one.Seed(1);
  two.Seed(2);
  HexLattice a, b;
  BuildHexLattice(g, 400, 300, 0, one, a);
  BuildHexLattice(g, 400, 300, 0, two, b);
  EXPECT_EQ(a.points, b.points);
  // Rows at -0.5, 0, 1, 1.5, 2.5 spacings; rows 2 and 3 moved right by half a spacing.
  const float dy = g.dy;
  const int expectedY[] = {0, Round(-0.5f * dy), 0, Round(dy), Round(1.5f * dy), Round(2.5f * dy)};
  for (int row = 1; row <= 5; ++row) EXPECT_EQ(a.At(2, row).y, expectedY[row]) << row;
  EXPECT_EQ(a.At(2, 1).x, 0);
  EXPECT_EQ(a.At(2, 2).x, 10);
  // With displacement the corners move right and down by at most J / 180 of a spacing.
  HexLattice moved;
  BuildHexLattice(g, 400, 300, 90, one, moved);
  bool anyMoved = false;
  for (size_t i = 0; i < a.points.size(); ++i) {
    EXPECT_GE(moved.points[i].x, a.points[i].x - 1);
    EXPECT_LE(moved.points[i].x, a.points[i].x + 11);
    anyMoved |= !(moved.points[i] == a.points[i]);
  }
  EXPECT_TRUE(anyMoved);
  // Hexagon (1, 3) lies right of column 1 and takes two corners of column 2; a hexagon that needs
  // the unbuilt column 0, or rows past the last, is not read.
  std::array<PointI, 6> corners;
  EXPECT_FALSE(HexagonCorners(a, 1, 1, corners));
  ASSERT_TRUE(HexagonCorners(a, 1, 3, corners));
  EXPECT_EQ(corners[4], a.At(2, 5));
  EXPECT_FALSE(HexagonCorners(a, 1, a.rows - 2, corners));  // past the last built row
}

}  // namespace
}  // namespace tessarik
