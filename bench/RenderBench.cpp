// Speed of tile rendering: a 48 × 36 grid of 48-pixel cells (CellsizeBar 48) drawn from a generated
// library of 400 × 300 JPEG tiles, plain, with shadows, through a mask, with colorizing and with
// colorizing that keeps lightness, each with the tile files read on the calling thread and read
// ahead by one or two worker threads.
// Every cell gets a random tile; the cells are sorted by tile as matching leaves them, so every
// tile is read once per run. Reported: wall time per run, and per cell and per tile read.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "job/Progress.h"
#include "engine/Render.h"
#include "host/ScriptedHost.h"
#include "imaging/Functions32.h"
#include "imaging/PictureIO.h"
#include "job/Program.h"
#include "job/ProgramRun.h"
#include "ui/WindowHandlers.h"

namespace tessarik {
namespace {

namespace fs = std::filesystem;

constexpr int kCols = 48;
constexpr int kRows = 36;
constexpr int kCell = 48;
constexpr int kTiles = 400;
constexpr int kTileW = 400;
constexpr int kTileH = 300;

fs::path BenchRoot() {
  const char* dir = std::getenv("TESSARIK_BENCH_DIR");
  return dir != nullptr && *dir != '\0' ? fs::path(dir) : fs::path("/tmp/tessarik-bench-render");
}

// kTiles photo-like JPEG files (gradients, soft patches, a little noise; quality 85), made once.
// The marker beside the folder says the folder is complete.
std::vector<std::string> TileFiles() {
  static std::vector<std::string> files;
  if (!files.empty()) return files;
  const fs::path folder = BenchRoot() / "tiles-400x300";
  const fs::path marker = BenchRoot() / "tiles-400x300.complete";
  const bool complete = fs::exists(marker);
  if (!complete) fs::create_directories(folder);
  uint32_t seed = 12345;
  for (int k = 1; k <= kTiles; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "t%04d.jpg", k);
    files.push_back((folder / name).string());
    if (complete) continue;
    Bitmap32 picture(kTileW, kTileH);
    for (int y = 0; y < kTileH; ++y) {
      for (int x = 0; x < kTileW; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const int noise = static_cast<int>(seed >> 28) - 8;
        picture.At(x, y) = Pixel32{
            static_cast<uint8_t>(std::clamp(x * 255 / kTileW + noise + 5 * k, 0, 255)),
            static_cast<uint8_t>(std::clamp(y * 255 / kTileH + noise + 3 * k, 0, 255)),
            static_cast<uint8_t>(std::clamp(((x * 20 / kTileW + y * 15 / kTileH) % 2) * 120 + 60 + noise, 0, 255)),
            255};
      }
    }
    if (!WriteJpeg(files.back(), picture, 85, 72)) std::abort();
  }
  if (!complete) std::ofstream(marker) << "ok\n";
  return files;
}

enum Effect { kPlain, kShadow, kMask, kColorize, kColorizeKeepingLightness };

// A program with the grid laid, every cell's colour and tile chosen and sorted by tile, and the
// result picture initialised.
struct RenderSetup {
  ScriptedHost host;
  std::unique_ptr<Program> program;
  Bitmap32 initialResult;

  explicit RenderSetup(Effect effect) {
    program = std::make_unique<Program>(host, Folders{}, BindWindowHandlers);
    Program& p = *program;
    GridQuantities& g = p.settings.grid;
    g.cols = kCols;
    g.rows = kRows;
    g.cellW = g.cellH = kCell;
    g.shadowSize = 2;
    g.shadowDepth = 3;
    g.margin = 8;  // Round(2.5 × shadow size + |depth|)
    g.jitter = 0;
    g.mosW = kCols * kCell;
    g.mosH = kRows * kCell;
    g.resultW = g.mosW + 4 * g.margin;
    g.resultH = g.mosH + 4 * g.margin;
    p.settings.cellAspect = 1.0f;

    const int cells = kCols * kRows;
    std::mt19937 rng(5);
    p.layout.LayOutGrid(kCols, kRows, kCell, kCell);
    p.layout.colors.assign(cells + 1, Hsl{0, 0, 0});
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int j = 1; j <= cells; ++j) {
      LayoutCell& at = p.layout.cells[j];
      at.x = at.column * kCell;
      at.y = at.row * kCell;
      at.used = 1;
      p.layout.colors[j] = Hsl{unit(rng), unit(rng), unit(rng)};
    }

    const std::vector<std::string> files = TileFiles();
    p.library.SizeArrays(kTiles);
    p.library.TilePaths.assign(kTiles + 1, "");
    for (int t = 1; t <= kTiles; ++t) p.library.TilePaths[t] = files[t - 1];

    p.plan.chosenTile.assign(cells + 1, 0);
    p.plan.cellOrder.assign(cells + 1, 0);
    p.plan.drawnMarks.assign(cells + 1, 0);
    std::vector<int> tiles(cells), order(cells);
    for (int i = 0; i < cells; ++i) {
      tiles[i] = 1 + static_cast<int>(rng() % kTiles);
      order[i] = i + 1;
    }
    std::sort(tiles.begin(), tiles.end());
    std::shuffle(order.begin(), order.end(), rng);
    for (int i = 1; i <= cells; ++i) {
      p.plan.chosenTile[i] = tiles[i - 1];
      p.plan.cellOrder[i] = order[i - 1];
    }

    MainControls& c = p.controls;
    c.color.LumBox.checked = false;
    switch (effect) {
      case kPlain: break;
      case kShadow: c.masks.ShadBox.checked = true; break;
      case kMask: {
        c.masks.MaskBox.checked = true;
        // A black disc on white, soft at its edge.
        Bitmap32& mask = p.job.maskPicture;
        mask.SetSize(kCell, kCell);
        for (int y = 0; y < kCell; ++y) {
          for (int x = 0; x < kCell; ++x) {
            const double d = std::hypot(x + 0.5 - kCell / 2.0, y + 0.5 - kCell / 2.0) - kCell * 0.4;
            const auto v = static_cast<uint8_t>(std::clamp(d * 64 + 128, 0.0, 255.0));
            mask.At(x, y) = Pixel32{v, v, v, 255};
          }
        }
        break;
      }
      case kColorize:
      case kColorizeKeepingLightness:
        c.color.ColBox.checked = true;
        c.color.LumBox.checked = effect == kColorizeKeepingLightness;
        g.colorizeWeight = 153;  // ColzBar 8
        break;
    }

    // The source resized into the mosaic area: a smooth generated picture.
    initialResult.SetSize(g.resultW, g.resultH, Pixel32{255, 255, 255, 255});
    for (int y = 0; y < g.mosH; ++y)
      for (int x = 0; x < g.mosW; ++x)
        initialResult.At(x + 2 * g.margin, y + 2 * g.margin) =
            Pixel32{static_cast<uint8_t>(x * 255 / g.mosW), static_cast<uint8_t>(y * 255 / g.mosH), 128, 255};
  }
};

void BM_RenderTiles(benchmark::State& state) {
  const auto effect = static_cast<Effect>(state.range(0));
  const int readThreads = static_cast<int>(state.range(1));
  RenderSetup setup(effect);
  Program& p = *setup.program;
  int loads = 0;
  for (auto _ : state) {
    state.PauseTiming();
    p.job.result = setup.initialResult;
    std::fill(p.plan.drawnMarks.begin(), p.plan.drawnMarks.end(), 0);
    ProgressOpen(p, "render", kCols * kRows);
    state.ResumeTiming();
    PrepareEffects(ProgramRun(p).Engine());
    const RenderStats stats = RenderTiles(ProgramRun(p).Engine(), RenderOptions{readThreads > 0, 8, readThreads, {}});
    loads = stats.tilesPrepared;
    benchmark::DoNotOptimize(p.job.result.Data());
  }
  const double cells = kCols * kRows;
  state.counters["cells"] = cells;
  state.counters["tile_reads"] = loads;
  state.counters["per_cell"] =
      benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["per_read"] =
      benchmark::Counter(loads, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void RenderArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"effect", "readers"});
  for (int effect : {kPlain, kShadow, kMask, kColorize, kColorizeKeepingLightness})
    for (int readers : {0, 1, 2}) b->Args({effect, readers});
}

// effect: 0 plain, 1 shadows, 2 mask, 3 colorize, 4 colorize keeping lightness; readers: threads
// reading tiles ahead (0: every file read on the calling thread).
BENCHMARK(BM_RenderTiles)->Apply(RenderArguments)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
}  // namespace tessarik
