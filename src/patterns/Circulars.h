// Circular and hexagon patterns: cells laid in rings around a centre (circle), along spiral arms
// (spiral), or on a honeycomb (hexagons); their previews; and the layout step of their run, which
// measures and matches every such cell and puts it, shaped, into the cell layout for the renderer.
//
// Conventions: angles are radians and radii pixels, single precision. A point at angle φ and radius
// ρ around (cx, cy) is (Round(cx + ρ sin φ), Round(cy + ρ cos φ)): angle 0 points down (+y) and
// angles grow towards +x. Round halves to even. Cells are shaped: a cell is the part of its bounding
// box inside its outline drawn with the 2-pixel pen and flood-filled from a point inside
// (engine/CellLayout.h, CellShape).
//
// The hexagon lattice is a table of corner points [column 0..C][row 0..R] in crop view picture
// pixels; column 0 and row 0 are never built.
#pragma once

#include <array>
#include <vector>

#include "imaging/Drawing.h"
#include "imaging/Functions32.h"
#include "library/TileLibrary.h"
#include "engine/CellLayout.h"

namespace tessarik {

class RandomGenerator;
class RunFeedback;

enum class CircularKind { Circle = 1, Spiral = 2, Hexagons = 3 };

// The pattern sliders: CircAmountBar, CircDensityBar, CircBalanceBar, CircAngleBar, and the angle
// mode (the angle slider was the last pattern control moved).
struct CircularPattern {
  int amount = 20;   // A_m: cells (or hexagons) across
  int density = 15;  // D: cells per ring or turn; hexagons: 10 + the corner displacement
  int balance = 8;   // B: growth of the rings (circle), merged cells near the centre (spiral)
  int angle = 0;     // θ_A: -50..50
  bool angleMode = false;
};

// ---- Geometry ------------------------------------------------------------------------------------

// Ring count R and ring width w. dx = max(cx, Ws - cx) / fw, dy = max(cy, Hs - cy) / fh,
// R = Round(A_m × 1.15 × √(dx² + dy²) / max(dx, dy)), w = pictureW / (A_m × fw). The centre is in
// the drawn picture's pixels while Ws × Hs is the source picture's size: the two units mix.
struct RingGeometry {
  int rings = 0;
  float width = 0.0f;
};
RingGeometry RingCount(float cx, float cy, int sourceW, int sourceH, float fw, float fh, int amount, int pictureW);

PointI RingPoint(float cx, float cy, float angle, float radius);

// The outer bulge point of an arc from `start` spanning `span`: the last quarter turn q·π/2
// (q = 1..4) strictly inside the arc, else the arc's middle.
PointI OuterBulgePoint(float cx, float cy, float start, float span, float radius);

// Cells of circle ring k of R: Round(D_e × s_k), D_e = 2 × (D div 2), s_k = 1 in angle mode, else
// base + (B - base) × k / R with base = min(2π / D_e, 1).
int CircleRingCells(const CircularPattern& pattern, int k, int rings);
// The angle at which ring k's first cell begins (the start angle plus one cell).
float CircleFirstCellAngle(const CircularPattern& pattern, int k, int rings);

// The spiral's group size in ring i: B div i, 1..6.
int SpiralGroup(int balance, int ring);

// The hexagon lattice's dimensions for a crop view picture of viewW × viewH: stretch
// s = 0.25a² + 0.5a + 1 (a = θ_A / 50), N = A_m + 4, R = Round(Hv × s × 2.25 / Wv × N),
// C = Round(N / s), dx = Wv × s / A_m, dy = Hv × 1.5 / (R - 2).
struct HexGeometry {
  float stretch = 1.0f;
  int n = 0, rows = 0, cols = 0;
  float dx = 0.0f, dy = 0.0f;
};
HexGeometry HexagonGeometry(int viewW, int viewH, const CircularPattern& pattern);

struct HexLattice {
  int cols = 0, rows = 0;         // C and R
  int viewW = 0, viewH = 0;       // the crop view picture size it was built for
  std::vector<PointI> points;     // [column][row] at column × (rows + 1) + row

  bool Empty() const { return points.empty(); }
  const PointI& At(int column, int row) const { return points[static_cast<size_t>(column) * (rows + 1) + row]; }
  PointI& At(int column, int row) { return points[static_cast<size_t>(column) * (rows + 1) + row]; }
};

// Builds the lattice row by row (rows 1..R, in each columns 1..C), with the corner displacement
// J = D - 10: two draws Random(100) per corner, right and down by up to J / 180 of a spacing.
void BuildHexLattice(const HexGeometry& geometry, int viewW, int viewH, int displacement, RandomGenerator& random,
                     HexLattice& lattice);

// The six corners of hexagon (column a, row k), k odd: [a][k], [a][k+1], [a][k+2], [a][k+3],
// [a+v][k+2], [a+v][k+1], v = -1 when k mod 4 is 0 or 1, else +1. False when a corner lies outside
// the built lattice (column 0: such hexagons lie wholly left of the picture).
bool HexagonCorners(const HexLattice& lattice, int a, int k, std::array<PointI, 6>& corners);

// Every edge of every hexagon (k = 1, 3, ... while k < R - 2; a = 1..C - 1) as an antialiased
// 1-pixel line, corners mapped to (x × scale - offX, y × scale - offY) in floating point.
void DrawHexagonGrid(Bitmap32& picture, const HexLattice& lattice, Color colour, float scale, float offX, float offY);

// ---- Previews --------------------------------------------------------------------------------

// The preview lines of the circle and the spiral on `picture` (the preview, or the spiral's result)
// around (cx, cy), with the ring count for fw = fh = 1 and the picture's width. 1-pixel lines.
// The circle preview starts every ring at a random angle (Random(200) / 100 of a cell) unless in
// angle mode.
void DrawCirclePreview(Bitmap32& picture, const CircularPattern& pattern, float cx, float cy, int sourceW,
                       int sourceH, Pixel32 colour, RandomGenerator& random);
void DrawSpiralPreview(Bitmap32& picture, const CircularPattern& pattern, float cx, float cy, int sourceW,
                       int sourceH, Pixel32 colour);

// ---- The run -----------------------------------------------------------------------------------

struct CircularRunSettings {
  CircularKind kind = CircularKind::Circle;
  CircularPattern pattern;
  float cx = 0, cy = 0;          // the centre in result pixels
  float fw = 1, fh = 1;          // the crop selection fractions
  int sourceW = 800, sourceH = 600;
  bool showPattern = true;       // TransShow: the spiral's lines are drawn under its cells
  Color gridColor = kWhite;      // the spiral's lines
  int lumWindow = 80;            // 10 × QBar; 99 = the whole library
  int variety = 6;               // V: a cell takes a random one of its V nearest tiles
  bool transparency = false;     // the source has transparency: cells whose box centre is clear stay free
  int cellW = 0;                 // hexagons: boxes further left or up than 2 cellW are skipped
  // Hexagons: lattice points map to (Round(x × q - offX), Round(y × q - offY)).
  float hexScale = 1.0f, hexOffX = 0.0f, hexOffY = 0.0f;
};

struct CircularRun {
  const CircularRunSettings& settings;
  Bitmap32& result;               // mosW × mosH, the background (and the source's alpha) laid in
  const Bitmap32& cellSource;     // mosW × mosH: the working source stretched, measured cell by cell
  const TileLibrary& library;     // at least one tile
  const HexLattice& lattice;
  RandomGenerator& random;
  RunFeedback& feedback;
  const bool& running;            // cleared by the stop button
  CellLayout& layout;             // receives every cell to draw, shaped, with its tile and colour
};

struct CircularOutcome {
  int cells = 0;          // the cell counter: cells laid out (circle, spiral) or visited (hexagons)
  bool complete = false;  // every ring or row was done
  int rings = 0;
  float ringWidth = 0;
};

// Lays out every cell of the pattern, then (circle, spiral) the centre disc, in drawing order: each
// cell's box and shape, the tile chosen for its region of the cell source (one random draw per
// cell, in this order) and the region's colour go into the layout, and the renderer draws them
// (RenderCells). Only the spiral's pattern lines, when shown, are drawn into the result, first.
// With a transparent source a cell whose box centre is clear stays out, the cells before it
// counting as drawn (alpha 255 inside their shapes). Stops at the next ring or row once `running`
// is clear.
CircularOutcome LayOutCircularPattern(CircularRun& run);

// The ring grid: circles of radius j × w - w / 2 (j = 0..R - 1) as antialiased polylines.
void DrawRingGrid(Bitmap32& picture, float cx, float cy, int rings, float width, Color colour);

}  // namespace tessarik
