// Speed of the black-and-white analysis: a 100 × 75 grid against a library of 20,000 tiles whose
// levels spread over all 256, from a working source of 36-pixel cells (3600 × 2700) and from the
// cell picture alone (the histograms, the matching with its variety swaps and the reconstruction
// with its block refinement), and the window's three pictures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "BenchPictures.h"
#include "engine/GrayEngine.h"
#include "library/LibraryMgt.h"

namespace tessarik {
namespace {

constexpr int kCols = 100;
constexpr int kRows = 75;
constexpr int kCellSize = 36;

TileLibrary LevelLibrary(int tileCount) {
  std::mt19937 rng(7 + tileCount);
  // Levels heaped towards the middle, as photographs' are, but reaching both ends.
  std::normal_distribution<double> level(12800, 5000);
  TileLibrary library;
  library.SizeArrays(tileCount);
  std::vector<int> luminance(tileCount + 1, 0);
  for (int t = 1; t <= tileCount; ++t) luminance[t] = std::clamp(static_cast<int>(level(rng)), 0, kMaxLuminance);
  BuildLumIndex(library, luminance);
  return library;
}

// A photo-like picture whose greens spread over all levels (no coarse bin holds a tenth of the
// cells), so that the variety swaps run: the green follows the position, the other channels the
// photo-like pattern.
Bitmap32 SpreadPicture(int w, int h) {
  Bitmap32 p = bench::PhotoLike(w, h, std::max(w / 14, 1), std::max(h / 15, 1));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      p.At(x, y).g = static_cast<uint8_t>((static_cast<int64_t>(y) * w + x) * 255 / (static_cast<int64_t>(w) * h));
    }
  }
  return p;
}

GraySettings Settings(int distBar) {
  GraySettings s;
  s.distBar = distBar;  // 2: no variety swaps; 25: 46 rounds of them
  s.qBar = 8;
  s.saturation = -10;  // the pre-processing adjustment of the cell picture runs too
  return s;
}

void BM_GrayAnalysisFromWorkingSource(benchmark::State& state) {
  const Bitmap32 source = SpreadPicture(kCols * kCellSize, kRows * kCellSize);
  const TileLibrary library = LevelLibrary(static_cast<int>(state.range(0)));
  RandomGenerator random;
  random.Seed(1);
  for (auto _ : state) {
    GrayAnalysis a = AnalyseGray(source, kCols, kRows, library, Settings(static_cast<int>(state.range(1))), random);
    benchmark::DoNotOptimize(a.quality);
  }
  state.counters["Ps"] = AnalyseGray(source, kCols, kRows, library, Settings(2), random).Ps;
}
BENCHMARK(BM_GrayAnalysisFromWorkingSource)->Args({20000, 2})->Args({20000, 6})->Args({20000, 25})->Unit(benchmark::kMillisecond);

// Without the reduction of the working source: what the analysis adds to a run of its own.
void BM_GrayAnalysisFromCells(benchmark::State& state) {
  const Bitmap32 cells = SpreadPicture(kCols, kRows);
  const TileLibrary library = LevelLibrary(static_cast<int>(state.range(0)));
  RandomGenerator random;
  random.Seed(1);
  GrayAnalysis a;
  for (auto _ : state) {
    a = AnalyseGray(cells, kCols, kRows, library, Settings(static_cast<int>(state.range(1))), random);
    benchmark::DoNotOptimize(a.quality);
  }
  // Variety swaps run only with both peaks below 0.1.
  state.counters["Ps"] = a.Ps;
  state.counters["Pl"] = a.Pl;
}
BENCHMARK(BM_GrayAnalysisFromCells)->Args({20000, 2})->Args({20000, 6})->Args({20000, 25})->Unit(benchmark::kMillisecond);

void BM_GrayWindowPictures(benchmark::State& state) {
  const TileLibrary library = LevelLibrary(20000);
  RandomGenerator random;
  const GrayAnalysis a = AnalyseGray(SpreadPicture(kCols, kRows), kCols, kRows, library, Settings(6), random);
  for (auto _ : state) {
    Bitmap32 histogram = DrawGrayHistograms(a, 390, 150, kWhite, true);
    Bitmap32 scale = DrawGrayScale(390);
    Bitmap32 reconstruction = DrawGrayReconstruction(a);
    benchmark::DoNotOptimize(histogram.Data());
    benchmark::DoNotOptimize(scale.Data());
    benchmark::DoNotOptimize(reconstruction.Data());
  }
}
BENCHMARK(BM_GrayWindowPictures)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessarik
