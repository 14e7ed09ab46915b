// Cost of drawing each built-in picture afresh: the one-time cost of its first load.
#include <benchmark/benchmark.h>

#include <string>

#include "imaging/Artwork.h"

namespace tessarik {
namespace {

void BM_DrawArtworkPicture(benchmark::State& state, const std::string& name) {
  for (auto _ : state) {
    Result<Bitmap32> picture = DrawArtworkPicture(name);
    benchmark::DoNotOptimize(picture.value().Data());
  }
}
BENCHMARK_CAPTURE(BM_DrawArtworkPicture, Emergency, std::string("Emergency"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawArtworkPicture, aMask, std::string("aMask"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawArtworkPicture, tMask, std::string("tMask"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawArtworkPicture, Chessboard, std::string("Chessboard"))->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessarik
