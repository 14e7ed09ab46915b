/*
 * Turns a mask or overlay file into the pictures the renderer composes with. LoadMaskFile reads
 * the file and, for PNG, flattens its colour onto white. Its result then feeds MaskPreviewOf,
 * which gives an opaque preview, or SplitMaskPicture, which resizes it to the cell and derives the
 * mask and overlay pictures. All three work pixel by pixel on the flat pixel array.
 */
#include "imaging/MaskPictures.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <system_error>

#include "core/Format.h"
#include "core/Arith.h"
#include "imaging/Functions32.h"
#include "imaging/PictureIO.h"
#include "imaging/Textures.h"

namespace tessarik {

namespace {

// Flattens the colour onto white where the picture is transparent; the alpha stays.
void FlattenOntoWhite(Bitmap32& picture) {
  Pixel32* p = picture.Data();
  for (int64_t i = 0, n = picture.PixelCount(); i < n; ++i) {
    const int a = p[i].a;
    // Weight of white in the 255-scaled sum: at a = 0 a channel becomes (65025 + 127) / 255 = 255,
    // and at a = 255 it stays (r·255 + 127) / 255 = r.
    const int white = 255 * (255 - a);
    p[i].r = static_cast<uint8_t>((p[i].r * a + white + 127) / 255);
    p[i].g = static_cast<uint8_t>((p[i].g * a + white + 127) / 255);
    p[i].b = static_cast<uint8_t>((p[i].b * a + white + 127) / 255);
  }
}

}  // namespace

void SplitMaskPicture(Bitmap32 picture, bool overlay, int w, int h, bool highQuality, Bitmap32& mask,
                      Bitmap32& overlayPicture) {
  // The by-value copy is resized in place, so it already has w × h when it is moved into `mask` or
  // `overlayPicture` below.
  Resize(picture, w, h, ResizeFilter(highQuality));
  if (overlay) {
    mask.SetSize(picture.Width(), picture.Height());
    const Pixel32* in = picture.Data();
    Pixel32* out = mask.Data();
    // Pixel order is b, g, r, a: each grey level is the overlay's alpha, fully opaque.
    for (int64_t i = 0, n = picture.PixelCount(); i < n; ++i) out[i] = Pixel32{in[i].a, in[i].a, in[i].a, 255};
    overlayPicture = std::move(picture);
  } else {
    mask = std::move(picture);
    // Transparent white of alpha 0, so multiplying by it leaves the tile as it was.
    overlayPicture.SetSize(w, h, Pixel32{255, 255, 255, 0});
  }
}

std::optional<Bitmap32> LoadMaskFile(const std::filesystem::path& file) {
  Result<DecodedPicture> read = ReadPicture(file);
  if (!read) return std::nullopt;
  // Chosen by the lower-cased extension, not the content, so ".PNG" is flattened too while a PNG
  // under another extension is not.
  if (Lower(file.extension().string()) == ".png") FlattenOntoWhite(read->picture);
  return std::move(read->picture);
}

Bitmap32 MaskPreviewOf(const Bitmap32& loaded) {
  Bitmap32 preview = loaded;
  Pixel32* p = preview.Data();
  for (int64_t i = 0, n = preview.PixelCount(); i < n; ++i) p[i].a = 255;  // the colour is flattened already
  return preview;
}

}  // namespace tessarik
