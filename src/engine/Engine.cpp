#include "engine/Engine.h"

#include <algorithm>
#include <new>

#include "engine/RunSettings.h"

namespace tessarik {

PictureSize MatchCropWithCellSize(Bitmap32& source, int cellW, int cellH, Resampler filter) {
  // A cell larger than the working source would leave no picture at all: keep one whole cell.
  const int width = std::max(1, source.Width() / cellW) * cellW;
  const int height = std::max(1, source.Height() / cellH) * cellH;
  Resize(source, width, height, filter);
  return PictureSize{width, height};
}

namespace {

// Every pixel's alpha is the intensity of the alpha picture's pixel at its place.
bool AlphaIsIntensity(const Bitmap32& picture, const Bitmap32& alphaPicture) {
  if (picture.Width() != alphaPicture.Width() || picture.Height() != alphaPicture.Height()) return false;
  const Pixel32* p = picture.Data();
  const Pixel32* a = alphaPicture.Data();
  for (int64_t i = 0, n = picture.PixelCount(); i < n; ++i) {
    if (p[i].a != static_cast<uint8_t>(Intensity(a[i]))) return false;
  }
  return true;
}

}  // namespace

void InitialiseResult(const GridQuantities& g, const Bitmap32& workingSource, const Bitmap32& sourceAlpha,
                      Color background, Resampler filter, int64_t available, Bitmap32& result) {
  // The result and a copy of the working source live at the same time, and with a filtered resize
  // the resized source too.
  const int64_t resized = filter == Resampler::Nearest ? 0 : int64_t{g.mosW} * g.mosH;
  const int64_t needed =
      (int64_t{g.resultW} * g.resultH + resized + workingSource.PixelCount()) * int64_t{sizeof(Pixel32)};
  if (available > 0 && needed > available) throw std::bad_alloc();

  result.SetSize(g.resultW, g.resultH, ColorToPixel(background));
  const int offset = 2 * g.margin + g.jitter;
  // The source is drawn with the alpha of its alpha picture. Usually its own alpha already is that
  // (an opaque source and a white alpha picture): then it is drawn as it is, without a copy of the
  // whole source in fresh pages.
  if (AlphaIsIntensity(workingSource, sourceAlpha)) {
    ResizeInto(result, offset, offset, g.mosW, g.mosH, workingSource, filter);
    return;
  }
  Bitmap32 copy = workingSource;
  SetAlphaFromIntensity(copy, sourceAlpha);
  ResizeInto(result, offset, offset, g.mosW, g.mosH, copy, filter);
}

}  // namespace tessarik
