/*
 * Predicts which tile brightness each cell of a grey source will get, and uses that prediction to
 * hand out tiles. AnalyseGray shrinks the source to one pixel per cell, counts cell and tile
 * levels, gives the sorted source slots the tile levels in the same order, then rebuilds the
 * picture of levels and improves it with 2×2 block swaps. These steps must run in that order,
 * since each fills fields the next reads. The drawing functions, BlackAndWhitePass and
 * AutoColorizeAmount all read the finished analysis.
 */
#include "engine/GrayEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>

#include "core/Arith.h"
#include "engine/EngineRun.h"
#include "engine/Matching.h"
#include "imaging/Adjust.h"
#include "imaging/Functions32.h"

namespace tessarik {

namespace {

constexpr float kVarietyPeak = 0.1f;  // variety swaps only when no bin holds a tenth of the items
constexpr int kNoBlockCost = 10000;
constexpr int kNeighbourRounds = 5;
constexpr int kLeastAutoAmount = 25;
constexpr int kGrayScaleHeight = 25;

// Luminance is divided by 100 and rounded, so 12740 lands on level 127; values out of range clamp
// to the first or last level.
int TileLevel(int luminance) { return std::clamp(Round(luminance / 100.0), 0, kLevels - 1); }

Pixel32 Grey(int level) {
  const auto v = static_cast<uint8_t>(level);
  return Pixel32{v, v, v, 255};
}

// The 24 orders of the four block positions (0 top-left, 1 top-right, 2 bottom-left,
// 3 bottom-right), 1234 first and 4321 last: order o puts the level of position o[i] at i.
using BlockOrder = std::array<int, 4>;
// next_permutation from the sorted order yields the orders lexicographically, so index 0 is the
// identity, meaning "leave the block alone".
std::array<BlockOrder, 24> MakeBlockOrders() {
  std::array<BlockOrder, 24> orders{};
  BlockOrder order{0, 1, 2, 3};
  for (BlockOrder& o : orders) {
    o = order;
    std::next_permutation(order.begin(), order.end());
  }
  return orders;
}
const std::array<BlockOrder, 24> kBlockOrders = MakeBlockOrders();

// Fills the rectangle x0..x1, y0..y1 (both inclusive) of `picture`, clipped to it.
void FillInclusive(Bitmap32& picture, int x0, int y0, int x1, int y1, Pixel32 colour) {
  // After clipping, a rectangle wholly outside gives x0 > x1 or y0 > y1, and the loops draw
  // nothing.
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, picture.Width() - 1);
  y1 = std::min(y1, picture.Height() - 1);
  for (int y = y0; y <= y1; ++y) {
    Pixel32* row = picture.Row(y);
    for (int x = x0; x <= x1; ++x) row[x] = colour;
  }
}

}  // namespace

Bitmap32 MakeSourceCells(const Bitmap32& source, int cols, int rows, const GraySettings& settings) {
  if (source.Empty() || cols <= 0 || rows <= 0) return Bitmap32();
  Bitmap32 cells = Resized(source, cols, rows, Resampler::Triangle);
  if (settings.brightness != 0 || settings.contrast != 0 || settings.saturation != 0) {
    AdjustBrightnessContrastSaturation(cells, settings.brightness, settings.contrast, settings.saturation);
  }
  return cells;
}

void ComputeGrayHistograms(GrayAnalysis& a, const TileLibrary& library) {
  const int cells = a.Cells();
  a.S.fill(0);
  a.L.fill(0);
  a.S64.fill(0);
  a.L64.fill(0);
  a.cellGrey.assign(static_cast<size_t>(cells) + 1, 0);
  for (int x = 0; x < a.cols; ++x) {
    for (int y = 0; y < a.rows; ++y) {
      // The green channel gives the level; cellGrey uses column-major cell numbers, so x = 2, y =
      // 1 with 10 rows is cell 22.
      const int grey = a.sourceCells.At(x, y).g;
      a.cellGrey[static_cast<size_t>(x * a.rows + y + 1)] = grey;
      ++a.S[grey];
    }
  }
  a.tileCount = library.TileCount;
  for (int s = 1; s <= library.TileCount; ++s) ++a.L[TileLevel(library.SortedLum[s])];
  for (int i = 0; i < kLevels; ++i) {
    // Four neighbouring levels share one coarse bin numbered from 1: levels 12..15 fall in bin 4.
    a.S64[i / 4 + 1] += a.S[i];
    a.L64[i / 4 + 1] += a.L[i];
  }
  const int peakS = *std::max_element(a.S64.begin() + 1, a.S64.end());
  const int peakL = *std::max_element(a.L64.begin() + 1, a.L64.end());
  // Ps and Pl are the share held by the fullest coarse bin: 80 of 1000 cells is 0.08, below
  // kVarietyPeak.
  a.Ps = cells > 0 ? static_cast<float>(peakS) / static_cast<float>(cells) : 0.0f;
  a.Pl = a.tileCount > 0 ? static_cast<float>(peakL) / static_cast<float>(a.tileCount) : 0.0f;
}

void MatchGrayHistograms(GrayAnalysis& a, RandomGenerator& random) {
  const int cells = a.Cells();
  const int n = a.tileCount;
  a.M = 2;
  for (int i = 0; i < kLevels; ++i) {
    // Scales the tile count at a level to the cells: 3 of 200 tiles with 1000 cells gives 15
    // slots.
    a.E[i] = n > 0 ? Round(static_cast<double>(cells) * a.L[i] / n) : 0;
    a.M = std::max({a.M, a.S[i], a.E[i]});
  }

  // The source slots in row order (level 0 first, left to right) take the levels of the tile
  // slots in the same order; those beyond the last tile slot keep their own level.
  a.rowStart[0] = 0;
  // A prefix sum, so the slots of level j are assignment[rowStart[j] .. rowStart[j + 1] - 1].
  for (int j = 0; j < kLevels; ++j) a.rowStart[j + 1] = a.rowStart[j] + a.S[j];
  a.assignment.assign(static_cast<size_t>(cells), 0);
  int tileLevel = 0, usedOfLevel = 0;
  for (int j = 0; j < kLevels; ++j) {
    for (int k = 0; k < a.S[j]; ++k) {
      // Skips tile levels whose quota is used up; because E is rounded, leftover source slots fall
      // to the else branch.
      while (tileLevel < kLevels && usedOfLevel >= a.E[tileLevel]) {
        ++tileLevel;
        usedOfLevel = 0;
      }
      int& slot = a.assignment[static_cast<size_t>(a.rowStart[j] + k)];
      if (tileLevel < kLevels) {
        slot = tileLevel;
        ++usedOfLevel;
      } else {
        slot = j;
      }
    }
  }

  // Variety: with no dominant bin on either side, levels are swapped with those k levels up, so
  // that neighbouring source levels do not all take the same tile level.
  if (a.Ps < kVarietyPeak && a.Pl < kVarietyPeak) {
    // 2 × distBar - 4 rounds, so a distBar of 2 or less gives none.
    const int rounds = 2 * a.settings.distBar - 4;
    for (int k = 1; k <= rounds; ++k) {
      for (int l = 0; l + k <= kLevels - 1; ++l) {
        const int other = a.S[l + k];
        if (other == 0) continue;
        for (int m = 0; m < a.S[l]; ++m) {
          // Each slot of row l trades with one of row l + k's slots, picked by random(other).
          std::swap(a.assignment[static_cast<size_t>(a.rowStart[l] + m)],
                    a.assignment[static_cast<size_t>(a.rowStart[l + k] + random(other))]);
        }
      }
    }
  }

  // C counts the unused slots of each level; ReconstructGray consumes it.
  a.C = a.S;

  double deviationSum = 0;
  int rowsWithSlots = 0;
  for (int i = 0; i < kLevels; ++i) {
    if (a.S[i] == 0) continue;
    int64_t sum = 0;
    for (int k = 0; k < a.S[i]; ++k) sum += a.Slot(i, k);
    // A row's deviation is the distance between its level and the mean tile level it received.
    deviationSum += std::abs(i - static_cast<double>(sum) / a.S[i]);
    ++rowsWithSlots;
  }
  a.D = rowsWithSlots > 0 ? Round(deviationSum / rowsWithSlots) : 0;
  a.quality = GrayQuality(a.D);
}

// 100 for no deviation, 75 for a deviation of 64.
int GrayQuality(int deviation) { return 100 - Round(deviation / 2.56); }

void RefineGrayBlocks(Bitmap32& picture, const Bitmap32& source, int t) {
  // Odd passes start the 2×2 blocks at 1 and even passes at 0, so alternate passes straddle the
  // previous blocks' borders.
  const int o = t % 2;
  for (int x = o; x < picture.Width() - 1; x += 2) {
    for (int y = o; y < picture.Height() - 1; y += 2) {
      const std::array<int, 4> level{picture.At(x, y).r, picture.At(x + 1, y).r, picture.At(x, y + 1).r,
                                     picture.At(x + 1, y + 1).r};
      const std::array<int, 4> wanted{source.At(x, y).r, source.At(x + 1, y).r, source.At(x, y + 1).r,
                                      source.At(x + 1, y + 1).r};
      int best = kNoBlockCost, bestOrder = 0;
      // The strict < keeps the earliest order on ties, so a block is only rearranged when some
      // order is strictly closer to the source's four levels.
      for (int k = 0; k < 24; ++k) {
        const BlockOrder& order = kBlockOrders[static_cast<size_t>(k)];
        int cost = 0;
        for (int i = 0; i < 4; ++i) cost += std::abs(level[order[i]] - wanted[i]);
        if (cost < best) {
          best = cost;
          bestOrder = k;
        }
      }
      if (bestOrder == 0) continue;
      const BlockOrder& order = kBlockOrders[static_cast<size_t>(bestOrder)];
      picture.At(x, y) = Grey(level[order[0]]);
      picture.At(x + 1, y) = Grey(level[order[1]]);
      picture.At(x, y + 1) = Grey(level[order[2]]);
      picture.At(x + 1, y + 1) = Grey(level[order[3]]);
    }
  }
}

void ReconstructGray(GrayAnalysis& a) {
  a.reconstruction = a.sourceCells;
  // The rows were built from the green levels; a cell is placed by its red level, which is the
  // same for grey sources. A red level with no slot left keeps its own level.
  for (int x = 0; x < a.cols; ++x) {
    for (int y = 0; y < a.rows; ++y) {
      const int h = a.reconstruction.At(x, y).r;
      int level = h;
      // Each cell takes the last unused slot of its level's row; once C[h] is 0 or less, the cell
      // keeps its own level.
      if (a.C[h] > 0) level = a.Slot(h, a.C[h] - 1);
      --a.C[h];
      a.reconstruction.At(x, y) = Grey(level);
    }
  }
  // qBar + 1 passes: a qBar of 2 gives passes 1, 2 and 3, with block offsets 1, 0 and 1.
  for (int t = 1; t <= a.settings.qBar + 1; ++t) RefineGrayBlocks(a.reconstruction, a.sourceCells, t);
}

GrayAnalysis AnalyseGray(const Bitmap32& source, int cols, int rows, const TileLibrary& library,
                         const GraySettings& settings, RandomGenerator& random) {
  GrayAnalysis a;
  a.settings = settings;
  a.sourceCells = MakeSourceCells(source, cols, rows, settings);
  if (a.sourceCells.Empty()) return a;
  a.cols = cols;
  a.rows = rows;
  ComputeGrayHistograms(a, library);
  MatchGrayHistograms(a, random);
  ReconstructGray(a);
  return a;
}

Bitmap32 DrawGrayHistograms(const GrayAnalysis& a, int w, int h, Color background, bool trueRatio) {
  Bitmap32 picture(std::max(w, 1), std::max(h, 1), ColorToPixel(background));
  if (w < 1 || h < 1) return picture;
  const int cells = a.Cells();
  const int n = a.tileCount;
  float fs = 1, fl = 1;
  if (trueRatio && cells > 0 && n > 0) {
    const float r = static_cast<float>(cells) / static_cast<float>(n);
    // When cells outnumber tiles, the library bars become L64 / cells, on the source bars' scale:
    // 2000 cells and 500 tiles give r = 4.
    if (r > 1) {
      fl = r;
    } else {
      fs = r;
    }
  }
  // The larger peak share sets the scale, so the tallest bar reaches 100 / 1.5, about 67 pixels
  // from the middle line.
  const float width = 1.5f * std::max(a.Ps, a.Pl);
  const int mid = Round(h / 2.0);
  if (width > 0) {
    for (int q = 1; q <= kGrayBins; ++q) {
      const int x0 = Round(w * 4.0 * (q - 1) / 255.0);
      const int x1 = Round(w * 4.0 * q / 255.0);
      if (cells > 0 && a.S64[q] > 0) {
        const int top = Round(mid - 100.0f / width * static_cast<float>(a.S64[q]) / static_cast<float>(cells) / fs) - 2;
        FillInclusive(picture, x0, top, x1, mid - 2, ColorToPixel(kSourceBarColor));
      }
      if (n > 0 && a.L64[q] > 0) {
        const int bottom = Round(100.0f / width * static_cast<float>(a.L64[q]) / static_cast<float>(n) / fl + mid) + 1;
        FillInclusive(picture, x0, mid + 1, x1, bottom, ColorToPixel(kLibraryBarColor));
      }
    }
  }
  const Pixel32 line = ColorToPixel(kHistogramLineColor);
  FillInclusive(picture, 0, mid - 1, w - 1, mid - 1, line);
  FillInclusive(picture, 0, 0, w - 1, 0, line);
  FillInclusive(picture, 0, h - 1, w - 1, h - 1, line);
  FillInclusive(picture, 0, 0, 0, h - 1, line);
  FillInclusive(picture, w - 1, 0, w - 1, h - 1, line);
  return picture;
}

Bitmap32 DrawGrayScale(int w) {
  Bitmap32 picture(std::max(w, 1), kGrayScaleHeight, Grey(0));
  for (int q = 0; q < kLevels; ++q) {
    // The band ends where the next begins.
    FillInclusive(picture, Round(w * (q - 1) / 255.0), 0, Round(w * q / 255.0) - 1, kGrayScaleHeight - 1, Grey(q));
  }
  return picture;
}

Bitmap32 DrawGrayReconstruction(const GrayAnalysis& a, int maxW, int maxH) {
  if (!a.Valid()) return Bitmap32();
  // Keeps the grid's proportions: 40 × 30 cells inside 400 × 400 gives scale 10, so the picture is
  // 400 × 300.
  const double scale = std::min(static_cast<double>(maxW) / a.cols, static_cast<double>(maxH) / a.rows);
  const int w = std::max(1, Round(a.cols * scale));
  const int h = std::max(1, Round(a.rows * scale));
  return Resized(a.reconstruction, w, h, Resampler::Nearest);
}

void BlackAndWhitePass(EngineRun& run, const PassGrid& grid, const GrayAnalysis& a) {
  TilePlan& plan = run.plan;
  CandidateTable& table = plan.candidates;
  const int n = run.library.TileCount;
  // The index of the last rank, where this pass writes its tiles.
  const int ranks = table.Ranks() - 1;  // 2V
  // The analysis must match this grid; otherwise, or with no tiles, no ranks or no reconstruction,
  // nothing changes.
  if (a.cols != grid.cols || a.rows != grid.rows || n < 1 || ranks < 1 || a.reconstruction.Empty()) return;
  const int cells = grid.Cells();

  auto takeRank = [&](int c, int r) {
    table.SetValue(0, c, CandidateTable::kTileValue, static_cast<uint16_t>(r));
    plan.chosenTile[static_cast<size_t>(c)] = table.Tile(r, c);
  };

  // The cells waiting for a tile, per target level, in cell order.
  std::array<std::deque<int>, kLevels> waiting;
  for (int x = 0; x < grid.cols; ++x) {
    for (int y = 0; y < grid.rows; ++y) {
      const int c = x * grid.rows + y + 1;
      const int level = a.reconstruction.At(x, y).r;
      // Only cells with a target level above 0 and a first candidate wait; the others keep their
      // rank.
      if (level > 0 && table.Tile(1, c) != 0) waiting[level].push_back(c);
    }
  }
  // 1000 cells and 200 tiles give 7 rounds, so each tile goes to at most 7 cells, each time the
  // first cell waiting at its level.
  const int repeats = Round(static_cast<double>(cells) / n) + 2;
  for (int round = 0; round < repeats; ++round) {
    for (int s = 1; s <= n; ++s) {
      std::deque<int>& queue = waiting[TileLevel(run.library.SortedLum[s])];
      if (queue.empty()) continue;
      const int c = queue.front();
      queue.pop_front();
      table.SetTile(ranks, c, run.library.SortedTile[s]);
      takeRank(c, ranks);
    }
  }

  // Equal neighbours: the repeating cell moves a rank up, from rank 1 to a random rank.
  for (int round = 1; round <= kNeighbourRounds; ++round) {
    int changes = 0;
    // Only inner cells are checked, and a change is seen at once by the cells checked after it.
    for (int x = 1; x <= grid.cols - 2; ++x) {
      for (int y = 1; y <= grid.rows - 2; ++y) {
        const int c = x * grid.rows + y + 1;
        const int tile = plan.chosenTile[static_cast<size_t>(c)];
        if (tile == 0) continue;
        bool repeated = false;
        for (int dx = -1; dx <= 1 && !repeated; ++dx) {
          for (int dy = -1; dy <= 1 && !repeated; ++dy) {
            if (dx == 0 && dy == 0) continue;
            repeated = plan.chosenTile[static_cast<size_t>((x + dx) * grid.rows + y + dy + 1)] == tile;
          }
        }
        if (!repeated) continue;
        const int rank = table.RecordedRank(c);
        takeRank(c, rank > 1 ? rank - 1 : run.random(ranks) + 1);
        ++changes;
      }
    }
    if (changes == 0) break;
  }
}

int AutoColorizeAmount(const GrayAnalysis& a, int cell, int qBar) {
  if (!a.Valid() || cell < 1 || cell > a.Cells() || a.reconstruction.Empty()) return 255;
  // With 10 rows, cell 22 is x = 2, y = 1.
  const int x = (cell - 1) / a.rows, y = (cell - 1) % a.rows;
  const int d = std::abs(a.sourceCells.At(x, y).r - a.reconstruction.At(x, y).r);
  // A larger mismatch and a higher qBar lower the amount: d = 20 with qBar = 3 gives 255 - 40 =
  // 215.
  const int amount = 255 - Round(d * (static_cast<float>(qBar) / 3.0f + 1.0f));
  return std::max(amount, kLeastAutoAmount);
}

}  // namespace tessarik
