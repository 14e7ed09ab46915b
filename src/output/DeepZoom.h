// The Deep Zoom pyramid of a picture, written by the program itself:
//
//   PREFIX.dzi              the description (size, tile size, overlap, format)
//   PREFIX_files/L/C_R.jpg  level L (0 = 1 × 1 pixel, the last = the picture), column C, row R
//
// Each level is the one above halved (rounded up) by a 2 × 2 box filter: an output pixel is the
// mean of its four source pixels, rounded half up ((a + b + c + d + 2) / 4 per channel); on an odd
// last column or row the edge pixel stands in for its missing neighbour. Tiles are kTileSize
// pixels square plus kOverlap pixels on each side that has a neighbour, JPEG at quality 85 with
// 4:2:0 chroma and no metadata but the JFIF header.
//
// The picture is read as a stream of horizontal bands (one row of tiles plus the overlap), so a
// source that decodes files as it goes never holds the whole picture; each smaller level keeps a
// ring of rows of its own. The tiles are written by a few threads; each tile, once written, is
// halved into the level below by the thread that wrote it.
// Pixels are blue, green, red and one unused byte (the order of Bitmap32).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>

#include "core/Result.h"
#include "imaging/Bitmap32.h"

namespace tessarik {

constexpr int kDeepZoomTileSize = 256;
constexpr int kDeepZoomOverlap = 1;
constexpr int kDeepZoomQuality = 85;

// The rows of a picture, handed to the writer band by band from the top.
class PyramidRows {
 public:
  virtual ~PyramidRows() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Points rows[k] at row y + k for k < count (4 bytes a pixel, blue first). Calls come with
  // rising y, each starting at most 2 * kDeepZoomOverlap rows before the end of the one before;
  // the rows stay valid for the next BandsKept() - 1 calls.
  virtual Status Rows(int y, int count, const uint8_t** rows) = 0;
  // How many calls' rows are valid at a time (at least 1): the tiles of that many bands are
  // written while the next band is read.
  virtual int BandsKept() const { return 1; }
};

// The rows of a picture in memory, read in place.
class BitmapRows : public PyramidRows {
 public:
  explicit BitmapRows(const Bitmap32& picture) : picture_(picture) {}
  int Width() const override { return picture_.Width(); }
  int Height() const override { return picture_.Height(); }
  Status Rows(int y, int count, const uint8_t** rows) override;
  int BandsKept() const override { return std::numeric_limits<int>::max(); }

 private:
  const Bitmap32& picture_;
};

// Asked before each tile and band (also from the writer's threads): true ends the work, which
// then returns the error kDeepZoomStopped.
using DeepZoomStop = std::function<bool()>;
extern const char* const kDeepZoomStopped;

// The number of levels of a width × height picture: 1 + ceil(log2(max(width, height))).
int DeepZoomLevelCount(int width, int height);

// The size of level `level` (the last level is width × height).
struct DeepZoomSize {
  int width = 0, height = 0;
};
DeepZoomSize DeepZoomLevelSize(int width, int height, int level);

// The number of tiles of all levels.
int DeepZoomTileCount(int width, int height);

// One row of the level below from two rows of this one (`below` is `above` again on an odd
// last row): `width` pixels in, (width + 1) / 2 out, by the rule above.
void HalveDeepZoomRow(const uint8_t* above, const uint8_t* below, int width, uint8_t* out);

// Writes the pyramid of `source` under `prefix` (PREFIX.dzi, PREFIX_files/), whose folder must
// exist; `threads` 0 takes one per processor. On failure or stop the files written so far stay:
// the caller writes into a folder of its own and drops it.
Status WriteDeepZoom(PyramidRows& source, const std::filesystem::path& prefix, const DeepZoomStop& stop = {},
                     int threads = 0);

}  // namespace tessarik
