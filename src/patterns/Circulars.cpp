/*
 * Lays out the cells of circular, spiral and hexagonal patterns over the result picture, picks a
 * tile for each, and draws the same geometries as previews and grid lines. LayOutCircularPattern
 * clears the layout and hands a CellPlacer to the routine for the run's kind. Each routine walks
 * rings or lattice rows, builds a cell's corner points, box and outline, skips boxes off the
 * result, and calls CellPlacer::Add. Add has TileChooser::Choose measure the box in the cell
 * source and pick among the nearest tiles, then stores the shaped cell in the run's layout. Layout
 * and preview functions share the same geometry helpers, so drawn lines follow the cells; routines
 * check run.running at each ring or row and return false on a stop.
 */
#include "patterns/Circulars.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "core/Arith.h"
#include "core/Random.h"
#include "engine/MatchDistance.h"
#include "engine/Matching.h"
#include "engine/RunFeedback.h"
#include "engine/ShellSortTop.h"
#include "library/LibraryMgt.h"

namespace tessarik {

namespace {

enum : int { kTxtCircles = 242, kTxtHexagons = 243, kTxtSpiral = 245 };

constexpr float kPi = 3.14159265358979f;

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// The bounding box of the points, with right and bottom being the largest coordinates themselves,
// so Width and Height are one less than the pixel span.
template <size_t N>
Box BoxOf(const std::array<PointI, N>& points, size_t count = N) {
  Box b{points[0].x, points[0].y, points[0].x, points[0].y};
  for (size_t i = 1; i < count; ++i) {
    b.left = std::min(b.left, points[i].x);
    b.top = std::min(b.top, points[i].y);
    b.right = std::max(b.right, points[i].x);
    b.bottom = std::max(b.bottom, points[i].y);
  }
  return b;
}

// A point relative to the box's top-left.
PointI Relative(PointI p, const Box& box) { return {p.x - box.left, p.y - box.top}; }

// Measures regions of the cell source and picks a tile for each.
class TileChooser {
 public:
  // Every tile's signature is packed once, in sorted-library order, so each Choose runs the kernel
  // over one contiguous slice. keys_ and positions_ are 1-based for the sorter, distances_ 0-based
  // for the kernel, and the sorter's length is the variety clamped to 1..65535.
  explicit TileChooser(CircularRun& run)
      : run_(run), s_(run.settings), library_(run.library), kernel_(BestDistanceKernel()),
        sorter_(kMaxDistance, std::max(1, std::min(0xFFFF, s_.variety))) {
    const int n = library_.TileCount;
    packed_.resize(static_cast<size_t>(n));
    for (int p = 1; p <= n; ++p) packed_[p - 1] = PackSignature(library_.blocks[library_.SortedTile[p]]);
    keys_.assign(static_cast<size_t>(n) + 1, 0);
    positions_.assign(static_cast<size_t>(n) + 1, 0);
    distances_.assign(static_cast<size_t>(n), 0);
  }

  // The box of the cell source, edge pixels repeated where the box leaves it, measured by blocks;
  // then a random one of the V nearest tiles of the luminance window (the last one when the window
  // holds fewer).
  int Choose(const Box& box, BlockMeasurement& measured) {
    const Bitmap32& source = run_.cellSource;
    const int wc = box.Width(), hc = box.Height();
    region_.SetSize(wc, hc);
    columns_.resize(static_cast<size_t>(wc));
    // Column indices are clamped once per box, so box pixels left or right of the source repeat
    // its edge column; rows are clamped the same way below.
    for (int x = 0; x < wc; ++x) columns_[x] = std::clamp(box.left + x, 0, source.Width() - 1);
    for (int y = 0; y < hc; ++y) {
      const Pixel32* in = source.Row(std::clamp(box.top + y, 0, source.Height() - 1));
      Pixel24* out = region_.Row(y);
      for (int x = 0; x < wc; ++x) {
        const Pixel32 p = in[columns_[x]];
        out[x] = Pixel24{p.b, p.g, p.r};
      }
    }
    MeasureBlocks(region_, measured);

    // Only the range of sorted positions chosen from the cell's mean green and the luminance
    // window setting is compared.
    const PositionRange window = MatchingWindow(library_, measured.meanGreen, s_.lumWindow);
    run_.feedback.ProcessMessages();
    const PackedSignature cell = PackSignature(measured.blocks);
    const int n = window.Count();
    // window.first is a 1-based sorted position, hence the - 1 into packed_.
    kernel_(packed_.data() + (window.first - 1), n, cell, distances_.data());
    for (int i = 1; i <= n; ++i) {
      keys_[i] = distances_[i - 1];
      positions_[i] = window.first + i - 1;
    }
    // The pick is capped at the window size: with a variety of 5 and a window of 3 tiles, any draw
    // past 3 takes the third nearest.
    const int pick = std::min(1 + run_.random(s_.variety), n);
    // Only the first max(pick, min(n, variety)) positions are put in order, which is enough for
    // position pick to hold its rank.
    sorter_.Sort(keys_, positions_, n, std::max(pick, std::min(n, s_.variety)));
    return library_.SortedTile[positions_[pick]];
  }

 private:
  CircularRun& run_;
  const CircularRunSettings& s_;
  const TileLibrary& library_;
  DistanceKernel kernel_;
  ShellSortTop sorter_;
  std::vector<PackedSignature> packed_;  // sorted position p at p - 1
  std::vector<int> keys_, positions_, distances_, columns_;
  Bitmap24 region_;
};

// Puts the pattern's cells into the layout, each with its box, shape, tile and colour, in drawing
// order. With a transparent source it keeps the result's alpha as the drawing will leave it: a cell
// sets alpha 255 inside its shape, so a later cell whose box centre it covers is not left free.
class CellPlacer {
 public:
  // The alpha copy is made only for transparent sources; an empty alpha_ later tells Add to skip
  // the marking.
  explicit CellPlacer(CircularRun& run) : run_(run), chooser_(run) {
    if (!run.settings.transparency) return;
    const Bitmap32& result = run.result;
    alpha_.resize(static_cast<size_t>(result.PixelCount()));
    const Pixel32* px = result.Data();
    for (size_t i = 0; i < alpha_.size(); ++i) alpha_[i] = px[i].a;
  }

  // Whether the result will be fully transparent at the box centre when this cell is drawn
  // (outside counts as transparent).
  bool BoxCentreMasked(const Box& b) const {
    const int x = Round(b.left + b.Width() / 2.0);
    const int y = Round(b.top + b.Height() / 2.0);
    const int w = run_.result.Width(), h = run_.result.Height();
    if (x < 0 || y < 0 || x >= w || y >= h) return true;
    return alpha_[static_cast<size_t>(y) * w + x] == 0;
  }

  // Adds the cell: `outline` and `seed` relative to the box, `edges` (absolute, 0 or 2 pairs) the
  // sides drawn over it as grid lines.
  void Add(const Box& box, int column, int row, std::span<const PointI> outline, PointI seed,
           std::span<const PointI> edges = {}) {
    BlockMeasurement measured;
    const int tile = chooser_.Choose(box, measured);
    LayoutCell cell;
    cell.x = box.left;
    cell.y = box.top;
    cell.w = box.Width();
    cell.h = box.Height();
    cell.used = tile;
    cell.column = column;
    cell.row = row;
    CellShape shape;
    shape.seed = seed;
    shape.colour = MakeColor(measured.meanRed, measured.meanGreen, measured.meanBlue);
    // At most four points are taken, giving 0, 1 or 2 edges; an odd point left over is dropped.
    shape.edgeCount = static_cast<int>(std::min<size_t>(edges.size(), 4) / 2);
    for (int i = 0; i < 2 * shape.edgeCount; ++i) shape.edges[static_cast<size_t>(i)] = Relative(edges[i], box);
    // The chosen tile index is kept in the cell's used field, and the measured mean colour goes to
    // the layout as HSL and to the shape as RGB.
    run_.layout.AddShapedCell(cell, RgbToHsl(measured.meanRed, measured.meanGreen, measured.meanBlue), outline,
                              shape);
    // Marking comes after the cell is added, so the next cell's centre test already sees this one.
    if (!alpha_.empty()) MarkDrawn(box, outline, seed);
  }

 private:
  void MarkDrawn(const Box& box, std::span<const PointI> outline, PointI seed) {
    const int wc = box.Width(), hc = box.Height();
    BuildShapeMask(mask_, wc, hc, outline, seed);
    const int w = run_.result.Width(), h = run_.result.Height();
    // x0..x1 and the row bounds clip the mask to the result where the box overhangs it.
    const int x0 = std::max(0, -box.left), x1 = std::min(wc, w - box.left);
    for (int y = std::max(0, -box.top); y < hc && box.top + y < h; ++y) {
      const Pixel32* inside = mask_.Row(y);
      uint8_t* to = alpha_.data() + static_cast<size_t>(box.top + y) * w;
      for (int x = x0; x < x1; ++x) {
        // Every mask pixel other than kShapeOutside becomes opaque.
        if (!(inside[x] == kShapeOutside)) to[box.left + x] = 255;
      }
    }
  }

  CircularRun& run_;
  TileChooser chooser_;
  std::vector<uint8_t> alpha_;  // transparent sources: the result's alpha as the cells so far leave it
  Bitmap32 mask_;
};

// Outline points of an arc from `start` spanning `span` in `segments` steps (the start excluded),
// relative to the box.
void AddArc(std::vector<PointI>& outline, float cx, float cy, float start, float span, float radius, int segments,
            const Box& box) {
  // i starts at 1, so the start point is left to the caller and the end point at start + span is
  // included; a negative span walks the arc backwards.
  for (int i = 1; i <= segments; ++i) {
    const PointI p = RingPoint(cx, cy, start + static_cast<float>(i) * span / static_cast<float>(segments), radius);
    outline.push_back({p.x - box.left, p.y - box.top});
  }
}

// The disc fills the hole of radius width / 2 inside the first ring. Example: a width of 10 gives
// rho 5, a 10 × 10 box and Round(5π) = 16 outline points after the start. The start is the bottom
// point at angle 0, and point 16 returns to it, closing the outline. Column and row 0 set the disc
// apart from ring cells, which count from 1.
void CentreDisc(CircularRun& run, CellPlacer& placer, float width) {
  const CircularRunSettings& s = run.settings;
  const float rho = width / 2;
  const int size = Round(2 * rho);
  const int sides = Round(rho * kPi);
  if (size < 1 || sides < 1) return;
  std::vector<PointI> outline{{Round(rho), Round(2 * rho)}};
  for (int i = 1; i <= sides; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
    outline.push_back({Round(rho + rho * std::sin(a)), Round(rho + rho * std::cos(a))});
  }
  const int left = Round(s.cx - rho), top = Round(s.cy - rho);
  placer.Add(Box{left, top, left + size, top + size}, 0, 0, outline, PointI{Round(rho), Round(rho)});
}

// r starts at -w/2 and grows by w before each ring, so ring k spans radii (k - 1/2)w to (k +
// 1/2)w. With w = 20, ring 1 covers 10 to 30 and the centre disc the inner 10. A stop returns
// false before the disc is added.
bool CircleRoutine(CircularRun& run, CellPlacer& placer, CircularOutcome& out) {
  const CircularRunSettings& s = run.settings;
  const CircularPattern& pattern = s.pattern;
  Bitmap32& result = run.result;
  const int resultW = result.Width(), resultH = result.Height();
  const RingGeometry rg = RingCount(s.cx, s.cy, s.sourceW, s.sourceH, s.fw, s.fh, pattern.amount, resultW);
  out.rings = rg.rings;
  out.ringWidth = rg.width;
  const float w = rg.width;
  run.feedback.SetProgressMaximum(Round((s.fw + s.fh) * rg.rings / 2));
  run.feedback.SetStepText(run.feedback.Text(kTxtCircles) + "...");
  std::vector<PointI> outline;
  float r = -w / 2;
  for (int k = 1; k <= rg.rings; ++k) {
    const int cells = CircleRingCells(pattern, k, rg.rings);
    const float step = 2 * kPi / static_cast<float>(cells);
    r = r + w;
    // One step is taken off because the loop adds a step before each cell, so cell 1 starts
    // exactly at the first-cell angle.
    float phi = CircleFirstCellAngle(pattern, k, rg.rings) - step;
    run.feedback.SetProgressPosition(k);
    if (!run.running) return false;
    run.feedback.ProcessMessages();
    for (int c = 1; c <= cells; ++c) {
      phi = phi + step;
      // The corners are inner start, outer start, outer end and inner end, plus the outer arc's
      // point farthest along an axis, so the box holds the whole arc and not only its corners.
      const std::array<PointI, 5> p{RingPoint(s.cx, s.cy, phi, r), RingPoint(s.cx, s.cy, phi, r + w),
                                    RingPoint(s.cx, s.cy, phi + step, r + w), RingPoint(s.cx, s.cy, phi + step, r),
                                    OuterBulgePoint(s.cx, s.cy, phi, step, r + w)};
      const Box box = BoxOf(p);
      // Boxes wholly off the result are skipped before the transparency test, and only cells that
      // get placed are counted.
      if (box.right < 0 || box.bottom < 0 || box.left > resultW || box.top > resultH) continue;
      if (s.transparency && placer.BoxCentreMasked(box)) continue;
      if (box.Width() < 1 || box.Height() < 1) continue;
      ++out.cells;
      // The outline runs down the start side, along the outer arc to its end, to the inner end,
      // then back along the inner arc to the first point. Each arc gets about one point per 2
      // pixels of length, at least 2.
      outline.assign({Relative(p[0], box), Relative(p[1], box)});
      AddArc(outline, s.cx, s.cy, phi, step, r + w, std::max(2, Round((r + w) * step / 2)), box);
      outline.push_back(Relative(p[3], box));
      AddArc(outline, s.cx, s.cy, phi + step, -step, r, std::max(2, Round(step * r / 2)), box);
      // Seeded on the cell's middle arc: the box centre of a wide inner cell can lie outside it.
      const PointI seed = RingPoint(s.cx, s.cy, phi + step / 2, r + w / 2);
      // The two radial sides, as point pairs, are drawn over the cell as grid lines.
      const std::array<PointI, 4> edges{p[0], p[1], p[3], p[2]};
      placer.Add(box, k, c, outline, Relative(seed, box), edges);
    }
  }
  CentreDisc(run, placer, w);
  return true;
}

// Each ring is cut at d + 1 spoke angles that turn by tau per pixel of radius, so the cuts slope
// from ring to ring. Only rings 1..R - 1 get cells, while DrawSpiralPreview draws all R ring
// lines.
bool SpiralRoutine(CircularRun& run, CellPlacer& placer, CircularOutcome& out) {
  const CircularRunSettings& s = run.settings;
  const CircularPattern& pattern = s.pattern;
  const Bitmap32& result = run.result;
  const int resultW = result.Width(), resultH = result.Height();
  const RingGeometry rg = RingCount(s.cx, s.cy, s.sourceW, s.sourceH, s.fw, s.fh, pattern.amount, resultW);
  out.rings = rg.rings;
  out.ringWidth = rg.width;
  const float w = rg.width;
  const int turn = Round(static_cast<double>(s.sourceW) * pattern.angle / resultW);
  // turn scales the pattern angle from result to source pixels; tau is then the twist in radians
  // per pixel of radius.
  const float tau = static_cast<float>(turn) / kPi / 5000;
  const int d = std::max(1, pattern.density);
  const float c = 2 * kPi / static_cast<float>(d);
  run.feedback.SetProgressMaximum(Round((s.fw + s.fh) * rg.rings / 2));
  run.feedback.SetStepText(run.feedback.Text(kTxtSpiral) + "...");
  std::vector<float> phis(static_cast<size_t>(d) + 2);
  std::vector<int> bounds;
  std::vector<PointI> outline;
  float r = -w / 2;
  for (int i = 1; i <= rg.rings - 1; ++i) {
    r = r + w;
    // Spoke d + 1 lies one full turn past spoke 1, closing the ring.
    for (int j = 1; j <= d + 1; ++j) phis[j] = tau * r + static_cast<float>(j - 1) * c;
    const int g = SpiralGroup(pattern.balance, i);
    run.feedback.SetProgressPosition(i);
    if (!run.running) return false;
    run.feedback.ProcessMessages();
    // The cell bounds are spoke 1, every spoke divisible by the group g, and spoke d + 1. Example:
    // d = 8 and g = 3 give bounds 1, 3, 6, 9, so the cells are two, three and three spokes wide.
    bounds.assign(1, 1);
    for (int j = 2; j <= d; ++j) {
      if (j % g == 0) bounds.push_back(j);
    }
    bounds.push_back(d + 1);
    // o is the twist over the ring's width, so the outer corners sit that far round from the inner
    // ones.
    const float o = tau * w;
    for (size_t b = 1; b < bounds.size(); ++b) {
      const float ps = phis[bounds[b - 1]], pe = phis[bounds[b]];
      const std::array<PointI, 5> p{RingPoint(s.cx, s.cy, ps, r), RingPoint(s.cx, s.cy, ps + o, r + w),
                                    RingPoint(s.cx, s.cy, pe + o, r + w), RingPoint(s.cx, s.cy, pe, r),
                                    OuterBulgePoint(s.cx, s.cy, ps + o, pe - ps, r + w)};
      const Box box = BoxOf(p);
      const int wc = box.Width(), hc = box.Height();
      // A transparent source relies on the centre test alone, which also rejects boxes whose
      // centre falls outside the result. Otherwise, boxes more than twice their size off the left
      // or top, or more than their size past the right or bottom, are dropped.
      if (s.transparency) {
        if (placer.BoxCentreMasked(box)) continue;
      } else if (box.left < -2 * wc || box.top < -2 * hc || box.left > resultW + wc || box.top > resultH + hc) {
        continue;
      }
      if (wc < 1 || hc < 1) continue;  // nothing to draw
      ++out.cells;
      outline.assign({Relative(p[0], box), Relative(p[1], box)});
      AddArc(outline, s.cx, s.cy, ps + o, pe - ps, r + w, std::max(2, Round((pe - ps) * (r + w) / 2)), box);
      outline.push_back(Relative(p[3], box));
      AddArc(outline, s.cx, s.cy, pe, -(pe - ps), r, std::max(2, Round((pe - ps) * r / 2)), box);
      // Seeded in the middle of the cell (its mid radius, halfway between its slanted sides): a
      // point just inside the outer arc can fall on the 2-pixel outline, and the cell stays empty.
      const PointI seed = RingPoint(s.cx, s.cy, ps + o / 2 + (pe - ps) / 2, r + w / 2);
      const std::array<PointI, 4> edges{p[0], p[1], p[3], p[2]};
      placer.Add(box, i, static_cast<int>(b), outline, Relative(seed, box), edges);
    }
  }
  CentreDisc(run, placer, w);
  return true;
}

// Hexagons start at odd lattice rows k and each spans rows k..k+3. Corners are mapped from lattice
// to result coordinates with hexScale and the offsets before any box test.
bool HexagonRoutine(CircularRun& run, CellPlacer& placer, CircularOutcome& out) {
  const CircularRunSettings& s = run.settings;
  const HexLattice& lattice = run.lattice;
  const Bitmap32& result = run.result;
  const int resultW = result.Width(), resultH = result.Height();
  run.feedback.SetProgressMaximum(lattice.cols);
  run.feedback.SetStepText(run.feedback.Text(kTxtHexagons) + "...");
  std::array<PointI, 6> corners;
  std::vector<PointI> outline;
  for (int k = 1; k < lattice.rows - 2; k += 2) {
    run.feedback.SetProgressPosition(k);
    if (!run.running) return false;
    run.feedback.ProcessMessages();
    for (int a = 1; a <= lattice.cols - 1; ++a) {
      ++out.cells;
      if (!HexagonCorners(lattice, a, k, corners)) continue;
      for (PointI& p : corners) {
        p = {Round(p.x * s.hexScale - s.hexOffX), Round(p.y * s.hexScale - s.hexOffY)};
      }
      const Box box = BoxOf(corners);
      if (s.transparency && placer.BoxCentreMasked(box)) continue;
      if (box.left > resultW || box.top > resultH || box.right < 0 || box.bottom < 0) continue;
      // Boxes more than two cell widths above or left of the result are dropped as well; cellW is
      // used for both directions.
      if (box.left < -2 * s.cellW || box.top < -2 * s.cellW) continue;
      if (box.Width() < 1 || box.Height() < 1) continue;
      run.feedback.ProcessMessages();
      outline.clear();
      for (const PointI& p : corners) outline.push_back(Relative(p, box));
      // The first corner is repeated to close the outline, and the box centre serves as the seed.
      outline.push_back(outline.front());
      placer.Add(box, a, k, outline, PointI{Round(box.Width() / 2.0), Round(box.Height() / 2.0)});
    }
  }
  return true;
}

}  // namespace

RingGeometry RingCount(float cx, float cy, int sourceW, int sourceH, float fw, float fh, int amount, int pictureW) {
  if (fw <= 0) fw = 1;
  if (fh <= 0) fh = 1;
  const float ws = static_cast<float>(sourceW), hs = static_cast<float>(sourceH);
  const float dx = std::max(cx, ws - cx) / fw;
  const float dy = std::max(cy, hs - cy) / fh;
  const float longer = std::max(dx, dy);
  RingGeometry g;
  g.rings = longer > 0 ? Round(static_cast<float>(amount) * 1.15f * std::sqrt(dx * dx + dy * dy) / longer) : 0;
  g.width = amount > 0 && sourceW > 0
                ? ws / static_cast<float>(amount) / fw * (static_cast<float>(pictureW) / ws)
                : 0.0f;
  return g;
}

// Angle 0 points down from the centre (+y), and angles grow towards +x.
PointI RingPoint(float cx, float cy, float angle, float radius) {
  return {Round(cx + radius * std::sin(angle)), Round(cy + radius * std::cos(angle))};
}

// Only π/2, π, 3π/2 and 2π are tested. When one lies strictly inside the arc, the ring point there
// is the arc's extreme in x or y and widens the box; if several do, the last one wins. Otherwise
// the arc's midpoint is used.
PointI OuterBulgePoint(float cx, float cy, float start, float span, float radius) {
  int quarter = 0;
  for (int q = 1; q <= 4; ++q) {
    const float turn = static_cast<float>(q) * kPi / 2;
    if (start < turn && turn < start + span) quarter = q;
  }
  return quarter > 0 ? RingPoint(cx, cy, static_cast<float>(quarter) * kPi / 2, radius)
                     : RingPoint(cx, cy, start + span / 2, radius);
}

// de is the density rounded down to even, at least 2 (7 gives 6, 1 gives 2). Outside angle mode,
// share runs from base towards balance as the ring grows. Example: density 12, balance 3 and ring
// 5 of 10 give 0.5236 + (3 - 0.5236) × 0.5 ≈ 1.762, and Round(12 × 1.762) = 21 cells. In angle
// mode every ring has de cells.
int CircleRingCells(const CircularPattern& pattern, int k, int rings) {
  const int de = std::max(2, 2 * (pattern.density / 2));
  const float base = std::min(2 * kPi / static_cast<float>(de), 1.0f);
  const float share = pattern.angleMode
                          ? 1.0f
                          : base + (static_cast<float>(pattern.balance) - base) * static_cast<float>(k) /
                                       static_cast<float>(std::max(1, rings));
  return std::max(1, Round(static_cast<float>(de) * share));
}

// In angle mode, rings alternate a twist of angle / 200 of a step, positive on even rings: angle
// 100 turns ring 2 half a step one way and ring 3 half a step the other. Otherwise each ring
// starts half a step in. The extra step matches callers that subtract one before the first cell.
float CircleFirstCellAngle(const CircularPattern& pattern, int k, int rings) {
  const float step = 2 * kPi / static_cast<float>(CircleRingCells(pattern, k, rings));
  const float twist = static_cast<float>(pattern.angle) / 200 * step * (k % 2 == 0 ? 1.0f : -1.0f);
  const float start = pattern.angleMode ? twist : step / 2;
  return start + step;
}

// Balance 12 gives 6 on ring 1 (clamped from 12), 4 on ring 3, and 1 from ring 7 on.
int SpiralGroup(int balance, int ring) { return std::clamp(balance / std::max(1, ring), 1, 6); }

// stretch is 1 at angle 0 and 1.75 at angle 50. Example: an 800 × 600 view, angle 0 and amount 16
// give n = 20, Round(600 × 2.25 / 800 × 20) = 34 rows, 20 columns, dx = 50 and dy = 900 / 32 ≈
// 28.1.
HexGeometry HexagonGeometry(int viewW, int viewH, const CircularPattern& pattern) {
  HexGeometry g;
  const float a = static_cast<float>(pattern.angle) / 50;
  g.stretch = 0.25f * a * a + 0.5f * a + 1;
  g.n = pattern.amount + 4;
  const float wv = static_cast<float>(std::max(1, viewW)), hv = static_cast<float>(viewH);
  g.rows = Round(hv * g.stretch * 1.5f * 1.5f / wv * static_cast<float>(g.n));
  g.cols = Round(static_cast<float>(g.n) / g.stretch);
  g.dx = wv * g.stretch / static_cast<float>(std::max(1, pattern.amount));
  // Two rows or fewer give no hexagon; the spacing stays finite for them.
  g.dy = hv * 1.5f / static_cast<float>(std::max(1, g.rows - 2));
  return g;
}

// Rows repeat in groups of four. The second and third rows of a group shift right by dx / 2, the
// first drops by dy / 2 and the fourth rises by dy / 2. Each group starting at row i is lifted by
// (i - 1) dy / 4, e.g. by dy for the group at row 5. Column j sits at (j - 2) dx, so column 1
// starts one spacing left of the view, and rows likewise.
void BuildHexLattice(const HexGeometry& g, int viewW, int viewH, int displacement, RandomGenerator& random,
                     HexLattice& lattice) {
  lattice.cols = std::max(0, g.cols);
  lattice.rows = std::max(0, g.rows);
  lattice.viewW = viewW;
  lattice.viewH = viewH;
  lattice.points.assign(static_cast<size_t>(lattice.cols + 1) * (lattice.rows + 1), PointI{});
  const float share = static_cast<float>(displacement) / 180;
  float lift = 0;
  for (int i = 1; i <= lattice.rows; ++i) {
    const int m = i % 4;
    const float ox = (m == 2 || m == 3) ? g.dx / 2 : 0.0f;
    const float oy = m == 1 ? g.dy / 2 : m == 0 ? -g.dy / 2 : 0.0f;
    if (m == 1) lift = static_cast<float>(i - 1) * g.dy / 4;
    for (int j = 1; j <= lattice.cols; ++j) {
      // Two draws are made per point, row by row, so the lattice depends on that sequence of the
      // generator; displacement / 180 scales each draw's share of the spacing.
      const int r1 = random(100);
      const int r2 = random(100);
      const float jx = static_cast<float>(r1) * share / 100 * g.dx;
      const float jy = static_cast<float>(r2) * share / 100 * g.dy;
      lattice.At(j, i) = {Round(static_cast<float>(j - 2) * g.dx + ox + jx),
                          Round(static_cast<float>(i - 2) * g.dy + oy - lift + jy)};
    }
  }
}

bool HexagonCorners(const HexLattice& lattice, int a, int k, std::array<PointI, 6>& corners) {
  // Rows with k mod 4 equal to 0 or 1 take the neighbour column to the left, the others the right.
  // Corners run down column a over rows k..k+3, then back up the neighbour column over rows k + 2
  // and k + 1. The function returns false when any corner lies outside the lattice.
  const int v = (k % 4 == 0 || k % 4 == 1) ? -1 : 1;
  if (a < 1 || a + v < 1 || a > lattice.cols || a + v > lattice.cols || k < 1 || k + 3 > lattice.rows) return false;
  corners = {lattice.At(a, k), lattice.At(a, k + 1), lattice.At(a, k + 2),
             lattice.At(a, k + 3), lattice.At(a + v, k + 2), lattice.At(a + v, k + 1)};
  return true;
}

void DrawHexagonGrid(Bitmap32& picture, const HexLattice& lattice, Color colour, float scale, float offX, float offY) {
  std::array<PointI, 6> corners;
  // Same lattice rows, columns and corner rule as HexagonRoutine, so the lines follow the cells
  // for the same scale and offsets.
  for (int k = 1; k < lattice.rows - 2; k += 2) {
    for (int a = 1; a <= lattice.cols - 1; ++a) {
      if (!HexagonCorners(lattice, a, k, corners)) continue;
      for (int e = 0; e < 6; ++e) {
        const PointI p = corners[e], q = corners[(e + 1) % 6];
        DrawLineAntialiased(picture, static_cast<float>(p.x) * scale - offX, static_cast<float>(p.y) * scale - offY,
                            static_cast<float>(q.x) * scale - offX, static_cast<float>(q.y) * scale - offY, colour);
      }
    }
  }
}

void DrawCirclePreview(Bitmap32& picture, const CircularPattern& pattern, float cx, float cy, int sourceW,
                       int sourceH, Pixel32 colour, RandomGenerator& random) {
  const RingGeometry rg = RingCount(cx, cy, sourceW, sourceH, 1, 1, pattern.amount, picture.Width());
  const float w = rg.width;
  std::vector<PointI> outline;
  float r = -w / 2;
  for (int k = 1; k <= rg.rings; ++k) {
    const int cells = CircleRingCells(pattern, k, rg.rings);
    const float step = 2 * kPi / static_cast<float>(cells);
    r = r + w;
    // Outside angle mode the preview's start phase is random, within two steps.
    float phi = pattern.angleMode ? CircleFirstCellAngle(pattern, k, rg.rings) - step
                                  : static_cast<float>(random(200)) / 100 * step;
    // Arcs here get one point per 10 pixels, coarser than the layout's one per 2.
    const int outer = std::max(2, Round((r + w) * step / 10));
    const int inner = std::max(2, Round(step * r / 10));
    for (int c = 1; c <= cells; ++c) {
      phi = phi + step;
      outline.assign({RingPoint(cx, cy, phi, r), RingPoint(cx, cy, phi, r + w)});
      for (int i = 1; i <= outer; ++i) outline.push_back(RingPoint(cx, cy, phi + i * step / outer, r + w));
      outline.push_back(RingPoint(cx, cy, phi + step, r));
      for (int i = 1; i <= inner; ++i) outline.push_back(RingPoint(cx, cy, phi + step - i * step / inner, r));
      DrawPolyline(picture, outline, colour);
    }
  }
}

void DrawSpiralPreview(Bitmap32& picture, const CircularPattern& pattern, float cx, float cy, int sourceW,
                       int sourceH, Pixel32 colour) {
  const RingGeometry rg = RingCount(cx, cy, sourceW, sourceH, 1, 1, pattern.amount, std::max(1, picture.Width()));
  const int turn = Round(static_cast<double>(sourceW) * pattern.angle / std::max(1, picture.Width()));
  const float tau = static_cast<float>(turn) / kPi / 5000;
  const int d = std::max(1, pattern.density);
  const float c = 2 * kPi / static_cast<float>(d);
  // The point table: ring i = 1..R, point j = 1..D + 1.
  const int stride = d + 2;
  std::vector<PointI> table(static_cast<size_t>(rg.rings + 1) * stride);
  float r = -rg.width / 2;
  for (int i = 1; i <= rg.rings; ++i) {
    r = r + rg.width;
    for (int j = 1; j <= d + 1; ++j) {
      table[static_cast<size_t>(i) * stride + j] = RingPoint(cx, cy, tau * r + static_cast<float>(j - 1) * c, r);
    }
    // Each ring's polyline joins its d + 1 points, the last one a full turn from the first.
    DrawPolyline(picture, std::span<const PointI>(table.data() + static_cast<size_t>(i) * stride + 1, d + 1), colour);
  }
  for (int i = 1; i <= rg.rings - 1; ++i) {
    const int g = SpiralGroup(pattern.balance, i);
    for (int j = 1; j <= d; ++j) {
      // The same cell bounds as SpiralRoutine: spoke 1 and every spoke divisible by the group.
      if (j != 1 && j % g != 0) continue;
      const PointI a = table[static_cast<size_t>(i) * stride + j], b = table[static_cast<size_t>(i + 1) * stride + j];
      DrawLine(picture, a.x, a.y, b.x, b.y, colour);
    }
  }
}

void DrawRingGrid(Bitmap32& picture, float cx, float cy, int rings, float width, Color colour) {
  for (int j = 0; j <= rings - 1; ++j) {
    // j = 0 gives a negative radius of -width / 2; fabs and the sign flip of sin and cos still
    // draw that circle round the centre disc. Each circle gets 10 segments per pixel of radius, so
    // width 20 draws 100 segments at radius 10.
    const float rho = static_cast<float>(j) * width - width / 2;
    const float around = std::fabs(10 * rho);
    const int n = Round(around);
    // A zero radius has no circumference and is skipped.
    if (around <= 0) continue;
    float px = static_cast<float>(Round(cx)), py = static_cast<float>(Round(cy + rho));
    for (int t = 0; t <= n; ++t) {
      const float phi = 2 * static_cast<float>(t) * kPi / around;
      const float qx = static_cast<float>(Round(cx + rho * std::sin(phi)));
      const float qy = static_cast<float>(Round(cy + rho * std::cos(phi)));
      DrawLineAntialiased(picture, px, py, qx, qy, colour);
      px = qx;
      py = qy;
    }
  }
}

CircularOutcome LayOutCircularPattern(CircularRun& run) {
  CircularOutcome out;
  run.layout.Clear();
  // With no tiles, the layout stays empty and the default outcome is returned.
  if (run.library.TileCount < 1) return out;
  const CircularRunSettings& s = run.settings;
  // The spiral's lines lie under its cells, and count as drawn for a transparent source.
  if (s.kind == CircularKind::Spiral && s.showPattern) {
    DrawSpiralPreview(run.result, s.pattern, s.cx, s.cy, s.sourceW, s.sourceH, ColorToPixel(s.gridColor));
  }
  // The placer copies the result's alpha when it is built, so it must be built after the spiral
  // lines are drawn.
  CellPlacer placer(run);
  switch (s.kind) {
    // complete is false when the run was stopped part way.
    case CircularKind::Circle: out.complete = CircleRoutine(run, placer, out); break;
    case CircularKind::Spiral: out.complete = SpiralRoutine(run, placer, out); break;
    case CircularKind::Hexagons: out.complete = HexagonRoutine(run, placer, out); break;
  }
  return out;
}

}  // namespace tessarik
