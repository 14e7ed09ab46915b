#pragma once

#include <filesystem>
#include "core/Result.h"
#include "imaging/SourcePicture.h"

namespace tessarik {

struct Program;
struct Control;

// Makes the file the source: on success the source picture, its alpha mask, the preview, the crop
// view picture and the crop (the whole picture) are replaced, the views and the dependent values
// are refreshed and the mosaic no longer counts as made. On failure nothing changes and the error
// names the file; only memory running out while the new source is set up leaves the built-in
// picture as the source.
Status OpenSource(Program& program, const std::filesystem::path& path);
// The same with the file's picture read already (what ReadPicture gave for `path`).
Status OpenSource(Program& program, const std::filesystem::path& path, Result<DecodedPicture> decoded);

// The same with a picture already in memory (the built-in default).
void SetSource(Program& program, PreparedSource prepared, const std::filesystem::path& path);

// The crop view picture: the source fitted into the crop view's client size a × b (640 × 480
// while it is unknown) keeping its aspect, opaque. The front end calls it again when the view is
// resized.
void MakeCropViewPicture(Program& program);

// Mouse handlers of the crop view; the front end has stored the selection (crop view picture
// pixels) in window.crop before calling. A move without a selection resets the crop to the whole
// source; a move with one shows its size in source pixels in PosPanel and sets the fractions and
// the crop ratio. The release applies the crop and recomputes the size settings.
void ImgEnCropMouseMove(Program& program);
// The status panel's selection text: the selection's size in source pixels, or "no selection".
void WriteSelectionPanel(Program& program);

void ImgEnCropMouseUp(Program& program);

// The view's selection becomes the crop rectangle (the whole source without one, or when it is
// under half a source pixel per cell column or row, which also drops the selection), the red frame
// around it is drawn on the preview's overlay layer and the working source becomes the crop.
void CropSelection(Program& program);

// The working source := the crop rectangle of the source picture.
void TakeCrop(Program& program);

// Button1 ("  Open  "): a picture chosen in the open dialog becomes the source mask, as grey. A
// file that cannot be read is reported and the previous mask stays.
void LoadSourceMask(Program& program, Control* sender);


}  // namespace tessarik
