// Where every tile picture a mosaic is drawn with comes from: library files and the tile sheet cut
// from the source, brought to a shape (the cell's size and aspect, the resampling filter) by one
// preparation, and a bounded cache of prepared tiles so that a (tile, shape) is decoded once.
//
// Preparing a tile: a JPEG file decodes at the smallest DCT scale that still covers the cell (other
// formats whole), the picture is cropped to the cell's aspect and resized to the cell with the
// filter. A tile-sheet tile is the square of the sheet's side at the tile's place (column-major).
// The free functions need nothing but their arguments and run on any thread.
//
// The cache keeps prepared pictures by (file or sheet tile, shape) up to a memory cap in bytes,
// dropping the least recently used first. Pictures are shared and immutable: one handed out stays
// valid after the cache has dropped it. The cache belongs to one thread (the run's). Behind it, an
// optional cache on disk keeps prepared library tiles between runs and processes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "imaging/Bitmap32.h"
#include "engine/TileShape.h"
#include "imaging/Functions32.h"

namespace tessarik {

using TilePicture = std::shared_ptr<const Bitmap32>;

// The square of side `side` that tile `tile` (1-based) is cut from: the tiles fill the sheet
// column by column, as many to a column as whole squares fit its height.
Bitmap32 SheetCell(const Bitmap32& sheet, int side, int tile);

// A decoded tile brought to the shape: cropped to its aspect and resized to cellW × cellH.
Bitmap32 PrepareTilePicture(Bitmap24 picture, const TileShape& shape);

// A tile file decoded for a cell of at least minW × minH (JPEG at the smallest DCT scale covering
// it), as a device picture. Empty, with `error` set, when it cannot be read.
Bitmap24 DecodeTileFile(const std::string& path, int minW, int minH, std::string* error);

struct PreparedTile {
  bool ok = false;
  Bitmap32 picture;   // cellW × cellH when ok
  std::string error;  // why the file could not be read
};

class TileDiskCache;

// A tile file decoded and prepared for the shape; a failed allocation is reported as an error.
// With a disk cache (engine/TileDiskCache.h), a current entry stands in for the decoding and a
// fresh preparation is stored; the picture is the same either way. Safe on any thread.
PreparedTile PrepareTileFile(const std::string& path, const TileShape& shape, const TileDiskCache* disk);

class TileSource {
 public:
  // Prepared tiles are small (a 64-pixel cell is 16 KB, 1,500 of them 25 MB) and the renderer keeps
  // only those it will show again; 128 MB holds 10,000 tiles of 48 pixels and stays well below
  // the result picture of a large poster.
  static constexpr size_t kDefaultCapBytes = size_t{128} << 20;

  explicit TileSource(size_t capBytes = kDefaultCapBytes) : cap_(capBytes) {}

  // The cached picture of the file for the shape, or null; a hit becomes the most recently used.
  TilePicture FindFile(const std::string& path, const TileShape& shape) { return Find(FileKey(path, shape)); }
  TilePicture FindSheet(int tile, const TileShape& shape) { return Find(SheetKey(tile, shape)); }
  bool HasFile(const std::string& path, const TileShape& shape) const {
    return entries_.count(FileKey(path, shape)) != 0;
  }

  // Keeps a prepared picture (dropping the least recently used beyond the cap; a picture larger
  // than the cap is not kept) and hands it back shared.
  TilePicture KeepFile(const std::string& path, const TileShape& shape, Bitmap32 picture, bool keep = true) {
    return Keep(FileKey(path, shape), std::move(picture), keep);
  }
  TilePicture KeepSheet(int tile, const TileShape& shape, Bitmap32 picture, bool keep = true) {
    return Keep(SheetKey(tile, shape), std::move(picture), keep);
  }

  // The file's picture for the shape: from the cache, else decoded and prepared on this thread
  // (and kept when `keep`). Null, with `error` set, when the file cannot be read.
  TilePicture File(const std::string& path, const TileShape& shape, std::string* error, bool keep = true);
  // Tile `tile` of the sheet cut from `sheet` in squares of `side`, prepared for the shape.
  TilePicture Sheet(const Bitmap32& sheet, int side, int tile, const TileShape& shape, bool keep = true);

  // The prepared tiles kept on disk between runs, which File() and the renderer's read-ahead use;
  // null (the default) for none. Clear() keeps it: its entries know when a file has changed.
  void SetDiskCache(std::shared_ptr<const TileDiskCache> disk) { disk_ = std::move(disk); }
  const TileDiskCache* Disk() const { return disk_.get(); }

  // Forgets every picture (a new run: files and the sheet may have changed).
  void Clear();
  void SetCap(size_t capBytes);
  size_t Cap() const { return cap_; }
  size_t Bytes() const { return bytes_; }
  size_t Count() const { return entries_.size(); }
  // Tile files prepared through File() since the source was made (decoded, or read back from the
  // disk cache).
  int64_t Decodes() const { return decodes_; }

 private:
  struct Entry {
    std::string key;
    TilePicture picture;
    size_t bytes = 0;
  };
  using Order = std::list<Entry>;  // most recently used first

  static std::string ShapeKey(const TileShape& shape);
  static std::string FileKey(const std::string& path, const TileShape& shape) { return ShapeKey(shape) + "f" + path; }
  static std::string SheetKey(int tile, const TileShape& shape) { return ShapeKey(shape) + "s" + std::to_string(tile); }
  TilePicture Find(const std::string& key);
  TilePicture Keep(const std::string& key, Bitmap32 picture, bool keep);
  void DropBeyond(size_t capBytes);

  size_t cap_;
  std::shared_ptr<const TileDiskCache> disk_;
  size_t bytes_ = 0;
  int64_t decodes_ = 0;
  Order order_;
  std::unordered_map<std::string, Order::iterator> entries_;
};

}  // namespace tessarik
