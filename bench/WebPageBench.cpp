// The zoomable web page against the JPEG save of the same mosaic, in one process on one picture:
// the picture of $TESSARIK_BENCH_POSTER (bench/web-page.sh makes the 150 x 112 poster at 64-pixel
// cells as a BMP file for it), else a photo-like picture of the poster's size, 9600 x 7168.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "BenchPictures.h"
#include "imaging/PictureIO.h"
#include "output/WebPage.h"
#include "persistence/Folders.h"
#include "ui/SaveResult.h"

namespace tessarik {
namespace {

namespace fs = std::filesystem;

const Bitmap32& Poster() {
  static const Bitmap32 poster = [] {
    if (const char* file = std::getenv("TESSARIK_BENCH_POSTER")) {
      if (Result<DecodedPicture> read = ReadPicture(file)) return std::move(read->picture);
    }
    return bench::PhotoLike(9600, 7168);
  }();
  return poster;
}

fs::path Scratch() {
  const fs::path folder = fs::temp_directory_path() / ("tessarik-web-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  return folder;
}

void BM_PosterJpeg(benchmark::State& state) {
  const Bitmap32& poster = Poster();
  const fs::path folder = Scratch();
  for (auto _ : state) {
    const Status written = SaveMosaicPicture(folder / "poster.jpg", poster, MosaicFileType::Jpeg, 300);
    if (!written) {
      state.SkipWithError(written.error().Describe().c_str());
      break;
    }
  }
  state.counters["pixels"] = static_cast<double>(poster.Width()) * poster.Height();
  fs::remove_all(folder);
}
BENCHMARK(BM_PosterJpeg)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

void BM_PosterWebPage(benchmark::State& state) {
  const Bitmap32& poster = Poster();
  const fs::path folder = Scratch();
  const Folders folders = ResolveFolders(FolderOverrides{});
  // A cell table of the poster's size, as a 150 x 112 grid gives.
  WebPageContent content;
  for (int column = 0; column < 150; ++column) {
    for (int row = 0; row < 112; ++row) {
      content.cells.push_back({column * 64, row * 64, 64, 64, 1 + (column * 112 + row) % 1500, 1, false,
                               "picture-" + std::to_string((column * 112 + row) % 1500) + ".jpg"});
    }
  }
  for (auto _ : state) {
    const Status written = WriteWebPage(folder / "page", poster, content, folders.viewer);
    if (!written) {
      // Timing is not paused after an error: the benchmark library aborts on that.
      state.SkipWithError(written.error().Describe().c_str());
      break;
    }
    // Each export is a first one, into a new folder, as the JPEG is a new file.
    state.PauseTiming();
    fs::remove_all(folder / "page");
    state.ResumeTiming();
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_PosterWebPage)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace tessarik
