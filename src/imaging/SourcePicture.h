// The source picture: the picture a mosaic reproduces, brought to the standard width of 800 pixels
// with its transparency as an alpha channel, and the crop that makes the working source.
#pragma once

#include <filesystem>
#include <string>

#include "core/Result.h"
#include "imaging/Bitmap32.h"

namespace tessarik {

struct Program;

constexpr int kSourceWidth = 800;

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
  Bitmap32 sourceMask;    // the mask that keeps cells free of tiles (SourceBox); empty until loaded
  CropRectangle crop;
  float cropWidthFraction = 1.0f;   // fw
  float cropHeightFraction = 1.0f;  // fh
};

// A picture prepared as a source: read, resampled bilinearly to 800 pixels wide (also when it is
// smaller), colour flattened onto white where transparent, alpha kept.
struct PreparedSource {
  Bitmap32 picture;
  Bitmap32 alphaMask;
  bool hasTransparency = false;
};
Result<PreparedSource> PrepareSourcePicture(const std::filesystem::path& path);
PreparedSource PrepareSourcePicture(const Bitmap32& decoded, bool hasAlpha);

// Makes the file the source: on success the source picture, its alpha mask and the crop (the
// whole picture) are replaced, the working source is the whole picture and the mosaic no longer
// counts as made. On failure nothing changes and the error names the file.
Status OpenSource(Program& program, const std::filesystem::path& path);
// The same with a picture already in memory (the built-in default).
void SetSource(Program& program, PreparedSource prepared, const std::filesystem::path& path);

// The working source := the crop rectangle of the source picture.
void TakeCrop(Program& program);

// The built-in source picture "Emergency" (a sunset landscape, 800 × 600).
Bitmap32 MakeDefaultSourcePicture();

}  // namespace tessarik
