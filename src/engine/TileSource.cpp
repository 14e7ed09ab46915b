/*
 * Turns tile files and tile-sheet squares into pictures of a given shape, and keeps the results in
 * a byte-capped in-memory cache. File() and Sheet() look in that cache first and call the free
 * preparation functions only on a miss. PrepareTileFile puts the optional disk cache in front of
 * the decoding. Find and Keep keep the hash map and the recency list in step, each map value being
 * an iterator into the list.
 */
#include "engine/TileSource.h"

#include <algorithm>
#include <new>

#include "core/Format.h"
#include "engine/TileDiskCache.h"
#include "imaging/PictureIO.h"

namespace tessarik {

// Clamping the side and the row count to 1 avoids a division by zero when the side is 0 or the
// sheet is shorter than one square. Example: a sheet 200 high with side 64 has 3 rows, so tile 5
// is at column (5-1)/3 = 1, row (5-1)%3 = 1, that is (64, 64).
Bitmap32 SheetCell(const Bitmap32& sheet, int side, int tile) {
  const int s = std::max(1, side);
  const int sheetRows = std::max(1, sheet.Height() / s);
  return CropRect(sheet, (tile - 1) / sheetRows * s, (tile - 1) % sheetRows * s, s, s);
}

Bitmap32 PrepareTilePicture(Bitmap24 picture, const TileShape& shape) {
  // Cropping comes before resizing so that the resize to the cell does not stretch the picture.
  CropToAspect(picture, shape.aspect, shape.filter);
  Resize(picture, shape.cellW, shape.cellH, shape.filter);
  return ToBitmap32(picture);
}

Bitmap24 DecodeTileFile(const std::string& path, int minW, int minH, std::string* error) {
  Result<DecodedPicture> read = ReadPicture(path, ReadOptions{minW, minH});
  if (!read) {
    // `error` is filled only when the caller passed one; the empty picture alone marks the
    // failure.
    if (error != nullptr) *error = read.error().Describe();
    return {};
  }
  return ToBitmap24(read->picture);
}

PreparedTile PrepareTileFile(const std::string& path, const TileShape& shape, const TileDiskCache* disk) {
  PreparedTile prepared;
  try {
    // The identity is taken only when a disk cache exists and the shape is small enough for it. It
    // is taken before decoding, so Store can tell whether the file changed while it was being
    // read.
    const std::optional<TileDiskCache::Identity> identity =
        disk != nullptr && TileDiskCache::Keeps(shape) ? TileDiskCache::FileIdentity(path) : std::nullopt;
    if (identity) {
      if (std::optional<Bitmap32> stored = disk->Load(path, shape, *identity)) {
        prepared.picture = std::move(*stored);
        prepared.ok = true;
        return prepared;
      }
    }
    Bitmap24 device = DecodeTileFile(path, shape.cellW, shape.cellH, &prepared.error);
    // Failure is detected by a non-empty error message, not by an empty picture.
    if (!prepared.error.empty()) return prepared;
    prepared.picture = PrepareTilePicture(std::move(device), shape);
    prepared.ok = true;
    // The same identity serves as `before`, so a file changed during decoding is not stored.
    if (identity) disk->Store(path, shape, *identity, prepared.picture);
  } catch (const std::bad_alloc&) {
    // Resetting drops any half-built picture, so an allocation failure never comes back as `ok`.
    prepared = PreparedTile{};
    prepared.error = Error{"There is not enough memory to read the picture", path}.Describe();
  }
  return prepared;
}

std::string TileSource::ShapeKey(const TileShape& shape) {
  // The %a format writes the aspect exactly in hexadecimal, so aspects that differ only in their
  // last bit get different keys. The trailing space keeps the "f"/"s" tag apart from the numbers.
  return Format("%d %d %a %d ", shape.cellW, shape.cellH, static_cast<double>(shape.aspect),
                static_cast<int>(shape.filter));
}

TilePicture TileSource::Find(const std::string& key) {
  const auto found = entries_.find(key);
  if (found == entries_.end()) return nullptr;
  // splice moves the entry to the front without invalidating the iterators held in entries_.
  order_.splice(order_.begin(), order_, found->second);
  return found->second->picture;
}

TilePicture TileSource::Keep(const std::string& key, Bitmap32 picture, bool keep) {
  auto shared = std::make_shared<const Bitmap32>(std::move(picture));
  // Counts the key and the bookkeeping as well as the pixels.
  const size_t bytes = shared->ByteSize() + key.size() + sizeof(Entry);
  // A picture that is not kept is still handed back shared. It lives as long as its holders do.
  if (!keep || bytes > cap_) return shared;
  if (const auto found = entries_.find(key); found != entries_.end()) {
    // An existing entry for the key is removed first, so its bytes are not counted twice.
    bytes_ -= found->second->bytes;
    order_.erase(found->second);
    entries_.erase(found);
  }
  // Since bytes <= cap_, this cannot underflow. Example: cap 100 with 90 held and a new 30-byte
  // entry drops entries until at most 70 remain.
  DropBeyond(cap_ - bytes);
  order_.push_front(Entry{key, shared, bytes});
  entries_.emplace(key, order_.begin());
  bytes_ += bytes;
  return shared;
}

void TileSource::DropBeyond(size_t capBytes) {
  while (bytes_ > capBytes && !order_.empty()) {
    bytes_ -= order_.back().bytes;
    // The map entry is erased before pop_back, because the key it is looked up by lives in the
    // list element.
    entries_.erase(order_.back().key);
    order_.pop_back();
  }
}

TilePicture TileSource::File(const std::string& path, const TileShape& shape, std::string* error, bool keep) {
  if (TilePicture cached = FindFile(path, shape)) return cached;
  // This counts disk-cache reads as well as real decodes.
  ++decodes_;
  PreparedTile prepared = PrepareTileFile(path, shape, disk_.get());
  if (!prepared.ok) {
    if (error != nullptr) *error = prepared.error;
    return nullptr;
  }
  // A failed file is never kept, so a later call tries it again.
  return KeepFile(path, shape, std::move(prepared.picture), keep);
}

TilePicture TileSource::Sheet(const Bitmap32& sheet, int side, int tile, const TileShape& shape, bool keep) {
  if (TilePicture cached = FindSheet(tile, shape)) return cached;
  return KeepSheet(tile, shape, PrepareTilePicture(ToBitmap24(SheetCell(sheet, side, tile)), shape), keep);
}

void TileSource::Clear() {
  // disk_ is left in place, because its entries detect changed files themselves.
  order_.clear();
  entries_.clear();
  bytes_ = 0;
}

void TileSource::SetCap(size_t capBytes) {
  cap_ = capBytes;
  // Lowering the cap evicts at once.
  DropBeyond(cap_);
}

}  // namespace tessarik
