/*
 * Keeps prepared tile pictures on disk between runs. Load and Store build a key text from the
 * preparation stamp, the tile's path, its stat identity and the cell shape. The SHA-256 of that
 * key names the entry file, which holds a 24-byte header, the key itself and the raw pixels,
 * checked with a CRC-32. Store writes to a temporary file and renames it into place, then lets
 * TrimWhenDue delete the oldest entries once the folder grows past the cap. A failing folder or
 * write clears writing_, after which Store writes nothing. hits_, misses_ and stores_ count what
 * happened.
 */
#include "engine/TileDiskCache.h"

#include <dirent.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>
#include <set>
#include <vector>

#include "core/AtomicFile.h"
#include "core/Format.h"
#include "core/Sha256.h"

namespace tessarik {
namespace fs = std::filesystem;
namespace {

// Load rejects any entry whose first eight bytes differ from these.
constexpr char kMagic[8] = {'T', 'S', 'K', 'T', 'I', 'L', 'E', '1'};
// Offsets are magic 0..7, key length 8, width 12, height 16 and CRC-32 20, each a little-endian
// 32-bit value. The key text follows from byte 24, then width·height·4 pixel bytes.
constexpr size_t kHeaderBytes = 24;  // magic, key bytes, width, height, checksum
constexpr const char* kEntrySuffix = ".tile";
// A hit refreshes the entry's time (its place in the least-recently-used order) at most this often.
constexpr time_t kRefreshSeconds = 3600;

// One nanosecond count, so stat times and the clock compare directly.
int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

int64_t NowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

// Written byte by byte in little-endian order, so the file layout does not depend on the host's
// byte order.
void PutU32(char* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t GetU32(const char* at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= uint32_t{static_cast<uint8_t>(at[i])} << (8 * i);
  return value;
}

// The CRC covers the key as well as the pixels, so pixels stored under another key fail the check.
uint32_t Checksum(const std::string& key, const Bitmap32& picture) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(key.data()), static_cast<uInt>(key.size()));
  crc = crc32(crc, reinterpret_cast<const Bytef*>(picture.Data()), static_cast<uInt>(picture.ByteSize()));
  return static_cast<uint32_t>(crc);
}

// Reads exactly `size` bytes; false on an error or a short file.
bool ReadAll(int fd, char* data, size_t size) {
  // read may return fewer bytes than asked, so it loops. An interrupted call is retried, and end
  // of file (0) before `size` bytes is a failure.
  while (size > 0) {
    const ssize_t n = ::read(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Writes both pieces whole; false on any error (a full disk among them).
bool WriteAll(int fd, const char* head, size_t headSize, const char* body, size_t bodySize) {
  // Header and pixels go out in one writev call without being copied together first.
  iovec pieces[2] = {{const_cast<char*>(head), headSize}, {const_cast<char*>(body), bodySize}};
  int first = 0;
  while (first < 2) {
    const ssize_t n = ::writev(fd, pieces + first, 2 - first);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    size_t done = static_cast<size_t>(n);
    while (first < 2 && done >= pieces[first].iov_len) done -= pieces[first++].iov_len;
    if (first < 2) {
      pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + done;
      pieces[first].iov_len -= done;
    }
  }
  return true;
}

bool IsEntryName(std::string_view name) {
  const std::string_view suffix = kEntrySuffix;
  // Only names ending in ".tile", with something before the suffix and no leading dot, count as
  // entries; Trim neither counts nor deletes other files.
  return name.size() > suffix.size() && name.front() != '.' && name.substr(name.size() - suffix.size()) == suffix;
}

}  // namespace

TileDiskCache::TileDiskCache(fs::path folder, uint64_t capBytes, std::string stamp, std::chrono::nanoseconds settle)
    : folder_(std::move(folder)), cap_(capBytes), stamp_(std::move(stamp)), settleNs_(settle.count()) {}

// Device, inode, size and both the modification and status-change times form the identity, so a
// replaced or rewritten file gets a new key. A stat failure or a file that is not regular gives no
// identity.
std::optional<TileDiskCache::Identity> TileDiskCache::FileIdentity(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return Identity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                  static_cast<uint64_t>(info.st_size), Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
}

// The key starts with a version line and the stamp. %a prints the aspect as exact hexadecimal
// floating point, so aspects that differ only in the last bit give different keys.
std::string TileDiskCache::Key(const std::string& path, const TileShape& shape, const Identity& id) const {
  // The path goes with its length, so that no name can pass for another name and the fields after it.
  return Format("prepared tile 1\n%s\n%zu:%s\n%llu %llu %llu %lld %lld\n%d %d %a %d\n", stamp_.c_str(), path.size(),
                path.c_str(), static_cast<unsigned long long>(id.device), static_cast<unsigned long long>(id.inode),
                static_cast<unsigned long long>(id.size), static_cast<long long>(id.modifiedNs),
                static_cast<long long>(id.changedNs), shape.cellW, shape.cellH, static_cast<double>(shape.aspect),
                static_cast<int>(shape.filter));
}

fs::path TileDiskCache::EntryPathForKey(const std::string& key) const {
  // The file is named by 40 hex digits of the SHA-256. Load compares the full key stored inside
  // the entry, so two keys sharing a name only cause a miss.
  return folder_ / (Sha256Hex(key).substr(0, 40) + kEntrySuffix);
}

fs::path TileDiskCache::EntryPath(const std::string& path, const TileShape& shape) const {
  const std::optional<Identity> id = FileIdentity(path);
  // Without an identity the result is an empty path.
  return id ? EntryPathForKey(Key(path, shape, *id)) : fs::path();
}

std::optional<Bitmap32> TileDiskCache::Load(const std::string& path, const TileShape& shape, const Identity& id) const {
  // Only a folder of this user's own is read, and only entries this user wrote: what another user
  // could place there would be drawn as tiles.
  if (shape.cellW <= 0 || shape.cellH <= 0 || !MakeFolder()) return std::nullopt;
  const std::string key = Key(path, shape, id);
  const fs::path entry = EntryPathForKey(key);
  // O_NOFOLLOW refuses a symbolic link at the entry's name. A missing entry counts as a miss.
  const int fd = ::open(entry.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    ++misses_;
    return std::nullopt;
  }
  std::optional<Bitmap32> loaded;
  try {
    // Computed in 64 bits so large cells do not overflow. The file must be exactly header plus key
    // plus pixels long.
    const uint64_t pixelBytes = uint64_t{static_cast<uint32_t>(shape.cellW)} * static_cast<uint32_t>(shape.cellH) * 4;
    struct stat info {};
    std::string head(kHeaderBytes + key.size(), '\0');
    // Checked in order: regular file, owned by this user, exact length, header read, magic, key
    // length, width, height, and the stored key equal byte for byte. Any failure leaves `loaded`
    // empty.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid() &&
        static_cast<uint64_t>(info.st_size) == head.size() + pixelBytes && ReadAll(fd, head.data(), head.size()) &&
        std::memcmp(head.data(), kMagic, sizeof kMagic) == 0 && GetU32(head.data() + 8) == key.size() &&
        GetU32(head.data() + 12) == static_cast<uint32_t>(shape.cellW) &&
        GetU32(head.data() + 16) == static_cast<uint32_t>(shape.cellH) &&
        std::string_view(head).substr(kHeaderBytes) == key) {
      Bitmap32 picture(shape.cellW, shape.cellH);
      if (ReadAll(fd, reinterpret_cast<char*>(picture.Data()), picture.ByteSize()) &&
          Checksum(key, picture) == GetU32(head.data() + 20)) {
        loaded = std::move(picture);
        // The least recently used go first when the cache is trimmed; an hour's precision is plenty.
        if (::time(nullptr) - info.st_mtime > kRefreshSeconds) ::futimens(fd, nullptr);
      }
    }
  } catch (const std::bad_alloc&) {
    // An allocation failure counts as a miss instead of propagating.
    loaded.reset();
  }
  ::close(fd);
  // Every call that reaches open counts exactly one hit or one miss.
  ++(loaded ? hits_ : misses_);
  return loaded;
}

bool TileDiskCache::MakeFolder() const {
  // call_once tries to make the folder once per cache object, even across threads. A failure is
  // remembered, so every later Load returns nothing.
  std::call_once(folderMade_, [&] { folderOk_ = MakePrivateFolder(folder_).ok(); });
  return folderOk_;
}

void TileDiskCache::Store(const std::string& path, const TileShape& shape, const Identity& before,
                          const Bitmap32& picture) const {
  // Only pictures of exactly the shape's size are stored, matching the size Load expects.
  if (!writing_ || picture.Width() != shape.cellW || picture.Height() != shape.cellH || picture.Empty()) return;
  // A file changed this recently may change again within the same tick of the file clock, and
  // keep the identity it has now.
  if (std::max(before.modifiedNs, before.changedNs) > NowNs() - settleNs_) return;
  const std::optional<Identity> after = FileIdentity(path);
  if (!after || !(*after == before)) return;  // changed while it was decoded: what was read is unknown
  if (!MakeFolder()) {
    writing_ = false;
    return;
  }
  try {
    // The key uses `before`, the identity the decode started from, which the check above found
    // unchanged.
    const std::string key = Key(path, shape, before);
    const fs::path entry = EntryPathForKey(key);
    std::vector<char> head(kHeaderBytes + key.size());
    std::memcpy(head.data(), kMagic, sizeof kMagic);
    PutU32(head.data() + 8, static_cast<uint32_t>(key.size()));
    PutU32(head.data() + 12, static_cast<uint32_t>(picture.Width()));
    PutU32(head.data() + 16, static_cast<uint32_t>(picture.Height()));
    PutU32(head.data() + 20, Checksum(key, picture));
    std::memcpy(head.data() + kHeaderBytes, key.data(), key.size());

    // Writing under a fresh name and renaming means a reader sees either no entry or a complete
    // one. O_EXCL makes the open fail rather than reuse an existing file.
    const fs::path temporary = TemporaryPathBeside(entry);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      writing_ = false;
      return;
    }
    const bool written =
        WriteAll(fd, head.data(), head.size(), reinterpret_cast<const char*>(picture.Data()), picture.ByteSize());
    const bool closed = ::close(fd) == 0;
    // On any failure the temporary file is removed and writing stops.
    if (!written || !closed || ::rename(temporary.c_str(), entry.c_str()) != 0) {
      ::unlink(temporary.c_str());
      writing_ = false;
      return;
    }
    ++stores_;
    TrimWhenDue(head.size() + picture.ByteSize());
  } catch (const std::bad_alloc&) {
    // Not kept: the tile itself was prepared and is drawn.
  }
}

void TileDiskCache::TrimWhenDue(uint64_t storedBytes) const {
  // The first store of a cache object always trims. Later stores trim only after an eighth of the
  // cap has been written since the last trim; with an 800 MB cap that is every 100 MB.
  const uint64_t since = sinceTrim_ += storedBytes;
  const bool first = !trimmedOnce_.exchange(true);
  if (!first && since < cap_ / 8) return;
  // A thread that finds the lock taken skips the trim instead of waiting. Only the thread that
  // trims resets sinceTrim_.
  std::unique_lock<std::mutex> lock(trimming_, std::try_to_lock);
  if (!lock.owns_lock()) return;  // another thread is at it
  sinceTrim_ = 0;
  Trim();
}

// Returns the bytes of entries left, or 0 when the folder cannot be listed.
uint64_t TileDiskCache::Trim() const {
  struct Found {
    int64_t used;
    uint64_t bytes;
    std::string name;
  };
  std::vector<Found> entries;
  uint64_t total = 0;
  DIR* listing = ::opendir(folder_.c_str());
  if (listing == nullptr) return 0;
  try {
    while (const dirent* item = ::readdir(listing)) {
      if (!IsEntryName(item->d_name)) continue;
      struct stat info {};
      if (::fstatat(::dirfd(listing), item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
      // Blocks taken, not the length: what the cap protects is the disk.
      const uint64_t bytes = std::max<uint64_t>(static_cast<uint64_t>(info.st_size), uint64_t(info.st_blocks) * 512);
      entries.push_back(Found{Nanoseconds(info.st_mtim), bytes, item->d_name});
      total += bytes;
    }
    if (total > cap_) {
      // Oldest modification time first. Load refreshes that time on hits, so this order
      // approximates least recently used.
      std::sort(entries.begin(), entries.end(), [](const Found& a, const Found& b) { return a.used < b.used; });
      // Trimming goes down to seven-eighths of the cap so that the next trim is not due at once:
      // with an 800 MB cap it stops at 700 MB.
      const uint64_t low = cap_ - cap_ / 8;
      for (const Found& found : entries) {
        if (total <= low) break;
        // An entry someone else already removed (ENOENT) also counts as freed.
        if (::unlinkat(::dirfd(listing), found.name.c_str(), 0) == 0 || errno == ENOENT) total -= found.bytes;
      }
    }
  } catch (const std::bad_alloc&) {
    // A listing too long for memory: left for the next look.
  }
  ::closedir(listing);
  // Runs whether or not anything was over the cap.
  RemoveStaleTemporaryFiles(folder_);
  return total;
}

// Hashes the path, size, modification time and inode of the executable and of each loaded shared
// object, so a change to any of them gives new keys. The function-local static computes the stamp
// once per process.
std::string PreparationStamp() {
  static const std::string stamp = [] {
    std::set<std::string> files;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
          // dlpi_name may be null or empty. Empty names are skipped here, and the executable is
          // added from /proc/self/exe below.
          const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
          // Plug-ins a front end loads on its own (platform, the web page's pyramid) prepare no tile.
          if (!name.empty() && name.find("/plugins/") == std::string::npos &&
              name.find("tessarik-webpyramid") == std::string::npos) {
            static_cast<std::set<std::string>*>(data)->insert(name);
          }
          return 0;
        },
        &files);
    std::error_code ec;
    files.insert(fs::read_symlink("/proc/self/exe", ec).string());
    Sha256 hash;
    for (const std::string& file : files) {
      struct stat info {};
      // A file that cannot be stat'd still adds its name, with zero figures.
      if (::stat(file.c_str(), &info) != 0) info = {};
      hash.Add(Format("%zu:%s %lld %lld %llu\n", file.size(), file.c_str(), static_cast<long long>(info.st_size),
                      static_cast<long long>(Nanoseconds(info.st_mtim)), static_cast<unsigned long long>(info.st_ino)));
    }
    return hash.HexDigest();
  }();
  return stamp;
}

std::shared_ptr<const TileDiskCache> MakeTileDiskCache(const fs::path& folder, uint64_t capBytes) {
  // A zero cap or an empty folder means no disk cache, and the caller gets nullptr.
  if (capBytes == 0 || folder.empty()) return nullptr;
  return std::make_shared<const TileDiskCache>(folder, capBytes, PreparationStamp());
}

}  // namespace tessarik
