#include "engine/TileDiskCache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/Format.h"
#include "engine/TileSource.h"
#include "imaging/PictureIO.h"
#include "support/TestSupport.h"

namespace tessarik::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The tests make their tile files just before they use them: they let the cache store such files
// at once (no settle time), except the test of that rule.
TileDiskCache Cache(const fs::path& folder, uint64_t cap = uint64_t{64} << 20, std::string stamp = "test") {
  return TileDiskCache(folder, cap, std::move(stamp), 0ns);
}

PreparedTile Fresh(const std::string& path, const TileShape& shape) { return PrepareTileFile(path, shape, nullptr); }

// What the files of the folder take on the disk, as the cap counts it.
uint64_t FolderBytes(const fs::path& folder) {
  uint64_t total = 0;
  std::error_code ec;
  for (const auto& item : fs::directory_iterator(folder, ec)) {
    struct stat info {};
    if (::stat(item.path().c_str(), &info) == 0)
      total += std::max<uint64_t>(uint64_t(info.st_size), uint64_t(info.st_blocks) * 512);
  }
  return total;
}

// Waits until a file changed now gets a later change time than `file` has: the file clock ticks
// coarsely, and a test that changes a file twice must see two times.
void WaitForTheFileClock(const std::string& file) {
  const std::optional<TileDiskCache::Identity> then = TileDiskCache::FileIdentity(file);
  ASSERT_TRUE(then);
  const std::string probe = file + ".clock";
  for (int k = 0; k < 100000; ++k) {
    WriteFileBytes(probe, "tick");
    const std::optional<TileDiskCache::Identity> now = TileDiskCache::FileIdentity(probe);
    if (now && now->changedNs > std::max(then->changedNs, then->modifiedNs)) break;
  }
  fs::remove(probe);
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& item : fs::directory_iterator(folder, ec)) files.push_back(item.path());
  return files;
}

TEST(TileDiskCacheTest, AHitGivesThePictureAFreshPreparationGives) {
  TempDir dir;
  const std::string jpeg = (dir / "photo.jpg").string();
  ASSERT_TRUE(WriteJpeg(jpeg, Gradient(200, 150, 9), 92, 96).ok());
  const std::string png = (dir / "drawing.png").string();
  ASSERT_TRUE(WritePng(png, Gradient(90, 70, 3)).ok());
  struct Case {
    const std::string* file;
    TileShape shape;
  };
  const Case cases[] = {{&jpeg, {48, 48, 1.0f, Resampler::Nearest}},
                        {&jpeg, {30, 20, 1.5f, Resampler::Mitchell}},
                        {&jpeg, {20, 30, 0.6667f, Resampler::Lanczos3}},
                        {&jpeg, {7, 5, 1.4f, Resampler::Bilinear}},
                        {&png, {33, 25, 4.0f / 3, Resampler::Triangle}}};
  const TileDiskCache disk = Cache(dir / "cache");
  int64_t stores = 0, hits = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(Format("%s %d x %d filter %d", c.file->c_str(), c.shape.cellW, c.shape.cellH, int(c.shape.filter)));
    const PreparedTile expected = Fresh(*c.file, c.shape);
    ASSERT_TRUE(expected.ok);
    const PreparedTile stored = PrepareTileFile(*c.file, c.shape, &disk);
    EXPECT_EQ(disk.Stores(), ++stores);
    EXPECT_EQ(disk.Hits(), hits);
    const PreparedTile hit = PrepareTileFile(*c.file, c.shape, &disk);
    EXPECT_EQ(disk.Hits(), ++hits);
    ASSERT_TRUE(stored.ok && hit.ok);
    EXPECT_TRUE(stored.picture == expected.picture);
    EXPECT_TRUE(hit.picture == expected.picture);
  }
  // Every (file, shape) has its own entry; another program's stamp finds none of them.
  EXPECT_EQ(FilesIn(dir / "cache").size(), std::size(cases));
  const TileDiskCache other = Cache(dir / "cache", uint64_t{64} << 20, "another build");
  EXPECT_TRUE(PrepareTileFile(jpeg, cases[0].shape, &other).ok);
  EXPECT_EQ(other.Hits(), 0);
  EXPECT_EQ(other.Stores(), 1);
}

// A tile of more pixels than the cache keeps is prepared as always and leaves no entry; one at the
// limit is kept.
TEST(TileDiskCacheTest, OnlyTilesUpToTheLimitAreKept) {
  TempDir dir;
  const std::string jpeg = (dir / "photo.jpg").string();
  ASSERT_TRUE(WriteJpeg(jpeg, Gradient(640, 480, 5), 92, 96).ok());
  const TileDiskCache disk = Cache(dir / "cache");
  const TileShape large{257, 256, 257.0f / 256, Resampler::Triangle};
  const PreparedTile prepared = PrepareTileFile(jpeg, large, &disk);
  ASSERT_TRUE(prepared.ok);
  EXPECT_TRUE(prepared.picture == Fresh(jpeg, large).picture);
  EXPECT_EQ(disk.Stores(), 0);
  EXPECT_EQ(disk.Misses(), 0);  // not even looked up
  EXPECT_TRUE(FilesIn(dir / "cache").empty());
  const TileShape limit{256, 256, 1.0f, Resampler::Triangle};
  ASSERT_TRUE(PrepareTileFile(jpeg, limit, &disk).ok);
  EXPECT_EQ(disk.Stores(), 1);
}

TEST(TileDiskCacheTest, AChangedFileIsAMiss) {
  TempDir dir;
  const std::string file = (dir / "tile.bmp").string();
  const TileShape shape{16, 12, 4.0f / 3, Resampler::Bilinear};
  // BMP files of one size have one length whatever their pixels.
  const std::string other = (dir / "other.bmp").string();
  ASSERT_TRUE(WriteBmp(other, Gradient(40, 30, 77), 96).ok());
  const std::string otherBytes = ReadFileBytes(other);

  auto rewriteInPlace = [&] {
    std::ofstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.write(otherBytes.data(), static_cast<std::streamsize>(otherBytes.size()));
  };
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"rewritten in place, same length, modification time put back",
       [&] {
         const auto time = fs::last_write_time(file);
         rewriteInPlace();
         fs::last_write_time(file, time);
       }},
      {"replaced by another file of the same length and time",
       [&] {
         const auto time = fs::last_write_time(file);
         fs::copy_file(other, file + ".new");
         fs::last_write_time(file + ".new", time);
         fs::rename(file + ".new", file);
       }},
      {"grown by a byte", [&] { std::ofstream(file, std::ios::binary | std::ios::app).put('\0'); }},
      {"only the modification time", [&] { fs::last_write_time(file, fs::last_write_time(file) - 1h); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    ASSERT_TRUE(WriteBmp(file, Gradient(40, 30, 1), 96).ok());
    const TileDiskCache disk = Cache(dir / c.name);
    ASSERT_TRUE(PrepareTileFile(file, shape, &disk).ok);
    ASSERT_TRUE(PrepareTileFile(file, shape, &disk).ok);
    ASSERT_EQ(disk.Hits(), 1);

    WaitForTheFileClock(file);
    c.change();
    const PreparedTile expected = Fresh(file, shape);
    ASSERT_TRUE(expected.ok);
    const PreparedTile after = PrepareTileFile(file, shape, &disk);
    EXPECT_EQ(disk.Hits(), 1);  // a miss
    ASSERT_TRUE(after.ok);
    EXPECT_TRUE(after.picture == expected.picture);
    // The new version is kept in its turn.
    EXPECT_TRUE(PrepareTileFile(file, shape, &disk).picture == expected.picture);
    EXPECT_EQ(disk.Hits(), 2);
  }
}

TEST(TileDiskCacheTest, AFileChangedJustNowIsNotStoredYet) {
  TempDir dir;
  const std::string file = (dir / "tile.bmp").string();
  ASSERT_TRUE(WriteBmp(file, Gradient(40, 30, 1), 96).ok());
  const TileShape shape{10, 10, 1.0f, Resampler::Nearest};
  const TileDiskCache disk(dir / "cache", uint64_t{64} << 20, "test");  // the settle time users get
  for (int k = 0; k < 2; ++k) EXPECT_TRUE(PrepareTileFile(file, shape, &disk).picture == Fresh(file, shape).picture);
  EXPECT_EQ(disk.Stores(), 0);
  EXPECT_EQ(disk.Hits(), 0);

  // Changed long ago (the change time is now, which counts as well): still not stored.
  fs::last_write_time(file, fs::last_write_time(file) - 24h);
  EXPECT_TRUE(PrepareTileFile(file, shape, &disk).ok);
  EXPECT_EQ(disk.Stores(), 0);
}

TEST(TileDiskCacheTest, ADamagedEntryIsAMissAndIsReplaced) {
  TempDir dir;
  const std::string file = (dir / "photo.jpg").string();
  ASSERT_TRUE(WriteJpeg(file, Gradient(120, 90, 5), 90, 96).ok());
  const std::string second = (dir / "second.jpg").string();
  ASSERT_TRUE(WriteJpeg(second, Gradient(120, 90, 6), 90, 96).ok());
  const TileShape shape{24, 18, 4.0f / 3, Resampler::Mitchell};
  const PreparedTile expected = Fresh(file, shape);
  ASSERT_TRUE(expected.ok);

  auto flipByte = [](const fs::path& entry, long offsetFromEnd) {
    std::string bytes = ReadFileBytes(entry);
    bytes[bytes.size() - static_cast<size_t>(offsetFromEnd)] ^= 0x10;
    WriteFileBytes(entry, bytes);
  };
  struct Case {
    const char* name;
    std::function<void(const fs::path& entry, const TileDiskCache& disk)> damage;
  };
  const Case cases[] = {
      {"empty", [](const fs::path& entry, const TileDiskCache&) { WriteFileBytes(entry, ""); }},
      {"short by a byte", [](const fs::path& entry, const TileDiskCache&) { fs::resize_file(entry, fs::file_size(entry) - 1); }},
      {"only the header", [](const fs::path& entry, const TileDiskCache&) { fs::resize_file(entry, 24); }},
      {"a byte too many", [](const fs::path& entry, const TileDiskCache&) { std::ofstream(entry, std::ios::app).put('x'); }},
      {"a pixel changed", [&](const fs::path& entry, const TileDiskCache&) { flipByte(entry, 5); }},
      {"the first byte changed", [&](const fs::path& entry, const TileDiskCache&) { flipByte(entry, fs::file_size(entry)); }},
      {"another tile's entry under its name",
       [&](const fs::path& entry, const TileDiskCache& disk) {
         ASSERT_TRUE(PrepareTileFile(second, shape, &disk).ok);
         fs::copy_file(disk.EntryPath(second, shape), entry, fs::copy_options::overwrite_existing);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TileDiskCache disk = Cache(dir / c.name);
    ASSERT_TRUE(PrepareTileFile(file, shape, &disk).ok);
    const fs::path entry = disk.EntryPath(file, shape);
    ASSERT_TRUE(fs::is_regular_file(entry));
    c.damage(entry, disk);

    const int64_t hits = disk.Hits();
    const PreparedTile damaged = PrepareTileFile(file, shape, &disk);
    ASSERT_TRUE(damaged.ok);
    EXPECT_TRUE(damaged.picture == expected.picture);
    EXPECT_EQ(disk.Hits(), hits);
    // Replaced by a whole entry: the next preparation reads it.
    const PreparedTile replaced = PrepareTileFile(file, shape, &disk);
    EXPECT_EQ(disk.Hits(), hits + 1);
    EXPECT_TRUE(replaced.picture == expected.picture);
  }
}

TEST(TileDiskCacheTest, TheCapDropsTheLeastRecentlyUsed) {
  TempDir dir;
  const TileShape shape{32, 32, 1.0f, Resampler::Nearest};
  std::vector<std::string> files;
  for (int k = 0; k < 10; ++k) {
    files.push_back((dir / Format("tile%d.bmp", k)).string());
    ASSERT_TRUE(WriteBmp(files.back(), Gradient(40, 40, k), 96).ok());
  }
  // What one entry takes on this disk: the names are of one length, so all take the same.
  uint64_t entryBytes = 0;
  {
    const TileDiskCache probe = Cache(dir / "probe");
    ASSERT_TRUE(PrepareTileFile(files[0], shape, &probe).ok);
    entryBytes = probe.Trim();
    ASSERT_GT(entryBytes, 32u * 32 * 4);
  }

  // Storing trims as it goes: the folder never holds more than the cap.
  const uint64_t cap = entryBytes * 4 + entryBytes / 2;  // room for four
  const TileDiskCache disk = Cache(dir / "cache", cap);
  for (const std::string& file : files) {
    ASSERT_TRUE(PrepareTileFile(file, shape, &disk).ok);
    EXPECT_LE(FolderBytes(dir / "cache"), cap);
  }
  EXPECT_EQ(disk.Stores(), 10);
  EXPECT_GE(FilesIn(dir / "cache").size(), 3u);  // trimmed to seven eighths, not emptied

  // All ten kept under a large cap, used long ago in the order of their numbers; then a hit makes
  // tile0, the least recently used, the most recently used.
  const TileDiskCache large = Cache(dir / "lru");
  for (const std::string& file : files) ASSERT_TRUE(PrepareTileFile(file, shape, &large).ok);
  const auto now = fs::file_time_type::clock::now();
  for (size_t k = 0; k < files.size(); ++k)
    fs::last_write_time(large.EntryPath(files[k], shape), now - 48h + std::chrono::minutes(k));
  ASSERT_TRUE(PrepareTileFile(files[0], shape, &large).ok);
  ASSERT_EQ(large.Hits(), 1);

  // A cap with room for two keeps the two most recently used.
  const uint64_t smallCap = entryBytes * 2 + entryBytes / 2;
  const TileDiskCache small = Cache(dir / "lru", smallCap);
  EXPECT_LE(small.Trim(), smallCap);
  std::set<std::string> kept;
  for (const std::string& file : files)
    if (fs::exists(small.EntryPath(file, shape))) kept.insert(fs::path(file).filename());
  EXPECT_EQ(kept, (std::set<std::string>{"tile0.bmp", "tile9.bmp"}));
  EXPECT_LE(FolderBytes(dir / "lru"), smallCap);
}

TEST(TileDiskCacheTest, AnUnwritableCacheIsHarmless) {
  TempDir dir;
  const std::string file = (dir / "photo.jpg").string();
  ASSERT_TRUE(WriteJpeg(file, Gradient(100, 80, 2), 90, 96).ok());
  const TileShape shape{40, 32, 1.25f, Resampler::Bilinear};
  const PreparedTile expected = Fresh(file, shape);
  ASSERT_TRUE(expected.ok);
  WriteFileBytes(dir / "a file", "not a folder");

  struct Case {
    const char* name;
    fs::path folder;
    long fileSizeLimit;  // 0: none
  };
  const Case cases[] = {
      {"folder below a file", dir / "a file" / "tiles", 0},
      {"disk full while writing", dir / "full", 1000},  // an entry is some 5,000 bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TileDiskCache disk = Cache(c.folder);
    for (int k = 0; k < 3; ++k) {
      std::optional<FileSizeLimit> limit;
      if (c.fileSizeLimit > 0) limit.emplace(c.fileSizeLimit);
      const PreparedTile prepared = PrepareTileFile(file, shape, &disk);
      ASSERT_TRUE(prepared.ok) << prepared.error;
      EXPECT_TRUE(prepared.picture == expected.picture);
    }
    EXPECT_FALSE(disk.Writing());
    EXPECT_EQ(disk.Stores(), 0);
    EXPECT_TRUE(FilesIn(c.folder).empty());  // no entry, no temporary file left behind
  }
}

TEST(TileDiskCacheTest, AFolderOrEntryOfSomeoneElseIsNotUsed) {
  TempDir dir;
  const std::string file = (dir / "photo.jpg").string();
  ASSERT_TRUE(WriteJpeg(file, Gradient(100, 80, 8), 90, 96).ok());
  const TileShape shape{20, 16, 1.25f, Resampler::Bilinear};
  const PreparedTile expected = Fresh(file, shape);
  ASSERT_TRUE(expected.ok);

  // A link in place of the folder (planted where the cache would be) is neither read nor written.
  fs::create_directories(dir / "elsewhere");
  fs::create_directory_symlink(dir / "elsewhere", dir / "linked");
  {
    const TileDiskCache filler = Cache(dir / "elsewhere");
    ASSERT_TRUE(PrepareTileFile(file, shape, &filler).ok);
    ASSERT_EQ(filler.Stores(), 1);
    const TileDiskCache disk = Cache(dir / "linked");
    for (int k = 0; k < 2; ++k) EXPECT_TRUE(PrepareTileFile(file, shape, &disk).picture == expected.picture);
    EXPECT_EQ(disk.Hits(), 0);
    EXPECT_EQ(disk.Stores(), 0);
    EXPECT_EQ(FilesIn(dir / "elsewhere").size(), 1u);
  }

  // An entry of another user is a miss and is replaced (only root can give a file away).
  if (::getuid() != 0) GTEST_SKIP() << "giving an entry to another user needs root";
  const TileDiskCache disk = Cache(dir / "cache");
  ASSERT_TRUE(PrepareTileFile(file, shape, &disk).ok);
  const fs::path entry = disk.EntryPath(file, shape);
  ASSERT_EQ(::chown(entry.c_str(), 12345, 12345), 0);
  EXPECT_TRUE(PrepareTileFile(file, shape, &disk).picture == expected.picture);
  EXPECT_EQ(disk.Hits(), 0);
  struct stat info {};
  ASSERT_EQ(::stat(entry.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, ::getuid());
  EXPECT_TRUE(PrepareTileFile(file, shape, &disk).picture == expected.picture);
  EXPECT_EQ(disk.Hits(), 1);
}

TEST(TileDiskCacheTest, ThreadsAndProcessesWritingOneEntry) {
  TempDir dir;
  const std::string file = (dir / "photo.jpg").string();
  ASSERT_TRUE(WriteJpeg(file, Gradient(160, 120, 4), 90, 96).ok());
  const TileShape shape{48, 36, 4.0f / 3, Resampler::Lanczos3};
  const PreparedTile expected = Fresh(file, shape);
  ASSERT_TRUE(expected.ok);
  const TileDiskCache disk = Cache(dir / "cache");
  ASSERT_TRUE(PrepareTileFile(file, shape, &disk).ok);
  const fs::path entry = disk.EntryPath(file, shape);

  // Threads of one cache prepare the tile while the entry is removed under them now and then, so
  // that some find it, some miss and write it, some write at the same time.
  std::atomic<int> wrong{0}, failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int k = 0; k < 40; ++k) {
        if (t == 0 && k % 4 == 0) fs::remove(entry);
        const PreparedTile prepared = PrepareTileFile(file, shape, &disk);
        if (!prepared.ok) ++failed;
        else if (!(prepared.picture == expected.picture)) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(disk.Stores(), 1);
  EXPECT_TRUE(disk.Writing());

  // Another process writes the same entry over and over while this one reads it: every read is
  // the whole picture or a miss.
  const std::optional<TileDiskCache::Identity> identity = TileDiskCache::FileIdentity(file);
  ASSERT_TRUE(identity);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const TileDiskCache writer = Cache(dir / "cache");
    for (int k = 0; k < 300; ++k) writer.Store(file, shape, *identity, expected.picture);
    ::_exit(writer.Stores() == 300 ? 0 : 1);
  }
  int readWrong = 0, read = 0;
  for (int k = 0; k < 300; ++k) {
    if (std::optional<Bitmap32> loaded = disk.Load(file, shape, *identity)) {
      ++read;
      if (!(*loaded == expected.picture)) ++readWrong;
    }
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(readWrong, 0);
  EXPECT_EQ(read, 300);  // the entry was there all along: a rename replaces it whole
  // Nothing left but the one entry.
  EXPECT_EQ(FilesIn(dir / "cache"), std::vector<fs::path>{entry});
}

}  // namespace
}  // namespace tessarik::testing
