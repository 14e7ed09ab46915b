// Tone and colour adjustments and the blur of pre- and post-processing.
//
// Conventions:
//  - All operations work in place on a Bitmap32 of any size (an empty picture is left alone) and
//    keep every pixel's alpha as it is; only blue, green and red change.
//  - Parameters are percentages (or a radius in pixels); a parameter of 0 leaves the picture
//    bit-identical and the operation is skipped.
//  - The per-channel maps are built once per call as 256-entry tables; the pixel loops use integer
//    arithmetic only. Results are clamped to 0..255.
#pragma once

#include "imaging/Bitmap32.h"

namespace tessarik {

// Brightness, contrast and saturation in one pass, in this order:
//   brightness b:  v := clamp(v + Round(255 × b / 100))                 (b% of 255 added)
//   contrast c:    v := clamp(Round((v − 128) × (100 + c) / 100) + 128) (scaled around 128)
//   saturation s:  v := clamp(L + (v − L) × (100 + s) / 100)            (mixed with the luma)
// where L = (77 R + 150 G + 29 B) / 256 is the pixel's luma after brightness and contrast.
// s = −100 makes the picture grey, s = 100 doubles the distance of each channel from the grey.
void AdjustBrightnessContrastSaturation(Bitmap32& picture, int brightness, int contrast, int saturation);

// The contrast step above alone: v := clamp(Round((v − 128) × (100 + percent) / 100) + 128).
void Contrast(Bitmap32& picture, int percent);

// A blur of radius r: three passes of a (2r + 1)-wide box filter across, then three down
// (together close to a Gaussian with sigma = sqrt(r (r + 1))), edges clamped (pixels outside
// repeat the nearest edge pixel), each pass rounding to the nearest value. A flat picture stays
// flat. Radii above 500 act as 500.
void Blur(Bitmap32& picture, int radius);

}  // namespace tessarik
