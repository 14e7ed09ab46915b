// The source picture: the picture a mosaic reproduces, brought to the standard width of 800 pixels
// with its transparency as an alpha channel, and the crop that makes the working source.
//
// Coordinates: the source picture, its alpha mask, its preview and the preview's overlay layer
// (the red crop frame) are all source-sized and share the source's pixel coordinates. The crop
// view picture is the source fitted into the crop view; the view's selection is in its pixels and
// is scaled by source width / crop view picture width to become the crop rectangle.
#pragma once

#include <filesystem>
#include <string>

#include "core/Result.h"
#include "imaging/Bitmap32.h"
#include "imaging/PictureIO.h"

namespace tessarik {


// The filter of the picture open dialogs: every format the readers know, then all files.
inline constexpr char kPictureFilter[] =
    "All pictures (*.jpg;*.jpeg;*.png;*.bmp;*.tif;*.tiff;*.gif;*.webp)|"
    "*.jpg;*.jpeg;*.png;*.bmp;*.tif;*.tiff;*.gif;*.webp|All files (*.*)|*.*";

// The crop view's size while the front end has not reported one.
constexpr int kDefaultCropViewWidth = 640;
constexpr int kDefaultCropViewHeight = 480;

constexpr int kSourceWidth = 800;
// A source picture's longer side may be at most this many times its shorter one. The prepared
// source is 800 pixels wide whatever the file, so its height grows with the aspect: a 1 x 30000
// strip would need 800 x 24 million pixels, and a 30000 x 1 one gives no row of cells.
constexpr int kMaxSourceAspect = 10;

inline constexpr char kSourceOutOfMemory[] = "There is not enough memory to open the picture";

struct CropRectangle {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom excluded
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

struct SourceState {
  std::filesystem::path path;
  Bitmap32 picture;       // 800 wide; colour flattened onto white; alpha = the file's alpha
  Bitmap32 alphaMask;     // the file's alpha as grey (white without transparency)
  bool hasTransparency = false;
  Bitmap32 sourceMask;    // grey; the mask that keeps cells free of tiles (SourceBox); empty until loaded
  CropRectangle crop;
  CropRectangle lastRunCrop;  // the crop the last mosaic run was made from (empty before one)
  float cropWidthFraction = 1.0f;   // fw
  float cropHeightFraction = 1.0f;  // fh
};

// A picture prepared as a source: read, resampled bilinearly to 800 pixels wide (also when it is
// smaller), colour flattened onto white where transparent, alpha kept. The preview is the picture
// itself, or, for a picture with transparency, its own colours laid by their alpha over the
// built-in chessboard (opaque). Reading a file gives an error, and never throws, for a picture
// that cannot be read, one beyond kMaxSourceAspect and one that does not fit in memory.
struct PreparedSource {
  Bitmap32 picture;
  Bitmap32 alphaMask;
  bool hasTransparency = false;
  Bitmap32 preview;
};
Result<PreparedSource> PrepareSourcePicture(const std::filesystem::path& path);
// The same with the file's picture read already (what ReadPicture gave for `path`).
Result<PreparedSource> PrepareSourcePicture(const std::filesystem::path& path, Result<DecodedPicture> decoded);
PreparedSource PrepareSourcePicture(const Bitmap32& decoded, bool hasAlpha);

// `picture` (with its colours not yet flattened) over the chessboard cut to its aspect from the
// top-left corner and stretched to its size; opaque.
Bitmap32 MakePreviewOverChessboard(const Bitmap32& picture);

// The built-in source picture "Emergency" (a sunset landscape, 800 × 600).
Bitmap32 MakeDefaultSourcePicture();

}  // namespace tessarik
