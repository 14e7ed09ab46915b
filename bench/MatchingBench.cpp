// Speed of tile matching: cells per second for a 100 × 75 grid against libraries of random block
// signatures with luminances spread over all levels, at quality 8 and 10; the ranking without the
// cells' measurement; and its two parts alone, the sort of a window and the distance kernels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/Matching.h"
#include "host/ScriptedHost.h"
#include "library/LibraryMgt.h"
#include "job/Program.h"
#include "job/ProgramRun.h"
#include "ui/WindowHandlers.h"

namespace tessarik {
namespace {

constexpr int kCols = 100;
constexpr int kRows = 75;
constexpr int kCellSize = 36;

BlockSignature RandomSignature(std::mt19937& rng) {
  // Blocks scatter around a level drawn uniformly, so that the luminances cover every level.
  std::uniform_int_distribution<int> level(0, 255), spread(-40, 40);
  const int base = level(rng);
  BlockSignature s;
  auto value = [&] { return static_cast<uint8_t>(std::clamp(base + spread(rng), 0, 255)); };
  for (int b = 0; b < kBlocks; ++b) {
    s.red[b] = value();
    s.green[b] = value();
    s.blue[b] = value();
  }
  return s;
}

void FillLibrary(TileLibrary& library, int tileCount) {
  std::mt19937 rng(20000 + tileCount);
  library.SizeArrays(tileCount);
  library.TilePaths.assign(tileCount + 1, "");
  std::vector<int> luminance(tileCount + 1, 0);
  for (int t = 1; t <= tileCount; ++t) {
    library.blocks[t] = RandomSignature(rng);
    int sum = 0;
    for (int b = 0; b < kBlocks; ++b) sum += 100 * library.blocks[t].green[b];
    luminance[t] = (sum + kBlocks / 2) / kBlocks;
  }
  BuildLumIndex(library, luminance);
}

// A program with a 100 × 75 grid of 36-pixel cells whose 3 × 3 blocks have random colours.
struct MatchingSetup {
  ScriptedHost host;
  std::unique_ptr<Program> program;

  MatchingSetup(int tileCount, int quality) {
    program = std::make_unique<Program>(host, Folders{}, BindWindowHandlers);
    Program& p = *program;
    GridQuantities& g = p.settings.grid;
    g.cols = kCols;
    g.rows = kRows;
    g.cellW = g.cellH = kCellSize;
    g.mosW = kCols * kCellSize;
    g.mosH = kRows * kCellSize;
    g.margin = 0;
    g.jitter = 0;
    g.lumWindow = 10 * quality;
    p.controls.quality.QBar.SetPosition(quality);
    p.controls.quality.MethodBox.SetItemIndex(kMethodOptimizedVariety);  // no random pick while matching
    p.layout.LayOutGrid(kCols, kRows, kCellSize, kCellSize);
    p.job.result.SetSize(g.mosW, g.mosH);
    std::mt19937 rng(7);
    const int block = kCellSize / 3;
    for (int j = 1; j <= kCols * kRows; ++j) {
      LayoutCell& at = p.layout.cells[j];
      at.x = at.column * kCellSize;
      at.y = at.row * kCellSize;
      at.used = 1;
      const BlockSignature s = RandomSignature(rng);
      for (int y = 0; y < kCellSize; ++y) {
        for (int x = 0; x < kCellSize; ++x) {
          const int i = BlockIndex(std::min(x / block, 2) + 1, std::min(y / block, 2) + 1);
          p.job.result.At(at.column * kCellSize + x, at.row * kCellSize + y) = Pixel32{s.blue[i], s.green[i], s.red[i], 255};
        }
      }
    }
    FillLibrary(p.library, tileCount);
    SizeMatchingArrays(ProgramRun(p).Engine(), MatchingVariety(ResolveRunSettings(p).match, p.library.TileCount));
    p.status.running = true;
  }
};

// Whole matching of every cell: measuring, window, distances, sort and ranks.
void BM_MatchCells(benchmark::State& state) {
  MatchingSetup setup(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    MatchCells(ProgramRun(*setup.program).Engine());
    benchmark::DoNotOptimize(setup.program->plan.chosenTile.data());
  }
  state.SetItemsProcessed(state.iterations() * kCols * kRows);
  state.SetLabel(std::to_string(state.range(0)) + " tiles, quality " + std::to_string(state.range(1)));
}
BENCHMARK(BM_MatchCells)
    ->ArgsProduct({{2000, 20000}, {8, 10}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// Ranking alone (window, distances, sort, ranks) for the same cells' signatures; arg 2 picks the
// distance kernel (0 = the plain loop, then the SIMD ones this processor runs).
void BM_RankCells(benchmark::State& state) {
  MatchingSetup setup(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Program& p = *setup.program;
  const std::vector<NamedKernel> kernels = AvailableDistanceKernels();
  const size_t kernelIndex = static_cast<size_t>(state.range(2));
  if (kernelIndex >= kernels.size()) {
    state.SkipWithError("kernel not available");
    return;
  }
  std::vector<CellSignature> cells(kCols * kRows + 1);
  for (int j = 1; j <= kCols * kRows; ++j) MeasureCell(ProgramRun(p).Engine(), j, cells[j]);
  std::vector<int> distances(static_cast<size_t>(p.library.TileCount) + 1, 0);
  std::vector<int> positions(distances.size(), 0);
  TileMatcher matcher(p.library, p.settings.grid.lumWindow, p.plan.candidates.Ranks() - 1, distances, positions,
                      kernels[kernelIndex].kernel);
  int64_t windowTiles = 0;
  for (auto _ : state) {
    for (int j = 1; j <= kCols * kRows; ++j) {
      matcher.Rank(cells[j]);
      windowTiles += matcher.Window().Count();
      benchmark::DoNotOptimize(matcher.Tile(1));
    }
  }
  state.SetItemsProcessed(state.iterations() * kCols * kRows);
  state.counters["tiles/cell"] = static_cast<double>(windowTiles) / (state.iterations() * kCols * kRows);
  state.SetLabel(std::to_string(state.range(0)) + " tiles, quality " + std::to_string(state.range(1)) + ", " +
                 kernels[kernelIndex].name);
}
BENCHMARK(BM_RankCells)
    ->ArgsProduct({{2000, 20000}, {8, 10}, {0, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// Keeping the 12 best (V = 6) of one cell's window of about 11,000 tiles (20,000 tiles, quality
// 8): arg 0 sorts the whole window with SortPairs, arg 1 follows only the entries that can end
// first (ShellSortTop). Both give the same ranks.
void BM_SortWindow(benchmark::State& state) {
  TileLibrary library;
  FillLibrary(library, 20000);
  std::mt19937 rng(11);
  const CellSignature cell{RandomSignature(rng), 128};
  const PositionRange window = MatchingWindow(library, cell.level, 80);
  const int n = window.Count();
  std::vector<int> distances(n + 1, 0), positions(n + 1, 0);
  std::vector<PackedSignature> packed(n);
  for (int k = 1; k <= n; ++k) packed[k - 1] = PackSignature(library.blocks[library.SortedTile[window.first + k - 1]]);
  DistancesScalar(packed.data(), n, PackSignature(cell.blocks), distances.data() + 1);
  for (int k = 1; k <= n; ++k) positions[k] = window.first + k - 1;
  ShellSortTop top(kMaxDistance, library.TileCount);
  std::vector<int> keys, companion;
  for (auto _ : state) {
    keys = distances;
    companion = positions;
    if (state.range(0) == 0) {
      SortPairs(keys, companion, n);
    } else {
      top.Sort(keys, companion, n, 12);
    }
    benchmark::DoNotOptimize(companion.data());
  }
  state.SetLabel(std::to_string(n) + " entries, " + (state.range(0) == 0 ? "whole sort" : "first 12 only"));
}
BENCHMARK(BM_SortWindow)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

// The distance kernels over 20,000 packed signatures.
void BM_DistanceKernel(benchmark::State& state) {
  const std::vector<NamedKernel> kernels = AvailableDistanceKernels();
  const size_t kernelIndex = static_cast<size_t>(state.range(0));
  if (kernelIndex >= kernels.size()) {
    state.SkipWithError("kernel not available");
    return;
  }
  constexpr int kTiles = 20000;
  std::mt19937 rng(3);
  std::vector<PackedSignature> tiles(kTiles);
  for (PackedSignature& t : tiles) t = PackSignature(RandomSignature(rng));
  const PackedSignature cell = PackSignature(RandomSignature(rng));
  std::vector<int> out(kTiles);
  for (auto _ : state) {
    kernels[kernelIndex].kernel(tiles.data(), kTiles, cell, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kTiles);
  state.SetLabel(kernels[kernelIndex].name);
}
BENCHMARK(BM_DistanceKernel)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessarik
