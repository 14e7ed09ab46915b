// Generating an adaptive pattern, as live redraw does on every slider step: the 800-pixel-wide
// working source, amount 50, accuracy 6, levels 2..6 (the budget for L = 4 is 50 ms).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "BenchPictures.h"
#include "patterns/AdaptivePattern.h"

namespace tessarik::bench {
namespace {

void BM_GenerateAdaptivePattern(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  const Bitmap32 source = PhotoLike(800, 600);
  Bitmap32 preview;
  // The least amount the levels allow, or 50.
  const int amount = std::max(50, 1 << (levels + 1));
  int cells = 0;
  for (auto _ : state) {
    const AdaptivePattern pattern = GenerateAdaptivePattern(source, amount, levels, 6, &preview, 600, 450);
    cells = pattern.CellCount();
    benchmark::DoNotOptimize(cells);
  }
  state.counters["cells"] = cells;
}
BENCHMARK(BM_GenerateAdaptivePattern)->DenseRange(2, 6)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessarik::bench
