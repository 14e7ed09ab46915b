// Speed of computing a library's data (decode, crop, measure every picture of a folder), against
// the floor of only decoding the same files at the same DCT scale with libjpeg-turbo.
//
// The folders are generated on first use under $TESSARIK_BENCH_DIR (default
// /tmp/tessarik-bench-library) and kept for later runs: 2000 JPEG pictures of 400 × 300 and 200 of
// 4000 × 3000. Run only these with --benchmark_filter='Library|DecodeFloor'. Figures are pictures
// per second (items_per_second); the files are in the page cache after the first pass.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "BenchPictures.h"
#include "host/ScriptedHost.h"
#include "imaging/PictureIO.h"
#include "job/LibraryLoad.h"
#include "library/LibraryMgt.h"
#include "persistence/Installation.h"
#include "job/Program.h"
#include "ui/WindowHandlers.h"

namespace tessarik {

using bench::PhotoLike;
namespace {

namespace fs = std::filesystem;

fs::path BenchRoot() {
  const char* dir = std::getenv("TESSARIK_BENCH_DIR");
  return dir != nullptr && *dir != '\0' ? fs::path(dir) : fs::path("/tmp/tessarik-bench-library");
}


// The folder of `count` JPEG pictures of w × h (quality 85), made once; picture k is the base
// picture with its channels shifted by k, so no two files are the same.
const fs::path& PictureFolder(int w, int h, int count) {
  static std::map<std::string, fs::path> made;
  const std::string key = std::to_string(w) + "x" + std::to_string(h) + "-" + std::to_string(count);
  auto found = made.find(key);
  if (found != made.end()) return found->second;
  const fs::path folder = BenchRoot() / key;
  // The marker sits beside the folder, so that the folder holds nothing but the pictures.
  const fs::path marker = BenchRoot() / (key + ".complete");
  if (!fs::exists(marker)) {
    fs::create_directories(folder);
    const Bitmap32 base = PhotoLike(w, h, w / 20, h / 15);
    Bitmap32 picture;
    for (int k = 1; k <= count; ++k) {
      picture = base;
      for (int64_t i = 0; i < picture.PixelCount(); ++i) {
        Pixel32& p = picture.Data()[i];
        p.r = static_cast<uint8_t>(p.r + 3 * k);
        p.g = static_cast<uint8_t>(p.g + 7 * k);
      }
      char name[32];
      std::snprintf(name, sizeof name, "p%05d.jpg", k);
      if (!WriteJpeg(folder / name, picture, 85, 72)) std::abort();
    }
    std::ofstream(marker) << "ok\n";
  }
  return made.emplace(key, folder).first->second;
}

std::vector<fs::path> JpegFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".jpg") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// CPU seconds of the whole process (every thread), user and system: other work on the machine
// stretches the wall-clock figures but not these.
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void SetCpuPerPicture(benchmark::State& state, double cpuStart, int64_t pictures) {
  state.counters["cpu_ms_per_picture"] = (ProcessCpuSeconds() - cpuStart) * 1000.0 / static_cast<double>(pictures);
}

// ---- The floor: read each file and decode it at the scale the library uses, nothing else -------

struct FloorError {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

[[noreturn]] void FloorErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<FloorError*>(cinfo->err)->jump, 1); }

// Decodes at the smallest n/8 scale whose result is at least 256 × 256, into BGRA rows as the
// program's reader does. False on a damaged file.
bool DecodeAtLibraryScale(const std::vector<unsigned char>& bytes, std::vector<unsigned char>& pixels) {
  jpeg_decompress_struct cinfo;
  FloorError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = FloorErrorExit;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_BGRA;
  for (unsigned n = 1; n <= 8; ++n) {
    cinfo.scale_num = n;
    cinfo.scale_denom = 8;
    jpeg_calc_output_dimensions(&cinfo);
    if (cinfo.output_width >= 256 && cinfo.output_height >= 256) break;
  }
  jpeg_start_decompress(&cinfo);
  const size_t stride = size_t{cinfo.output_width} * 4;
  pixels.resize(stride * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels.data() + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

void DecodeFiles(const std::vector<fs::path>& files, size_t first, size_t step, bool& ok) {
  std::vector<unsigned char> bytes, pixels;
  for (size_t i = first; i < files.size(); i += step) {
    std::ifstream in(files[i], std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!DecodeAtLibraryScale(bytes, pixels)) ok = false;
    benchmark::DoNotOptimize(pixels.data());
  }
}

void BM_DecodeFloor(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const int count = static_cast<int>(state.range(2)), threads = static_cast<int>(state.range(3));
  const std::vector<fs::path> files = JpegFiles(PictureFolder(w, h, count));
  const double cpuStart = ProcessCpuSeconds();
  for (auto _ : state) {
    std::vector<char> ok(threads, 1);
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t)
      workers.emplace_back([&, t] {
        bool fine = true;
        DecodeFiles(files, t, threads, fine);
        ok[t] = fine;
      });
    bool fine = true;
    DecodeFiles(files, 0, threads, fine);
    ok[0] = fine;
    for (std::thread& worker : workers) worker.join();
    if (std::find(ok.begin(), ok.end(), 0) != ok.end()) state.SkipWithError("a file did not decode");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(files.size()));
  SetCpuPerPicture(state, cpuStart, state.iterations() * static_cast<int64_t>(files.size()));
  state.SetLabel(std::to_string(threads) + " thread(s)");
}

// ---- Computing the library data through the program ---------------------------------------------

void BM_LibraryData(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const int count = static_cast<int>(state.range(2)), threads = static_cast<int>(state.range(3));
  const fs::path pictures = PictureFolder(w, h, count);

  FolderOverrides overrides;
  overrides.home = BenchRoot() / "home";
  const Folders folders = ResolveFolders(overrides);
  if (!Install(folders)) {
    state.SkipWithError("cannot install the bench home");
    return;
  }
  ScriptedHost host;
  Program program(host, folders, BindWindowHandlers);
  const std::string name = "Bench" + std::to_string(w) + "x" + std::to_string(h);
  CreateOptions options;
  options.replace = true;
  options.compute.threads = threads;
  const double cpuStart = ProcessCpuSeconds();
  for (auto _ : state) {
    // Each pass writes the list again and deletes the data file, so the data is computed.
    Result<LibraryInfo> created = CreateLibraryFromFolder(program, pictures, name, options);
    if (!created || created->tileCount != count) {
      state.SkipWithError(created ? "pictures were dropped" : created.error().Describe().c_str());
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
  SetCpuPerPicture(state, cpuStart, state.iterations() * static_cast<int64_t>(count));
  state.SetLabel(threads == 1 ? "calling thread only" : std::to_string(threads) + " workers");
}

BENCHMARK(BM_DecodeFloor)->Args({400, 300, 2000, 1})->Args({400, 300, 2000, 2})
    ->Args({4000, 3000, 200, 1})->Args({4000, 3000, 200, 2})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LibraryData)->Args({400, 300, 2000, 1})->Args({400, 300, 2000, 2})
    ->Args({4000, 3000, 200, 1})->Args({4000, 3000, 200, 2})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace tessarik
