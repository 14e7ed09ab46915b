// Whole-picture pixel operations used after and around a run: making a picture opaque, grey
// pictures of alpha or intensity, laying one picture over another with a weight, a box-averaged
// reduction of a region, and colouring a picture with the hue and saturation of a cell grid.
// Each owns its loop; callers pass pictures in and get pictures out or changed in place.
#pragma once

#include "imaging/Bitmap32.h"

namespace tessarik {

// Every pixel's alpha := 255; colours unchanged.
void MakeOpaque(Bitmap32& picture);

// A picture of the size of `picture` whose pixels are grey with the level of the pixel's alpha
// (B = G = R = alpha), opaque.
Bitmap32 AlphaAsGrey(const Bitmap32& picture);

// Every pixel := grey of its own Intensity (B = G = R = Intensity), opaque.
void MakeIntensityGrey(Bitmap32& picture);

// Rows [rowBegin, rowEnd) of `over`, placed with its top-left at (dx, dy) of `under`, laid over
// `under` with weight `a` (0..255): each colour channel := (a × over + (255 − a) × under + 127) /
// 255; `under` keeps its alpha. Parts falling outside `under` (or rows outside `over`) are
// skipped; a = 0 leaves `under` as it is.
void BlendOverRows(Bitmap32& under, const Bitmap32& over, int a, int dx, int dy, int rowBegin, int rowEnd);
// The whole of `over` laid over `under` at (dx, dy), as BlendOverRows.
void BlendOver(Bitmap32& under, const Bitmap32& over, int a, int dx = 0, int dy = 0);

// `layer` laid over `under` at (0, 0) (the part common to both) with each layer pixel's own alpha
// scaled by `opacity` / 255 (integer), mixed as BlendOverRows; `under` keeps its alpha.
void BlendLayer(Bitmap32& under, const Bitmap32& layer, int opacity);

// The w × h region at (x0, y0) of `picture` (clipped to it) reduced or enlarged to dw × dh: each
// target pixel is the rounded mean of the source pixels it covers, at least one. Reads the region
// in place, so no copy of a large area is made. Empty for an empty region or target.
Bitmap32 ScaledRegion(const Bitmap32& picture, int x0, int y0, int w, int h, int dw, int dh);

// Every pixel of `picture` takes the hue and saturation of the cell of `cells` it lies in (`cells`
// stretched over the picture, nearest pixel) and keeps its own HSL lightness; the result is opaque.
// Nothing happens when either picture is empty.
void ColorizeFromCells(Bitmap32& picture, const Bitmap32& cells);

}  // namespace tessarik
