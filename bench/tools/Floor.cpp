// The floor of a mosaic run: the work no renderer can avoid, timed in one process. It decodes the
// source picture whole, decodes each distinct tile of the run once at the JPEG scale the renderer
// uses for the cell (the smallest DCT scale covering it), and encodes the finished mosaic as a JPEG
// at the quality the program saves with. bench/floor.sh sets the whole run's time against it.
//
//   tessarik_floor SOURCE RESULT.jpg CELL_W CELL_H TILE_FOLDER < distinct tile file names
//
// RESULT.jpg is the run's own output, read untimed and written again timed to a temporary file.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "imaging/PictureIO.h"

using namespace tessarik;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s SOURCE RESULT.jpg CELL_W CELL_H TILE_FOLDER < tile names\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[5];
  const int cellW = std::atoi(argv[3]), cellH = std::atoi(argv[4]);
  std::vector<std::filesystem::path> tiles;
  for (std::string name; std::getline(std::cin, name);) {
    if (!name.empty()) tiles.push_back(folder / name);
  }
  Result<DecodedPicture> result = ReadPicture(argv[2]);
  if (!result) {
    std::fprintf(stderr, "%s\n", result.error().Describe().c_str());
    return 1;
  }

  auto start = std::chrono::steady_clock::now();
  Result<DecodedPicture> source = ReadPicture(argv[1]);
  if (!source) {
    std::fprintf(stderr, "%s\n", source.error().Describe().c_str());
    return 1;
  }
  const double sourceSeconds = Seconds(start);

  start = std::chrono::steady_clock::now();
  int failed = 0;
  for (const auto& path : tiles) {
    if (!ReadPicture(path, ReadOptions{cellW, cellH})) ++failed;
  }
  const double tileSeconds = Seconds(start);

  const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                    ("tessarik-floor-" + std::to_string(getpid()) + ".jpg");
  start = std::chrono::steady_clock::now();
  const Status written = WriteJpeg(out, result->picture, 95, 300);
  const double encodeSeconds = Seconds(start);
  std::filesystem::remove(out);
  if (!written) {
    std::fprintf(stderr, "%s\n", written.error().Describe().c_str());
    return 1;
  }
  std::printf("%.4f %.4f %.4f %.4f %zu %d\n", sourceSeconds + tileSeconds + encodeSeconds, sourceSeconds, tileSeconds,
              encodeSeconds, tiles.size(), failed);
  return 0;
}
