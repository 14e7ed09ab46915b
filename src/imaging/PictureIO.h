// Reading and writing picture files.
//
// Readers recognise the format from the file's first bytes, never from its extension, and give a
// `Bitmap32` (blue, green, red, alpha; rows top to bottom). Pictures without transparency come back
// with alpha 255 everywhere and `hasAlpha` false.
//
// Every reader checks the picture's size from its header before allocating anything: a side beyond
// kMaxPictureSide or an area beyond kMaxDecodePixels is refused with an error. Missing, truncated
// and unrecognised files, folders, named pipes and devices give an `Error` with a user-readable
// message; reading never waits on a pipe, and nothing throws (running out of memory is an error).
//
// Writers never leave a half-written file: they write a temporary file beside the target and
// rename it over the target at the end; on failure the temporary is removed and the error says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/AtomicFile.h"
#include "core/FileSet.h"
#include "core/Result.h"
#include "imaging/Bitmap32.h"

namespace tessarik {

// Largest picture a reader accepts: 30000 pixels on a side and 400 megapixels in all (1.6 GB of
// 32-bit pixels), well above any photo a camera or scanner produces and below what breaks the
// machine.
constexpr int kMaxPictureSide = 30000;
constexpr int64_t kMaxDecodePixels = int64_t{400} * 1000 * 1000;

struct DecodedPicture {
  Bitmap32 picture;
  bool hasAlpha = false;  // false: alpha is 255 everywhere
};

struct ReadOptions {
  // JPEG only: decode at the smallest DCT scale (1/8, 2/8, ... 8/8) whose result is still at least
  // minWidth x minHeight. 0 x 0 = full size. Other formats always decode at full size.
  int minWidth = 0;
  int minHeight = 0;
};

enum class PictureFormat { Unknown, Jpeg, Png, Bmp, Tiff, Gif, Webp };

// The format of a file from its first bytes (at least 12 are needed to tell WebP).
PictureFormat SniffPictureFormat(const void* data, size_t size);

Result<DecodedPicture> ReadPicture(const std::filesystem::path& path, const ReadOptions& options = {});
// `name` is used as the error's path.
Result<DecodedPicture> ReadPictureFromMemory(const void* data, size_t size, const std::string& name,
                                             const ReadOptions& options = {});

// Reads any picture into a device picture (alpha dropped). On any failure returns false and leaves
// `picture` as it was. A tile that will be cropped to the cell's aspect and resized to cellW x cellH
// may pass ReadOptions{cellW, cellH}: any picture at least that large still crops to at least
// cellW x cellH, and JPEG files then decode at a reduced scale, much faster.
bool LoadTilePicture(const std::filesystem::path& path, Bitmap24& picture, const ReadOptions& options = {});

// The writers follow a symbolic link at `path` only when the user named the file (AtomicFile.h).
// Baseline JPEG, 4:2:0 chroma, quality 1..100, JFIF density in dots per inch. Alpha is dropped.
Status WriteJpeg(const std::filesystem::path& path, const Bitmap32& picture, int quality, int dotsPerInch,
                 PathOrigin origin = PathOrigin::Program);
// The EXIF fields a JPEG file may carry beside its density. Empty fields are left out.
struct ExifFields {
  std::string dateTime;  // DateTime, as given
  std::string software;  // Software
  std::string comment;   // UserComment (ASCII)
};
// The same with an EXIF segment (APP1) holding `exif` and the density.
Status WriteJpeg(const std::filesystem::path& path, const Bitmap32& picture, int quality, int dotsPerInch,
                 const ExifFields& exif, PathOrigin origin = PathOrigin::Program);
// 24-bit uncompressed BMP, rows bottom-up, density as pixels per metre (300 dpi -> 11811).
Status WriteBmp(const std::filesystem::path& path, const Bitmap32& picture, int dotsPerInch,
                PathOrigin origin = PathOrigin::Program);
// 8-bit RGBA PNG, alpha kept.
Status WritePng(const std::filesystem::path& path, const Bitmap32& picture, PathOrigin origin = PathOrigin::Program);

// The same, as a member of a set of files written together (FileSet.h): the picture goes into its
// temporary file now and under its name only when the set is committed. An error (the encoder's,
// or the write's with the system's reason) means the set is not to be committed.
Status WriteJpeg(FileSet& files, const std::filesystem::path& path, const Bitmap32& picture, int quality,
                 int dotsPerInch, PathOrigin origin = PathOrigin::Program);
Status WritePng(FileSet& files, const std::filesystem::path& path, const Bitmap32& picture,
                PathOrigin origin = PathOrigin::Program);

}  // namespace tessarik
