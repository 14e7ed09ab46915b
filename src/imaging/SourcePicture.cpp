/*
 * Prepares a picture as a mosaic source and supplies the default source and the chessboard
 * preview. The path overloads refuse a picture whose sides differ by more than kMaxSourceAspect
 * times and turn running out of memory into an error. The bitmap overload resizes to kSourceWidth,
 * then in one in-place pass records alpha as a grey mask, flattens colour onto white and rewrites
 * alpha, so the preview is taken before that pass.
 */
#include "imaging/SourcePicture.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <new>

#include "core/Arith.h"
#include "core/Format.h"
#include "imaging/Adjust.h"
#include "imaging/Artwork.h"
#include "imaging/ColorChart.h"
#include "imaging/Functions32.h"
#include "imaging/Textures.h"
#include "imaging/PictureIO.h"

namespace tessarik {

Bitmap32 MakePreviewOverChessboard(const Bitmap32& picture) {
  const int w = picture.Width(), h = picture.Height();
  // An empty picture gives an empty preview, and this keeps the divisions below from dividing by
  // zero.
  if (w == 0 || h == 0) return {};
  Result<Bitmap32> chessboard = LoadArtworkPicture("Chessboard");
  assert(chessboard.ok());  // a name of the built-in table
  const int cw = chessboard->Width(), ch = chessboard->Height();
  // The chessboard's top-left part with the picture's aspect: its full width for a picture wider
  // than high, else its full height.
  const int partW = w > h ? cw : std::max(1, Round(static_cast<double>(ch) * w / h));
  // For a 400 x 200 picture the part is cw wide and Round(cw / 2) high; max(1, …) keeps a very
  // thin picture's part from being empty.
  const int partH = w > h ? std::max(1, Round(static_cast<double>(cw) * h / w)) : ch;
  Bitmap32 preview = Resized(CropRect(*chessboard, 0, 0, partW, partH), w, h, Resampler::Bilinear);
  for (int y = 0; y < h; ++y) {
    const Pixel32* in = picture.Row(y);
    Pixel32* out = preview.Row(y);
    for (int x = 0; x < w; ++x) {
      const int a = in[x].a;
      // Rounded alpha mix of the picture's channel over the chessboard's: with a = 128, 200 over
      // 100 gives (25600 + 12700 + 127) / 255 = 150.
      auto mix = [a](int over, int under) { return static_cast<uint8_t>((over * a + under * (255 - a) + 127) / 255); };
      // The fields go blue, green, red, alpha, and the result is always opaque.
      out[x] = Pixel32{mix(in[x].b, out[x].b), mix(in[x].g, out[x].g), mix(in[x].r, out[x].r), 255};
    }
  }
  return preview;
}

PreparedSource PrepareSourcePicture(const Bitmap32& decoded, bool hasAlpha) {
  PreparedSource prepared;
  // The height keeps the aspect at the fixed width: a 1600 x 1200 picture becomes 800 x 600.
  const int height = std::max(1, Round(decoded.Height() * static_cast<double>(kSourceWidth) / decoded.Width()));
  prepared.picture = Resized(decoded, kSourceWidth, height, Resampler::Bilinear);
  // The preview lays the file's own colours over the chessboard, before they are flattened.
  if (hasAlpha) prepared.preview = MakePreviewOverChessboard(prepared.picture);
  prepared.alphaMask.SetSize(kSourceWidth, height, Pixel32{255, 255, 255, 255});
  prepared.hasTransparency = hasAlpha;
  for (int y = 0; y < height; ++y) {
    Pixel32* row = prepared.picture.Row(y);
    Pixel32* mask = prepared.alphaMask.Row(y);
    for (int x = 0; x < kSourceWidth; ++x) {
      Pixel32& p = row[x];
      if (hasAlpha) {
        mask[x] = Pixel32{p.a, p.a, p.a, 255};
        // Flatten the colour onto white; the alpha stays as the file has it.
        const int a = p.a;
        p.r = static_cast<uint8_t>((p.r * a + 255 * (255 - a) + 127) / 255);
        p.g = static_cast<uint8_t>((p.g * a + 255 * (255 - a) + 127) / 255);
        p.b = static_cast<uint8_t>((p.b * a + 255 * (255 - a) + 127) / 255);
      }
      // The alpha is rewritten from the mask's Intensity, so it follows the mask, which stays
      // white where the file has no alpha.
      p.a = static_cast<uint8_t>(Intensity(mask[x]));
    }
  }
  if (!hasAlpha) prepared.preview = prepared.picture;
  return prepared;
}

Result<PreparedSource> PrepareSourcePicture(const std::filesystem::path& path) {
  return PrepareSourcePicture(path, ReadPicture(path));
}

Result<PreparedSource> PrepareSourcePicture(const std::filesystem::path& path, Result<DecodedPicture> decoded) {
  if (!decoded) return decoded.error();
  const int64_t w = decoded->picture.Width(), h = decoded->picture.Height();
  // The sides are 64-bit so h × kMaxSourceAspect cannot overflow; an 800 x 8001 picture is refused
  // since 8001 > 8000.
  if (w > h * kMaxSourceAspect || h > w * kMaxSourceAspect) {
    return Error{Format("The picture is %lld x %lld pixels: a source picture may be at most %d times as wide as it "
                        "is high, or as high as it is wide",
                        static_cast<long long>(w), static_cast<long long>(h), kMaxSourceAspect),
                 path.string()};
  }
  try {
    return PrepareSourcePicture(decoded->picture, decoded->hasAlpha);
  } catch (const std::bad_alloc&) {
    return Error{kSourceOutOfMemory, path.string()};
  }
}

Bitmap32 MakeDefaultSourcePicture() {
  Result<Bitmap32> picture = LoadArtworkPicture("Emergency");
  assert(picture.ok());  // a name of the built-in table
  return std::move(*picture);
}

}  // namespace tessarik
