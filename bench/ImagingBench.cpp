// Speed of the picture operations and the JPEG reader on the sizes a mosaic run uses.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BenchPictures.h"
#include "imaging/Functions32.h"
#include "imaging/PictureIO.h"

namespace tessarik {

using bench::PhotoLike;
namespace {


// Built once on first call and shared by every resize benchmark, so generating the 4000 × 3000
// picture stays out of the timings.
const Bitmap32& LargeSource() {
  static const Bitmap32 source = PhotoLike(4000, 3000);
  return source;
}

// Each pass resamples the whole shared source to w × h with the given filter and drops the result,
// so the output's allocation is timed too.
void BM_Resize(benchmark::State& state, Resampler filter, int w, int h) {
  const Bitmap32& source = LargeSource();
  for (auto _ : state) {
    Bitmap32 out = Resized(source, w, h, filter);
    benchmark::DoNotOptimize(out.Data());
  }
  state.SetLabel("4000x3000 -> " + std::to_string(w) + "x" + std::to_string(h));
}
BENCHMARK_CAPTURE(BM_Resize, Nearest_to_48, Resampler::Nearest, 48, 48)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Resize, Mitchell_to_48, Resampler::Mitchell, 48, 48)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Resize, Nearest_to_1600, Resampler::Nearest, 1600, 1200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Resize, Mitchell_to_1600, Resampler::Mitchell, 1600, 1200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Resize, Bilinear_to_1600, Resampler::Bilinear, 1600, 1200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Resize, Triangle_to_400, Resampler::Triangle, 400, 300)->Unit(benchmark::kMillisecond);

// A 48-pixel tile is placed kMargin pixels in from each edge of a canvas of 48 + 2 × 8 = 64
// pixels, so it fits wholly inside.
constexpr int kCell = 48;
constexpr int kMargin = 8;

void BM_MaskedComposite(benchmark::State& state) {
  const bool useMask = state.range(0) != 0;
  const Bitmap32 tile = PhotoLike(kCell, kCell);
  Bitmap32 mask(kCell, kCell);
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      // A soft round mask: black inside, grey edge, white corners.
      const int d2 = (x - 24) * (x - 24) + (y - 24) * (y - 24);
      // d2 is the squared distance from (24, 24): under 400 (radius 20) is black, under 576
      // (radius 24) grey, else white; e.g. (44, 24) gives 400, grey, and corner (0, 0) gives 1152,
      // white.
      const uint8_t v = d2 < 400 ? 0 : (d2 < 576 ? 128 : 255);
      mask.At(x, y) = Pixel32{v, v, v, 255};
    }
  Bitmap32 canvas = PhotoLike(kCell + 2 * kMargin, kCell + 2 * kMargin);
  for (auto _ : state) {
    // The same canvas is drawn over on every pass, so each pass works on the previous pass's
    // output; ClobberMemory keeps those writes from being optimised away.
    MaskedComposite(canvas, tile, mask, kMargin, kMargin, useMask);
    benchmark::ClobberMemory();
  }
  state.SetLabel(useMask ? "48x48 tile, mask" : "48x48 tile, no mask");
}
// Argument 0 composites without the mask, 1 with it.
BENCHMARK(BM_MaskedComposite)->Arg(0)->Arg(1);

void BM_Colorize(benchmark::State& state) {
  Bitmap32 tile = PhotoLike(kCell, kCell);
  for (auto _ : state) {
    // Colorize changes the tile in place, so every pass after the first recolours an already
    // recoloured tile.
    Colorize(tile, 160, MakeColor(200, 120, 40));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Colorize);

void BM_ColorizeKeepingLightness(benchmark::State& state) {
  Bitmap32 tile = PhotoLike(kCell, kCell);
  for (auto _ : state) {
    ColorizeKeepingLightness(tile, 160, MakeColor(200, 120, 40));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ColorizeKeepingLightness);

void BM_RotateInFrame(benchmark::State& state) {
  const Bitmap32 tile = PhotoLike(kCell, kCell);
  Bitmap32 out;
  for (auto _ : state) {
    RotateInFrame(out, tile, Pixel32{255, 255, 255, 0}, 17.0, Resampler::Mitchell);
    benchmark::DoNotOptimize(out.Data());
  }
}
BENCHMARK(BM_RotateInFrame);

void BM_BuildVariantCache(benchmark::State& state) {
  const Bitmap32 mask = PhotoLike(kCell, kCell);
  auto cache = std::make_unique<VariantCache>();
  VariantSettings settings;
  // The chained assignment turns on both resizing and rotation.
  settings.resize = settings.rotate = true;
  settings.filter = Resampler::Mitchell;
  for (auto _ : state) {
    BuildVariantCache(mask, *cache, VariantKind::Mask, settings);
    benchmark::ClobberMemory();
  }
  state.SetLabel("48x48, 26x26 entries, Mitchell");
}
BENCHMARK(BM_BuildVariantCache)->Unit(benchmark::kMillisecond);

// A typical library tile: 400 x 300, quality 90, encoded once.
const std::vector<uint8_t>& TileJpeg() {
  // The lambda runs once, when the static is first initialised: it writes through WriteJpeg to a
  // temporary file named with the process id, reads the bytes back and removes the file. If the
  // write fails the vector stays empty.
  static const std::vector<uint8_t> bytes = [] {
    const auto path = std::filesystem::temp_directory_path() / ("tessarik-bench-" + std::to_string(::getpid()) + ".jpg");
    std::vector<uint8_t> data;
    if (WriteJpeg(path, PhotoLike(400, 300), 90, 96)) {
      std::ifstream in(path, std::ios::binary);
      data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The error_code overload of remove reports a failed delete in ignored instead of throwing.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return data;
  }();
  return bytes;
}

void BM_JpegDecode(benchmark::State& state) {
  const std::vector<uint8_t>& jpeg = TileJpeg();
  // The argument is passed as both fields of ReadOptions; the label records the size the decode
  // actually produced.
  const ReadOptions options{static_cast<int>(state.range(0)), static_cast<int>(state.range(0))};
  if (jpeg.empty()) {
    state.SkipWithError("could not encode the test JPEG");
    return;
  }
  int w = 0, h = 0;
  for (auto _ : state) {
    auto decoded = ReadPictureFromMemory(jpeg.data(), jpeg.size(), "tile", options);
    // A failed decode stops the benchmark with the reader's own message.
    if (!decoded) {
      state.SkipWithError(decoded.error().message.c_str());
      return;
    }
    w = decoded->picture.Width();
    h = decoded->picture.Height();
    benchmark::DoNotOptimize(decoded->picture.Data());
  }
  state.SetLabel("400x300 -> " + std::to_string(w) + "x" + std::to_string(h));
}
// Arguments 0 and kCell (48) are the two read options compared.
BENCHMARK(BM_JpegDecode)->Arg(0)->Arg(kCell)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessarik
