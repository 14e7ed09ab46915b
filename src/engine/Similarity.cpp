/*
 * Measures how close a finished mosaic is to its source. ComparePictures shrinks both pictures to
 * one size with a triangle filter and averages the per-channel differences. MosaicSimilarity cuts
 * the mosaic area out of the result view and chooses that size, two pixels per grid cell each way.
 */
#include "engine/Similarity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "imaging/Functions32.h"
#include "engine/RunSettings.h"

namespace tessarik {

Similarity ComparePictures(const Bitmap32& a, const Bitmap32& b, int width, int height) {
  Similarity result;
  result.width = width;
  result.height = height;
  // An empty picture or a non-positive size returns zero figures, with only the requested size
  // filled in.
  if (a.Empty() || b.Empty() || width <= 0 || height <= 0) return result;
  const Bitmap32 smallA = Resized(a, width, height, Resampler::Triangle);
  const Bitmap32 smallB = Resized(b, width, height, Resampler::Triangle);
  int64_t absoluteSum = 0;
  double squaredSum = 0;
  for (int y = 0; y < height; ++y) {
    const Pixel32* rowA = smallA.Row(y);
    const Pixel32* rowB = smallB.Row(y);
    for (int x = 0; x < width; ++x) {
      for (const int d : {rowA[x].r - rowB[x].r, rowA[x].g - rowB[x].g, rowA[x].b - rowB[x].b}) {
        absoluteSum += std::abs(d);
        squaredSum += static_cast<double>(d) * d;
      }
    }
  }
  // Each pixel gives three samples (red, green, blue), so a 4 × 3 reduction averages 36
  // differences.
  const double samples = 3.0 * width * height;
  result.meanAbsoluteDifference = static_cast<double>(absoluteSum) / samples;
  const double meanSquared = squaredSum / samples;
  // PSNR is 10·log10(255² / mean squared difference). Identical pictures would divide by zero, so
  // 99 dB stands for them. For example, a mean square of 65.025 gives 30 dB.
  result.psnr = meanSquared == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / meanSquared);
  return result;
}

Similarity MosaicSimilarity(const GridQuantities& g, const Bitmap32& resultView, const Bitmap32& workingSource) {
  const int offset = 2 * g.margin + g.jitter;
  // The crop starts at the same offset 2·margin + jitter at which cells are drawn, so the free
  // border is left out.
  const Bitmap32 mosaic = CropRect(resultView, offset, offset, g.mosW, g.mosH);
  // Two pixels per cell each way: about what the eye takes in from a few steps back.
  const int width = std::max(1, 2 * g.cols);
  const int height = std::max(1, 2 * g.rows);
  return ComparePictures(mosaic, workingSource, width, height);
}

}  // namespace tessarik
