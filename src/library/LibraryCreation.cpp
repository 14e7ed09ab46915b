// A library from a folder: the folder's pictures, resized copies, and merging two libraries.
#include "library/LibraryCreation.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "core/Arith.h"
#include "core/AtomicFile.h"
#include "core/Format.h"
#include "imaging/Functions32.h"
#include "imaging/PictureIO.h"
#include "imaging/codecs/Codecs.h"
#include "library/LibraryMgt.h"
#include "persistence/Folders.h"

namespace tessarik {

namespace fs = std::filesystem;

namespace {

// libjpeg's own default quality: copies are written with the encoder's default.
constexpr int kEncoderDefaultQuality = 75;
// The resolution written into every copy's JPEG.
constexpr int kCopyDotsPerInch = 72;

// Lists one folder's entries by name and takes pictures and (with `subfolders`) sub-folders in
// that order. A sub-folder that cannot be read adds nothing.
void ScanInto(const fs::path& folder, bool subfolders, std::vector<std::string>& paths) {
  // One kept entry of this folder, held until the sort so that pictures and sub-folders come out
  // in name order.
  struct Entry {
    std::string name;
    bool folder;
  };
  std::vector<Entry> entries;
  std::error_code error;
  // With an error code the loop stops at the first failure and keeps what it gathered, so a folder
  // that cannot be opened adds nothing.
  for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
       !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Names starting with a dot are skipped, which also drops "." and "..".
    if (name.empty() || name[0] == '.') continue;
    std::error_code typeError;
    // A sub-folder reached through a symbolic link is not entered, so a link back up the tree
    // cannot recurse without end; if the type cannot be read, the entry is not taken as a folder.
    if (subfolders && it->is_directory(typeError) && !it->is_symlink(typeError)) {
      entries.push_back({name, true});
    } else if (IsLibraryPictureName(name) && it->is_regular_file(typeError)) {
      entries.push_back({name, false});
    }
  }
  // Byte order of the names, with folders and pictures mixed: "B.jpg", folder "a" and "c.jpg" give
  // B.jpg, then everything under a, then c.jpg.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  for (const Entry& entry : entries) {
    // Only reached when sub-folders are wanted, so the recursion passes true.
    if (entry.folder)
      ScanInto(folder / entry.name, true, paths);
    else
      paths.push_back((folder / entry.name).string());
  }
}

// One picture of a copy run: what to do with it and, once done, what came of it.
struct CopyItem {
  // The copy's path from ResizedCopyPath; pictures with the same file name share it.
  std::string target;
  bool write = false;  // the first of the list to name this target, which does not exist yet
  // Set under the mutex by a worker; the collecting loop waits for it, item by item.
  bool done = false;
  // Empty both after a successful copy and when nothing had to be written.
  std::string problem;  // why it could not be copied
};

// Loads, crops, resizes and writes one copy (not flushed). An empty text, or why it failed.
std::string WriteOneCopy(const std::string& source, const std::string& target, int width, int height,
                         Resampler filter) {
  try {
    Result<DecodedPicture> decoded = ReadPicture(source, ReadOptions{width, height});
    if (!decoded) return decoded.error().message;
    Bitmap24 picture = ToBitmap24(decoded->picture);
    // Frees the decoded picture so that only the 24-bit one stays in memory during crop and
    // resize.
    decoded->picture = Bitmap32();
    // Cropping to the target's aspect first keeps the resize from stretching; a 300 × 200 target
    // crops to a 1.5 ratio.
    CropToAspect(picture, static_cast<float>(width) / static_cast<float>(height), filter);
    // When the crop already gave the exact size, the second resampling is skipped.
    if (picture.Width() != width || picture.Height() != height) Resize(picture, width, height, filter);
    // Unsynced: the copies are forced to disk together by FlushFolder at the end of
    // MakeResizedCopies.
    AtomicFileWriter file(target, "The copy could not be saved", Durability::Unsynced);
    Status encoded = codecs::EncodeJpeg(ToBitmap32(picture), kEncoderDefaultQuality, kCopyDotsPerInch, file);
    if (!encoded) return encoded.error().message;
    Status committed = file.Commit();
    if (!committed) return committed.error().message;
    // An empty text is success, as the callers test.
    return {};
  } catch (const std::exception&) {
    // Nothing may escape a worker thread.
    return "too large for the memory available";
  }
}

// Forces every file written into `folder` to the disk at once.
void FlushFolder(const fs::path& folder) {
  // The folder itself is opened only to have a descriptor on its file system; if it cannot be
  // opened nothing is flushed.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::syncfs(fd);
  ::close(fd);
}

}  // namespace

// The extension test ignores case: "Photo.JPG" and "x.bmp" pass, "a.png" and ".x.jpg" do not.
bool IsLibraryPictureName(std::string_view fileName) {
  if (fileName.empty() || fileName[0] == '.') return false;
  const std::string lower = Lower(fileName);
  return lower.ends_with(".jpg") || lower.ends_with(".jpeg") || lower.ends_with(".bmp");
}

Result<std::vector<std::string>> ScanPictureFolder(const fs::path& folder, bool subfolders) {
  std::error_code error;
  const fs::path absolute = fs::absolute(folder, error);
  // A missing path and a path that is a plain file both give this error.
  if (error || !fs::is_directory(absolute, error)) return Error{"The folder does not exist", folder.string()};
  // Opened once only to report a read failure with its reason, since ScanInto passes over errors
  // silently.
  fs::directory_iterator probe(absolute, error);
  if (error) return Error{"The folder cannot be read: " + error.message(), folder.string()};
  std::vector<std::string> paths;
  // Normalised so that the listed paths contain no "." or ".." parts.
  ScanInto(absolute.lexically_normal(), subfolders, paths);
  return paths;
}

// Nothing is removed while the list fits within `limit`; beyond that every zero-byte file is
// dropped, wherever it is in the list. Five pictures with limit 3 and two empty files leave three
// and return 2. A file whose size cannot be read stays.
int LeaveOutEmptyFilesBeyond(std::vector<std::string>& pictures, size_t limit) {
  if (pictures.size() <= limit) return 0;
  const size_t before = pictures.size();
  std::erase_if(pictures, [](const std::string& path) {
    std::error_code error;
    return fs::file_size(path, error) == 0 && !error;
  });
  return static_cast<int>(before - pictures.size());
}

Result<std::pair<int, int>> PictureFileSize(const std::string& path) {
  Result<DecodedPicture> decoded = ReadPicture(path);
  if (!decoded) return decoded.error();
  return std::pair<int, int>(decoded->picture.Width(), decoded->picture.Height());
}

// `proceed` gets the 1-based index before each picture. Unreadable pictures are reported and
// skipped; the first picture under kMinLibraryPictureSide on either side ends the survey, recorded
// with its size, so `measured` counts only the pictures before it.
PictureSizeSurvey SurveyPictureSizes(const std::vector<std::string>& pictures, const SurveyCallbacks& callbacks) {
  PictureSizeSurvey survey;
  const int count = static_cast<int>(pictures.size());
  for (int k = 1; k <= count; ++k) {
    if (callbacks.proceed && !callbacks.proceed(k)) {
      survey.stopped = true;
      break;
    }
    const std::string& path = pictures[static_cast<size_t>(k - 1)];
    Result<std::pair<int, int>> size = PictureFileSize(path);
    if (!size) {
      if (callbacks.unreadable) callbacks.unreadable(path, size.error().message);
      continue;
    }
    const auto [w, h] = *size;
    if (w < kMinLibraryPictureSide || h < kMinLibraryPictureSide) {
      survey.emptyPicture = path;
      survey.emptyW = w;
      survey.emptyH = h;
      break;
    }
    ++survey.measured;
    survey.minW = std::min(survey.minW, w);
    survey.minH = std::min(survey.minH, h);
    survey.maxW = std::max(survey.maxW, w);
    survey.maxH = std::max(survey.maxH, h);
    if (callbacks.measured) callbacks.measured(k);
  }
  return survey;
}

// c = 2r²/3 − r + 1 is 1 at ratios 0 and 150 and smallest (0.625) at 75. Ratio 60 gives c = 0.64,
// so size 100 becomes 64 wide and 156 high, keeping the area about size².
CopySize ResizedCopySize(int size, int ratio) {
  const float r = static_cast<float>(ratio) / 100.0f;
  const float c = (2.0f / 3.0f) * r * r - r + 1.0f;
  const float s = static_cast<float>(size);
  return CopySize{Round(s * c), Round(s / c), c};
}

// A transparent box with bands of `face` that leave the copy's shape in the middle: a 100 × 100
// preview of a 128 × 64 copy (factor above 1) gets 25 rows at top and bottom; otherwise the bands
// are columns at left and right.
Bitmap32 CopyShapePreview(int w, int h, const CopySize& target, Pixel32 face) {
  Bitmap32 preview(w, h);
  preview.Fill(Pixel32{0, 0, 0, 0});
  // An empty target or preview gives only the transparent box.
  if (target.width <= 0 || target.height <= 0 || w <= 0 || h <= 0) return preview;
  if (target.factor > 1) {
    const int band = Trunc((h - static_cast<float>(h) * target.height / target.width) / 2);
    for (int y = 0; y < band; ++y)
      for (int x = 0; x < w; ++x) preview.At(x, y) = preview.At(x, h - 1 - y) = face;
  } else {
    const int band = Trunc((w - static_cast<float>(w) * target.width / target.height) / 2);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < band; ++x) preview.At(x, y) = preview.At(w - 1 - x, y) = face;
  }
  return preview;
}

std::string ResizedCopyPath(const fs::path& folder, const std::string& picture) {
  std::string name = fs::path(picture).filename().string();
  // The last four characters are taken for the extension, so "x.bmp" becomes "x.jpg"; a name of
  // four characters or fewer becomes ".jpg".
  name = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
  return (folder / (name + ".jpg")).string();
}

ResizedCopies MakeResizedCopies(const std::vector<std::string>& pictures, const fs::path& folder, int width,
                                int height, Resampler filter, int threads, const std::function<bool(int)>& proceed) {
  const int count = static_cast<int>(pictures.size());
  std::vector<CopyItem> items(count);
  // Which item writes which file is settled before any work starts, in list order: so the
  // workers' order changes nothing, and a later picture of the same name uses the earlier copy.
  std::set<std::string> named;
  for (int i = 0; i < count; ++i) {
    items[i].target = ResizedCopyPath(folder, pictures[i]);
    std::error_code error;
    // Only the first item naming a target writes it, and only when no file is there yet; the
    // others reuse it.
    items[i].write = named.insert(items[i].target).second && !fs::exists(items[i].target, error);
  }

  std::mutex mutex;
  std::condition_variable ready;
  // Each worker claims the next unclaimed index, so every item is taken exactly once.
  std::atomic<int> next{0};
  std::atomic<bool> stop{false};
  auto work = [&] {
    for (;;) {
      if (stop.load()) return;
      const int i = next.fetch_add(1);
      if (i >= count) return;
      std::string problem;
      // Items with nothing to write are still marked done, with no problem, so they count as
      // reused.
      if (items[i].write) problem = WriteOneCopy(pictures[i], items[i].target, width, height, filter);
      {
        std::lock_guard<std::mutex> lock(mutex);
        items[i].problem = std::move(problem);
        items[i].done = true;
      }
      ready.notify_all();
    }
  };
  if (threads <= 0) threads = static_cast<int>(std::thread::hardware_concurrency());
  // Never more threads than pictures; with one thread no workers start and the loop below does
  // each copy itself, in order.
  threads = std::clamp(threads, 1, std::max(count, 1));
  std::vector<std::thread> workers;
  if (threads > 1)
    for (int t = 0; t < threads; ++t) workers.emplace_back(work);

  ResizedCopies result;
  // Results are collected in list order whatever order the workers finish in.
  for (int i = 0; i < count; ++i) {
    if (threads > 1) {
      std::unique_lock<std::mutex> lock(mutex);
      ready.wait(lock, [&] { return items[i].done; });
    } else if (items[i].write) {
      items[i].problem = WriteOneCopy(pictures[i], items[i].target, width, height, filter);
    }
    // A failed copy keeps the original picture in `paths`, so `paths` stays in step with
    // `pictures`.
    if (!items[i].problem.empty()) {
      result.failed.push_back(pictures[i] + ": " + items[i].problem);
      result.paths.push_back(pictures[i]);
    } else {
      result.paths.push_back(items[i].target);
      ++(items[i].write ? result.written : result.reused);
    }
    // After a stop `paths` covers only the pictures up to the stop.
    if (proceed && !proceed(i + 1)) {
      result.stopped = true;
      break;
    }
  }
  // Workers finish the item in hand and claim no more; the join waits for them before `items` goes
  // away.
  stop.store(true);
  for (std::thread& t : workers) t.join();
  // A copy whose item was not taken because of the stop may still have been written: it stays, as
  // an existing copy that the next run uses.
  if (result.written > 0 || threads > 1) FlushFolder(folder);
  return result;
}

Result<TileLibrary> MergeLibraryFiles(const Folders& folders, const std::string& first, const std::string& second,
                                      const std::string& mergedName) {
  // Merged with itself, every picture would appear twice.
  if (SameLibraryName(first, second))
    return Error{"A library cannot be merged with itself (every picture would appear twice); choose two libraries",
                 LibraryName(ListFileName(first))};
  // Both libraries whole first: a failure leaves nothing half done.
  TileLibrary parts[2];
  // Both names go through ListFileName before being checked and read.
  const std::string names[2] = {ListFileName(first), ListFileName(second)};
  for (int i = 0; i < 2; ++i) {
    if (Status checked = CheckLibraryName(names[i]); !checked) return checked.error();
    Result<std::vector<std::string>> lines = ReadListFile(ListFilePath(folders, names[i]));
    if (!lines) return lines.error();
    parts[i].name = names[i];
    // The arrays are sized from the list's line count before the data file is read into them.
    parts[i].SizeArrays(static_cast<int>(lines->size()));
    Result<bool> read = ReadLibraryData(folders, parts[i]);
    if (!read) return read.error();
    if (!*read)
      return Error{"Library " + LibraryName(names[i]) +
                       " has no data file yet: load it once (Library > Open) so that its pictures are measured, "
                       "then merge",
                   DataFilePath(folders, names[i]).string()};
    // Index 0 stays an empty placeholder so that tiles count from 1, as in the other arrays.
    parts[i].TilePaths.assign(1, std::string());
    for (std::string& line : *lines) parts[i].TilePaths.push_back(std::move(line));
  }
  // The tile counts come from the data files, not from the lists' lengths.
  const int n1 = parts[0].TileCount;
  const int n = n1 + parts[1].TileCount;
  if (n > kMaxLibraryTiles)
    return Error{Format("The merged library would hold %d pictures, more than a library may hold (%d)", n,
                        kMaxLibraryTiles),
                 ""};

  TileLibrary merged;
  merged.name = ListFileName(mergedName);
  merged.SizeArrays(n);
  merged.TilePaths.assign(1, std::string());
  for (const TileLibrary& part : parts)
    merged.TilePaths.insert(merged.TilePaths.end(), part.TilePaths.begin() + 1, part.TilePaths.end());
  for (int t = 1; t <= n1; ++t) merged.blocks[t] = parts[0].blocks[t];
  // The second library's tiles follow the first's: with n1 = 10 its tile 3 becomes tile 13.
  for (int t = 1; t <= parts[1].TileCount; ++t) merged.blocks[n1 + t] = parts[1].blocks[t];
  // The (luminance, tile) pairs of both files in their order, the second's tiles after the first's.
  for (int s = 1; s <= n1; ++s) {
    merged.SortedLum[s] = parts[0].SortedLum[s];
    merged.SortedTile[s] = parts[0].SortedTile[s];
  }
  for (int s = 1; s <= parts[1].TileCount; ++s) {
    merged.SortedLum[n1 + s] = parts[1].SortedLum[s];
    // The tile numbers are shifted by n1 as the blocks were, so every pair still names its own
    // tile.
    merged.SortedTile[n1 + s] = parts[1].SortedTile[s] + n1;
  }
  // The joined pairs are sorted again over all n entries before BuildLumStart indexes them.
  SortPairs(merged.SortedLum, merged.SortedTile, n);
  BuildLumStart(merged);
  return merged;
}

}  // namespace tessarik
