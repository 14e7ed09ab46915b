#include "imaging/SourcePicture.h"

#include <cassert>

#include "core/Arith.h"
#include "imaging/Functions32.h"
#include "imaging/PictureIO.h"
#include "job/BuildPipeline.h"
#include "persistence/Artwork.h"
#include "ui/Program.h"

namespace tessarik {

PreparedSource PrepareSourcePicture(const Bitmap32& decoded, bool hasAlpha) {
  PreparedSource prepared;
  const int height = std::max(1, Round(decoded.Height() * static_cast<double>(kSourceWidth) / decoded.Width()));
  prepared.picture = Resized(decoded, kSourceWidth, height, Resampler::Bilinear);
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
      p.a = static_cast<uint8_t>(Intensity(mask[x]));
    }
  }
  return prepared;
}

Result<PreparedSource> PrepareSourcePicture(const std::filesystem::path& path) {
  Result<DecodedPicture> decoded = ReadPicture(path);
  if (!decoded) return decoded.error();
  return PrepareSourcePicture(decoded->picture, decoded->hasAlpha);
}

void TakeCrop(Program& program) {
  const SourceState& source = program.source;
  const CropRectangle& crop = source.crop;
  program.job.workingSource = CropRect(source.picture, crop.left, crop.top, crop.Width(), crop.Height());
}

void SetSource(Program& program, PreparedSource prepared, const std::filesystem::path& path) {
  SourceState& source = program.source;
  source.path = path;
  source.picture = std::move(prepared.picture);
  source.alphaMask = std::move(prepared.alphaMask);
  source.hasTransparency = prepared.hasTransparency;
  source.crop = CropRectangle{0, 0, source.picture.Width(), source.picture.Height()};
  source.cropWidthFraction = source.cropHeightFraction = 1.0f;
  TakeCrop(program);
  program.job.resultView = source.picture;
  UpdateSourceData(program);
  // TODO(source picture): the crop view picture and its layers, the source preview over the
  // chessboard, the pattern centre, the refreshes of the dependent displays in their order.
  program.caption = path.empty() ? "Tessarik Pro" : "Tessarik Pro - " + path.filename().string();
  program.job.mosaicComplete = false;
}

Status OpenSource(Program& program, const std::filesystem::path& path) {
  Result<PreparedSource> prepared = PrepareSourcePicture(path);
  if (!prepared) return prepared.error();
  SetSource(program, std::move(*prepared), path);
  return Ok();
}

Bitmap32 MakeDefaultSourcePicture() {
  Result<Bitmap32> picture = LoadArtworkPicture("Emergency");
  assert(picture.ok());  // a name of the built-in table
  return std::move(*picture);
}

}  // namespace tessarik
