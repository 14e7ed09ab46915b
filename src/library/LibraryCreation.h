// Making a library from a folder: listing the folder's pictures, the size of the resized copies
// and their preview, writing the copies, and merging two libraries' files into one record.
//
// Paths are kept exactly as the file system spells them (on Linux "A.JPG" and "a.jpg" are two
// files); only the extension is compared without regard to case. Sizes are whole pixels; the
// target size is computed in single precision with Round (halves to even).
//
// Everything here runs on the calling thread except the resized copies, which are decoded, resized
// and written on worker threads; their results are the ones the sequential order gives.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"
#include "imaging/Bitmap32.h"
#include "imaging/Functions32.h"
#include "library/TileLibrary.h"

namespace tessarik {

struct Folders;

// ---- The folder's pictures ----------------------------------------------------------------------

// Whether a folder entry of this name can be a library picture: not hidden (no leading "."), and
// ending in ".jpg", ".jpeg" or ".bmp" in any letter case.
bool IsLibraryPictureName(std::string_view fileName);

// The library pictures of `folder` as absolute paths, in the order of their names (byte order);
// with `subfolders`, the pictures of every folder below too, each folder's pictures where its own
// name comes among its parent's entries. Hidden files and folders are passed over, and so are
// sub-folders that cannot be read. An error when `folder` itself is not a readable folder.
Result<std::vector<std::string>> ScanPictureFolder(const std::filesystem::path& folder, bool subfolders);

// Leaves the empty files (0 bytes: no picture can be read from them) out of `pictures` when it
// names more than `limit`, so that a folder of many empty files beside its pictures is measured by
// the pictures it holds; returns how many were left out. A list within the limit stays as it is:
// its unreadable files are named one by one when the library is measured.
int LeaveOutEmptyFilesBeyond(std::vector<std::string>& pictures, size_t limit);

// The size of the picture at `path` (any format the reader knows), or why it cannot be loaded.
Result<std::pair<int, int>> PictureFileSize(const std::string& path);

// A folder's analysis: the pictures' sizes, measured in list order. A picture that cannot be
// loaded is told to `unreadable` and passed over; the first picture narrower or lower than 16
// pixels ends the analysis (the user is to remove it from the folder). The smallest and largest
// width and height are each taken on their own.
struct PictureSizeSurvey {
  int measured = 0;  // pictures measured (unreadable ones not counted)
  int minW = 10000, minH = 10000, maxW = 0, maxH = 0;
  std::string emptyPicture;  // the picture that ended the analysis, or empty
  int emptyW = 0, emptyH = 0;
  bool stopped = false;  // `proceed` said no
  bool Complete() const { return emptyPicture.empty() && !stopped; }
};
struct SurveyCallbacks {
  std::function<bool(int)> proceed;  // before picture k (1-based); false ends the analysis
  std::function<void(int)> measured;  // after picture k was measured
  std::function<void(const std::string& path, const std::string& why)> unreadable;
};
constexpr int kMinLibraryPictureSide = 16;
PictureSizeSurvey SurveyPictureSizes(const std::vector<std::string>& pictures, const SurveyCallbacks& callbacks);

// ---- Resized copies -----------------------------------------------------------------------------

// Width and height of resized copies for the size `size` (pixels) and the aspect setting `ratio`
// (-20..20): r = ratio / 100, c = (2/3)·r² − r + 1, width = Round(size · c), height =
// Round(size / c), all in single precision. Ratio 0 gives size × size; negative ratios are wider
// than high.
struct CopySize {
  int width = 0;
  int height = 0;
  float factor = 1;  // c
};
CopySize ResizedCopySize(int size, int ratio);

// The preview of a copy's shape: a w × h picture cleared to transparent with two bands of
// `face` masking what lies outside the target aspect (top and bottom bands for a wide target,
// left and right bands otherwise).
Bitmap32 CopyShapePreview(int w, int h, const CopySize& target, Pixel32 face);

// The path of the copy of `picture` in `folder`: the file name without its last four characters,
// then ".jpg" ("a.jpeg" -> "a..jpg", "B.BMP" -> "B.jpg").
std::string ResizedCopyPath(const std::filesystem::path& folder, const std::string& picture);

struct ResizedCopies {
  std::vector<std::string> paths;   // the list's new paths, in the list's order
  int written = 0;                  // copies made
  int reused = 0;                   // copies that existed already and were left as they were
  std::vector<std::string> failed;  // "path: why", for pictures that could not be copied (they
                                    // keep their own path in `paths`)
  bool stopped = false;             // `proceed` asked to stop; `paths` is then incomplete
};

// Writes a width × height JPEG copy of every picture of `pictures` into `folder` (centre-cropped to
// the target aspect, then resized, both with `filter`: nearest neighbour, or Mitchell for high
// quality rendering), with the encoder's default quality. A copy whose file exists
// already, or that an earlier picture of the list makes, is left as it is and used. JPEG pictures
// are decoded at the smallest DCT scale that still covers the target. `threads` workers (0: one
// per core) do the work; `proceed(k)` runs on the calling thread after item k (1-based, in list
// order) and returns false to stop. The copies are flushed to the disk together before this
// returns, so a list that names them can be written next.
ResizedCopies MakeResizedCopies(const std::vector<std::string>& pictures, const std::filesystem::path& folder,
                                int width, int height, Resampler filter, int threads,
                                const std::function<bool(int)>& proceed = nullptr);

// ---- Merging ------------------------------------------------------------------------------------

// One record of the pictures of library `first` followed by those of `second` (list file names
// or names), with both data files' block means and luminances; the second library's tile numbers
// are raised by the first's count, and the luminance index is built from all the pairs. Both
// libraries are read whole before anything is returned: an error (a list or data file missing or
// damaged, too many tiles) changes nothing. The record's name is `mergedName` with ".lst".
Result<TileLibrary> MergeLibraryFiles(const Folders& folders, const std::string& first, const std::string& second,
                                      const std::string& mergedName);

}  // namespace tessarik
