// The Deep Zoom pyramid the program writes: every level complete, each tile of the right size and
// content, the halving rule exact, part files giving the same pyramid as the picture in memory,
// and failures that say what went wrong.
#include "output/DeepZoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "imaging/PictureIO.h"
#include "output/WebPage.h"
#include "support/TestSupport.h"

namespace tessarik {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeLimit;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Grey blocks of 16 pixels, each of its own shade: a tile cut one row or column off its place, or
// a level halved from the wrong rows, differs at every block's edge. (Grey, because the colour of
// small blocks blurs in JPEG's halved chroma.)
Bitmap32 Blocks(int w, int h) {
  Bitmap32 picture(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const unsigned block = static_cast<unsigned>((x / 16) * 7919 + (y / 16) * 104729) * 2654435761u;
      const auto shade = static_cast<uint8_t>(30 + (block >> 20) % 196);
      picture.At(x, y) = Pixel32{shade, shade, shade, 255};
    }
  }
  return picture;
}

// The level below by the rule of the header, written plainly over the whole picture.
Bitmap32 Halved(const Bitmap32& picture) {
  const int w = (picture.Width() + 1) / 2, h = (picture.Height() + 1) / 2;
  Bitmap32 out(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int x0 = 2 * x, x1 = std::min(2 * x + 1, picture.Width() - 1);
      const int y0 = 2 * y, y1 = std::min(2 * y + 1, picture.Height() - 1);
      auto mean = [&](uint8_t Pixel32::*channel) {
        return static_cast<uint8_t>((picture.At(x0, y0).*channel + picture.At(x1, y0).*channel +
                                     picture.At(x0, y1).*channel + picture.At(x1, y1).*channel + 2) / 4);
      };
      out.At(x, y) = Pixel32{mean(&Pixel32::b), mean(&Pixel32::g), mean(&Pixel32::r), 255};
    }
  }
  return out;
}

// The mean difference per channel between a decoded tile and the part of `level` from (left, top)
// (where that part leaves the level, only the pixels inside count).
double TileDifference(const Bitmap32& tile, const Bitmap32& level, int left, int top) {
  double sum = 0;
  long counted = 0;
  for (int y = std::max(0, -top); y < tile.Height() && top + y < level.Height(); ++y) {
    for (int x = std::max(0, -left); x < tile.Width() && left + x < level.Width(); ++x) {
      const Pixel32 a = tile.At(x, y), b = level.At(left + x, top + y);
      sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
      ++counted;
    }
  }
  return sum / (3.0 * static_cast<double>(std::max(counted, 1L)));
}

// The mean difference per channel between row `row` of a tile and row `levelRow` of the level
// (from `left`), or with `columns`, between a column of the tile and one of the level (from `top`).
double LineDifference(const Bitmap32& tile, const Bitmap32& level, int left, int top, int line, int levelLine,
                      bool columns) {
  double sum = 0;
  const int length = columns ? tile.Height() : tile.Width();
  for (int k = 0; k < length; ++k) {
    const Pixel32 a = columns ? tile.At(line, k) : tile.At(k, line);
    const Pixel32 b = columns ? level.At(levelLine, top + k) : level.At(left + k, levelLine);
    sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
  }
  return sum / (3.0 * length);
}

// The overlap of a tile: its first and last rows and columns are the level's rows and columns
// just outside the tile's own 256 pixels, not their neighbours inside.
void ExpectOverlap(const Bitmap32& tile, const Bitmap32& level, int left, int top, const std::string& where) {
  const int right = left + tile.Width(), bottom = top + tile.Height();
  struct Edge {
    const char* name;
    bool present, columns;
    int line, levelLine, inside;
  };
  const Edge edges[] = {
      {"top", top > 0 && tile.Height() > 2, false, 0, top, top + 1},
      {"bottom", bottom < level.Height() && tile.Height() > 2, false, tile.Height() - 1, bottom - 1, bottom - 2},
      {"left", left > 0 && tile.Width() > 2, true, 0, left, left + 1},
      {"right", right < level.Width() && tile.Width() > 2, true, tile.Width() - 1, right - 1, right - 2},
  };
  for (const Edge& e : edges) {
    if (!e.present) continue;
    const double there = LineDifference(tile, level, left, top, e.line, e.levelLine, e.columns);
    const double inside = LineDifference(tile, level, left, top, e.line, e.inside, e.columns);
    EXPECT_LT(there, inside) << where << ": the " << e.name << " overlap";
  }
}

// Every level of the pyramid under `prefix` against the picture halved level by level: the level
// folders 0 .. last and no other, in each exactly the tiles of a 256-pixel grid, each decodable, of
// its size with the 1-pixel overlap, and showing its part of the level.
void ExpectCompletePyramid(const fs::path& prefix, const Bitmap32& picture, const std::string& name) {
  const fs::path files = prefix.string() + "_files";
  int levels = 1;
  while ((1 << (levels - 1)) < std::max(picture.Width(), picture.Height())) ++levels;
  int folders = 0;
  for (const auto& entry : fs::directory_iterator(files)) folders += entry.is_directory() ? 1 : 100;
  EXPECT_EQ(folders, levels) << name << ": level folders (files beside them count 100)";
  EXPECT_EQ(DeepZoomLevelCount(picture.Width(), picture.Height()), levels) << name;

  Bitmap32 level = picture;
  for (int number = levels - 1; number >= 0; --number) {
    const std::string where = name + ", level " + std::to_string(number);
    if (number == 0) {
      EXPECT_EQ(level.Width(), 1) << where;
      EXPECT_EQ(level.Height(), 1) << where;
    }
    const int columns = (level.Width() + 255) / 256, rows = (level.Height() + 255) / 256;
    int tiles = 0;
    for (const auto& entry : fs::directory_iterator(files / std::to_string(number))) {
      ++tiles;
      EXPECT_EQ(entry.path().extension(), ".jpg") << where << ": " << entry.path();
    }
    EXPECT_EQ(tiles, columns * rows) << where;
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        const fs::path tile = files / std::to_string(number) / (std::to_string(column) + "_" + std::to_string(row) + ".jpg");
        Result<DecodedPicture> read = ReadPicture(tile);
        ASSERT_TRUE(read.ok()) << where << ": " << tile << ": " << read.error().Describe();
        const int left = std::max(0, column * 256 - 1), right = std::min(level.Width(), (column + 1) * 256 + 1);
        const int top = std::max(0, row * 256 - 1), bottom = std::min(level.Height(), (row + 1) * 256 + 1);
        ASSERT_EQ(read->picture.Width(), right - left) << where << ": " << tile;
        ASSERT_EQ(read->picture.Height(), bottom - top) << where << ": " << tile;
        // Near its place (JPEG's loss), and clearly nearer than one pixel off it in either direction
        // (for tiles with room for blocks' edges).
        const double here = TileDifference(read->picture, level, left, top);
        EXPECT_LT(here, 10.0) << where << ": " << tile;
        if (right - left >= 16 && bottom - top >= 16) {
          EXPECT_LT(2 * here, TileDifference(read->picture, level, left + 1, top)) << where << ": " << tile;
          EXPECT_LT(2 * here, TileDifference(read->picture, level, left, top + 1)) << where << ": " << tile;
          ExpectOverlap(read->picture, level, left, top, where + ": " + tile.string());
        }
      }
    }
    if (number > 0) level = Halved(level);
  }
}

TEST(DeepZoomTest, EveryLevelIsCompleteDecodableAndInPlace) {
  struct Case {
    int w, h;
  };
  // One pixel; exactly one tile; one pixel past a tile both ways; odd sizes over several bands of
  // tiles (the smaller levels are written from bands that arrive in halves), wide and tall; tall
  // enough that the smaller levels' rings of 1,024 rows are reused, more than once.
  const Case cases[] = {{1, 1}, {256, 256}, {257, 257}, {3, 700}, {1100, 33}, {777, 1290}, {300, 5001}};
  for (const Case& c : cases) {
    TempDir temp;
    const std::string name = std::to_string(c.w) + " x " + std::to_string(c.h);
    const Bitmap32 picture = Blocks(c.w, c.h);
    BitmapRows rows(picture);
    const Status written = WriteDeepZoom(rows, temp / "pyramid");
    ASSERT_TRUE(written.ok()) << name << ": " << written.error().Describe();
    const std::string dzi = ReadFileBytes(temp / "pyramid.dzi");
    EXPECT_NE(dzi.find("Width=\"" + std::to_string(c.w) + "\""), std::string::npos) << name << dzi;
    EXPECT_NE(dzi.find("Height=\"" + std::to_string(c.h) + "\""), std::string::npos) << name << dzi;
    EXPECT_NE(dzi.find("TileSize=\"256\""), std::string::npos) << name << dzi;
    EXPECT_NE(dzi.find("Overlap=\"1\""), std::string::npos) << name << dzi;
    ExpectCompletePyramid(temp / "pyramid", picture, name);
  }
}

// The same picture with one thread or several gives the same files (tall, so that the rows the
// tiles read are reused while other threads still write tiles).
TEST(DeepZoomTest, ThreadsDoNotChangeTheFiles) {
  TempDir temp;
  const Bitmap32 picture = Blocks(900, 4600);
  for (const int threads : {1, 3}) {
    BitmapRows rows(picture);
    ASSERT_TRUE(WriteDeepZoom(rows, temp / ("t" + std::to_string(threads)), {}, threads).ok());
  }
  int compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(temp / "t1_files")) {
    if (!entry.is_regular_file()) continue;
    const fs::path other = temp / "t3_files" / fs::relative(entry.path(), temp / "t1_files");
    EXPECT_EQ(ReadFileBytes(entry.path()), ReadFileBytes(other)) << other;
    ++compared;
  }
  // 900 x 4600 in 4 x 18 tiles, 450 x 2300 in 2 x 9, 225 x 1150 in 1 x 5, 113 x 575 in 1 x 3,
  // 57 x 288 in 1 x 2, then one tile on each of the 9 smaller levels.
  EXPECT_EQ(compared, 72 + 18 + 5 + 3 + 2 + 9);
}

// The smaller levels are made from the rows of the level above while its tiles are written; they
// must be byte for byte the pyramid of the picture halved beforehand in one piece, whose largest
// level is read straight from memory. Odd sizes (an odd last column and row at several levels),
// several columns of tiles, and tall enough that the rings of rows are reused several times.
TEST(DeepZoomTest, SmallerLevelsAreThePyramidOfTheHalvedPicture) {
  struct Case {
    int w, h, threads;
  };
  const Case cases[] = {{1291, 5003, 2}, {2563, 771, 1}, {1025, 4097, 3}};
  for (const Case& c : cases) {
    TempDir temp;
    const std::string name = std::to_string(c.w) + " x " + std::to_string(c.h);
    // Blocks with a different shade in every pixel, so that any pixel halved from the wrong place
    // changes the bytes.
    Bitmap32 picture = Blocks(c.w, c.h);
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        Pixel32& p = picture.At(x, y);
        const unsigned noise = (static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u) >> 7;
        p.r = static_cast<uint8_t>(p.r + noise % 23);
        p.b = static_cast<uint8_t>(p.b + (noise >> 8) % 19);
      }
    }
    const Bitmap32 halved = Halved(picture);
    BitmapRows rows(picture), halvedRows(halved);
    ASSERT_TRUE(WriteDeepZoom(rows, temp / "whole", {}, c.threads).ok()) << name;
    ASSERT_TRUE(WriteDeepZoom(halvedRows, temp / "halved", {}, c.threads).ok()) << name;
    const int levels = DeepZoomLevelCount(halved.Width(), halved.Height());
    ASSERT_EQ(DeepZoomLevelCount(c.w, c.h), levels + 1) << name;
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(temp / "halved_files")) {
      if (!entry.is_regular_file()) continue;
      const fs::path other = temp / "whole_files" / fs::relative(entry.path(), temp / "halved_files");
      ASSERT_TRUE(fs::exists(other)) << name << ": " << other;
      EXPECT_EQ(ReadFileBytes(entry.path()), ReadFileBytes(other)) << name << ": " << other;
      ++compared;
    }
    EXPECT_EQ(compared, DeepZoomTileCount(halved.Width(), halved.Height())) << name;
  }
}

// Each output byte is the rounded mean of its 2 x 2 bytes; an odd last column takes its edge
// pixel twice. Widths cover the four-pixels-at-a-time path, its remainder and odd ends.
TEST(DeepZoomTest, HalvingIsTheRoundedMeanOfFourPixels) {
  std::mt19937 random(7);
  for (int width = 1; width <= 41; ++width) {
    std::vector<uint8_t> above(4 * static_cast<size_t>(width)), below(above.size());
    for (uint8_t& byte : above) byte = static_cast<uint8_t>(random());
    for (uint8_t& byte : below) byte = static_cast<uint8_t>(random());
    // The extremes, where a sum in 8 bits or a rounding down would show.
    above[0] = below[0] = 255;
    above[4 % above.size()] = 255;
    below[4 % below.size()] = 254;
    const int outWidth = (width + 1) / 2;
    std::vector<uint8_t> out(4 * static_cast<size_t>(outWidth) + 4, 0xAB);
    HalveDeepZoomRow(above.data(), below.data(), width, out.data());
    for (int x = 0; x < outWidth; ++x) {
      const int x1 = std::min(2 * x + 1, width - 1);
      for (int c = 0; c < 4; ++c) {
        const int want = (above[8 * x + c] + above[4 * x1 + c] + below[8 * x + c] + below[4 * x1 + c] + 2) / 4;
        ASSERT_EQ(out[4 * x + c], want) << "width " << width << ", pixel " << x << ", byte " << c;
      }
    }
    EXPECT_EQ(out[4 * outWidth], 0xAB) << "width " << width << ": written past the row";
  }
}

// Part files (PNG, so without loss) read through the parts reader give byte for byte the pyramid
// of the same picture in memory: the bands read from the parts join up where the parts meet, and a
// band's rows stay until its tiles are written.
TEST(DeepZoomTest, PartsGiveThePyramidOfThePictureInMemory) {
  TempDir temp;
  fs::create_directories(temp / "viewer" / "images");
  WriteFileBytes(temp / "viewer" / "openseadragon.min.js", "/* viewer */");
  const int partW = 350, partH = 700, across = 3, down = 2;
  const Bitmap32 picture = Blocks(partW * across, partH * down);
  std::vector<fs::path> parts;
  for (int j = 0; j < down; ++j) {
    for (int i = 0; i < across; ++i) {
      Bitmap32 part(partW, partH);
      for (int y = 0; y < partH; ++y) {
        for (int x = 0; x < partW; ++x) part.At(x, y) = picture.At(i * partW + x, j * partH + y);
      }
      parts.push_back(temp / ("part" + std::to_string(j) + std::to_string(i) + ".png"));
      ASSERT_TRUE(WritePng(parts.back(), part).ok());
    }
  }
  // The writer's other threads are held at their first tile until the reading thread has asked
  // six times (it asks at each band it reads and at each tile it writes itself): the bands read
  // meanwhile must not take the rows that tile still needs.
  const std::thread::id reader = std::this_thread::get_id();
  std::mutex mutex;
  std::condition_variable asked;
  int readerAsks = 0;
  const WebPageStop holdOthers = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (std::this_thread::get_id() == reader) {
      ++readerAsks;
      asked.notify_all();
    } else {
      asked.wait_for(lock, std::chrono::seconds(20), [&] { return readerAsks >= 6; });
    }
    return false;
  };
  const Status fromParts = WriteWebPageFromParts(temp / "parts", parts, across, {}, temp / "viewer", holdOthers);
  ASSERT_TRUE(fromParts.ok()) << fromParts.error().Describe();
  const Status inMemory = WriteWebPage(temp / "memory", picture, {}, temp / "viewer");
  ASSERT_TRUE(inMemory.ok()) << inMemory.error().Describe();
  int tiles = 0;
  for (const auto& entry : fs::recursive_directory_iterator(temp / "memory" / "mosaic_files")) {
    if (!entry.is_regular_file()) continue;
    const fs::path other = temp / "parts" / "mosaic_files" / fs::relative(entry.path(), temp / "memory" / "mosaic_files");
    ASSERT_TRUE(fs::exists(other)) << other;
    EXPECT_EQ(ReadFileBytes(entry.path()), ReadFileBytes(other)) << other;
    ++tiles;
  }
  EXPECT_GT(tiles, 12);
  ExpectCompletePyramid(temp / "parts" / "mosaic", picture, "parts");
}

// Files that cannot be written end the work with the system's reason and the file's path.
TEST(DeepZoomTest, WhatCannotBeWrittenSaysWhy) {
  TempDir temp;
  const Bitmap32 picture = Blocks(600, 400);
  BitmapRows rows(picture);
  WriteFileBytes(temp / "file", "x");
  const Status noFolder = WriteDeepZoom(rows, temp / "file" / "pyramid");
  ASSERT_FALSE(noFolder.ok());
  EXPECT_EQ(noFolder.error().message, "The pyramid's folder could not be made: Not a directory");
  EXPECT_EQ(noFolder.error().path, (temp / "file" / "pyramid_files").string());
  EXPECT_EQ(noFolder.error().kind, ErrorKind::Write);

  // A tile past the file size limit, as on a full disk.
  Status tooLarge = Ok();
  {
    const FileSizeLimit limit(2000);
    tooLarge = WriteDeepZoom(rows, temp / "limited");
  }
  ASSERT_FALSE(tooLarge.ok());
  EXPECT_EQ(tooLarge.error().message, "A tile of the pyramid could not be written: File too large");
  EXPECT_NE(tooLarge.error().path.find((temp / "limited_files").string() + "/"), std::string::npos)
      << tooLarge.error().path;
  EXPECT_FALSE(fs::exists(temp / "limited.dzi"));
}

// A stop ends the work at the next tile; the description is not written.
TEST(DeepZoomTest, AStopEndsTheWorkBeforeTheDescription) {
  TempDir temp;
  const Bitmap32 picture = Blocks(1200, 900);
  BitmapRows rows(picture);
  std::atomic<int> asked{0};
  const Status stopped = WriteDeepZoom(rows, temp / "pyramid", [&asked] { return asked.fetch_add(1) >= 5; });
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.error().message, kDeepZoomStopped);
  EXPECT_FALSE(fs::exists(temp / "pyramid.dzi"));
  int tiles = 0;
  for (const auto& entry : fs::recursive_directory_iterator(temp / "pyramid_files")) tiles += entry.is_regular_file();
  EXPECT_LT(tiles, 10);
}

}  // namespace
}  // namespace tessarik
