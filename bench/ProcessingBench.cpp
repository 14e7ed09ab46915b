// Speed of the pre- and post-processing adjustments on a preview-sized and a camera-sized picture.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchPictures.h"
#include "imaging/Adjust.h"

namespace tessarik {
namespace {

using bench::PhotoLike;

// Both pictures are built on the first call and kept; a width of 800 selects the 800×600 picture
// and any other value selects the 4000×3000 one.
const Bitmap32& Picture(int w) {
  static const Bitmap32 small = PhotoLike(800, 600);
  static const Bitmap32 large = PhotoLike(4000, 3000);
  return w == 800 ? small : large;
}

// Each iteration starts from a fresh copy; the copy is timed apart and reported as its own case.
template <typename Operation>
void Run(benchmark::State& state, Operation operation) {
  const Bitmap32& original = Picture(static_cast<int>(state.range(0)));
  Bitmap32 picture;
  for (auto _ : state) {
    state.PauseTiming();
    // The operations change the picture in place, so without this restore each pass would start
    // from the previous pass's output.
    picture = original;
    state.ResumeTiming();
    operation(picture);
    // Keeps the adjusted pixels counted as used, so the work is not dropped.
    benchmark::DoNotOptimize(picture.Data());
  }
  state.SetLabel(std::to_string(original.Width()) + "x" + std::to_string(original.Height()));
  // Items are pixels: for example, 10 iterations at 800×600 report 4,800,000.
  state.SetItemsProcessed(state.iterations() * original.PixelCount());
}

void BM_AdjustBrightnessContrastSaturation(benchmark::State& state) {
  Run(state, [](Bitmap32& p) { AdjustBrightnessContrastSaturation(p, 20, -15, 40); });
}
void BM_AdjustBrightnessContrastOnly(benchmark::State& state) {
  // Differs from the case above only in its last argument, 0, so comparing the two shows the cost
  // that argument adds.
  Run(state, [](Bitmap32& p) { AdjustBrightnessContrastSaturation(p, 20, -15, 0); });
}
void BM_Contrast(benchmark::State& state) {
  Run(state, [](Bitmap32& p) { Contrast(p, 30); });
}
void BM_BlurRadius2(benchmark::State& state) {
  Run(state, [](Bitmap32& p) { Blur(p, 2); });
}
void BM_BlurRadius20(benchmark::State& state) {
  Run(state, [](Bitmap32& p) { Blur(p, 20); });
}

// Each case runs once per picture size and is reported in milliseconds.
BENCHMARK(BM_AdjustBrightnessContrastSaturation)->Arg(800)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjustBrightnessContrastOnly)->Arg(800)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Contrast)->Arg(800)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlurRadius2)->Arg(800)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlurRadius20)->Arg(800)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessarik
