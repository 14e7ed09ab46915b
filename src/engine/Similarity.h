// How close a mosaic is to its source: both are reduced to the same small size with an area
// filter and compared pixel by pixel. A mosaic is a good one when, seen from afar, it looks like
// its source; the figures let a change to matching or rendering be judged by more than the eye.
#pragma once

#include "imaging/Bitmap32.h"

namespace tessarik {

struct GridQuantities;

struct Similarity {
  double meanAbsoluteDifference = 0;  // per channel (red, green, blue), 0..255; lower is closer
  double psnr = 0;                    // decibels; higher is closer (99 for identical pictures)
  int width = 0, height = 0;          // the size both were reduced to
};

// Compares two pictures of any sizes after reducing both to width × height (triangle filter).
Similarity ComparePictures(const Bitmap32& a, const Bitmap32& b, int width, int height);

// The finished mosaic (the mosaic area of the result view) against the source crop it was made
// from, both reduced to two pixels per cell each way.
Similarity MosaicSimilarity(const GridQuantities& grid, const Bitmap32& resultView, const Bitmap32& workingSource);

}  // namespace tessarik
