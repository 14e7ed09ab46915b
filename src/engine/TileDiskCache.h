// Prepared tile pictures kept on disk between runs, so that a library file already brought to a
// shape (cell size, aspect, filter) is read back as raw pixels instead of decoded, cropped and
// resized again.
//
// One file per (tile file, shape) in the cache folder, named after a hash of its key and holding
// the whole key, the picture's size, its BGRA pixels as prepared (so a hit gives the very bytes a
// fresh preparation gives) and a checksum. The key is
//   the preparation stamp   which program and which libraries prepared it (a rebuild or a library
//                           update prepares anew),
//   the tile file           path, device, inode, size, modification and change time in ns,
//   the shape               cell width and height, aspect, filter.
// A changed file is a miss. An entry that is short, torn, of another key or of a wrong checksum is
// a miss too, and the fresh preparation replaces it.
//
// Writing: into a temporary file beside the entry, renamed into place, so that a reader sees a
// whole entry or none, and concurrent writers of the same entry (threads or processes) each
// publish a whole one. A tile file changed within the last two seconds is not stored: file times
// have a coarse granularity, and a file rewritten within the same tick with the same size would
// otherwise keep its old key. No fsync: a cache entry lost in a crash is only a miss.
//
// The cap: when a process first stores an entry, and after every eighth of the cap it stores, the
// folder is listed and, when its entries take more than the cap, the least recently used (by
// modification time, which a hit refreshes when it is older than an hour) are removed until they
// take at most seven eighths of it. Temporary files that a killed process left are removed then too.
// So the folder exceeds the cap at most by what running processes stored since their last look.
//
// The folder must be this user's own (it is made with mode 0700; a link or another user's folder is
// not used), and only entries of this user are read.
//
// Failures never reach the caller: a folder that cannot be made or written, a full disk, an
// unreadable entry are misses; after a failed write the cache stops writing for the rest of the
// process. All methods are safe to call from several threads at once.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/TileShape.h"
#include "imaging/Bitmap32.h"

namespace tessarik {

class TileDiskCache {
 public:
  // 256 MB: some 16,000 prepared tiles of 64 pixels, 28,000 of 48.
  static constexpr uint64_t kDefaultCapBytes = uint64_t{256} << 20;

  // How long after its last change a tile file is left out of the cache.
  static constexpr std::chrono::nanoseconds kDefaultSettle = std::chrono::seconds(2);

  // Tiles of more pixels are neither kept nor looked up: reading back megabytes of raw pixels saves
  // little over decoding them, and a few such entries push every small tile out of the cap (the
  // shaped cells of a spiral reach 1.4 megapixels, 5.6 MB an entry).
  static constexpr int64_t kLargestTilePixels = int64_t{256} * 256;
  static bool Keeps(const TileShape& shape) { return int64_t{shape.cellW} * shape.cellH <= kLargestTilePixels; }

  // A cache in `folder` (made when first written, mode 0700) of at most `capBytes`; `stamp` names
  // the program that prepares (PreparationStamp()), tests give their own, and a settle time of
  // their own for the files they have just made.
  TileDiskCache(std::filesystem::path folder, uint64_t capBytes, std::string stamp,
                std::chrono::nanoseconds settle = kDefaultSettle);

  const std::filesystem::path& Folder() const { return folder_; }
  uint64_t Cap() const { return cap_; }

  // What identifies a version of a tile file: taken before it is decoded, compared after.
  struct Identity {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNs = 0, changedNs = 0;
    friend bool operator==(const Identity&, const Identity&) = default;
  };
  static std::optional<Identity> FileIdentity(const std::string& path);

  // The prepared picture of the file (of identity `id`, just taken) for the shape, if a whole
  // entry of that key holds it.
  std::optional<Bitmap32> Load(const std::string& path, const TileShape& shape, const Identity& id) const;

  // Keeps the picture the file was prepared to, unless the file changed since `before` (its
  // identity taken before it was decoded) or changed too recently to tell. Never fails visibly.
  void Store(const std::string& path, const TileShape& shape, const Identity& before, const Bitmap32& picture) const;

  // Lists the folder and drops the least recently used entries beyond the cap (see above).
  // Returns the bytes of entries left. Store calls it when due; tests and tools may call it.
  uint64_t Trim() const;

  // Counts since the cache was made, for benchmarks and tests.
  int64_t Hits() const { return hits_.load(); }
  int64_t Misses() const { return misses_.load(); }
  int64_t Stores() const { return stores_.load(); }
  bool Writing() const { return writing_.load(); }

  // The file name of an entry: for tests that damage one.
  std::filesystem::path EntryPath(const std::string& path, const TileShape& shape) const;

 private:
  std::string Key(const std::string& path, const TileShape& shape, const Identity& identity) const;
  std::filesystem::path EntryPathForKey(const std::string& key) const;
  bool MakeFolder() const;
  void TrimWhenDue(uint64_t storedBytes) const;

  const std::filesystem::path folder_;
  const uint64_t cap_;
  const std::string stamp_;
  const int64_t settleNs_;

  mutable std::atomic<int64_t> hits_{0}, misses_{0}, stores_{0};
  mutable std::atomic<bool> writing_{true};  // false after a failed write
  mutable std::once_flag folderMade_;
  mutable std::atomic<bool> folderOk_{false};
  mutable std::atomic<uint64_t> sinceTrim_{0};  // bytes stored since the last look at the cap
  mutable std::atomic<bool> trimmedOnce_{false};
  mutable std::mutex trimming_;
};

// What prepared the pictures of this process: the program file and every shared library loaded
// (path, size, modification time, inode), hashed. A rebuilt program or an updated decoder gives
// another stamp, and so prepares its tiles anew rather than trust pixels an older one made.
std::string PreparationStamp();

// The cache the settings ask for: null when `capBytes` is 0 or the folder is empty.
std::shared_ptr<const TileDiskCache> MakeTileDiskCache(const std::filesystem::path& folder, uint64_t capBytes);

}  // namespace tessarik
