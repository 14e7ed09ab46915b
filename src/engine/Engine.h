// The grid engine's preparation of a run: the working source trimmed to whole cells and the
// result picture initialised with the background colour and the resized source.
#pragma once

#include <cstdint>

#include "imaging/Bitmap32.h"
#include "imaging/Functions32.h"

namespace tessarik {

struct GridQuantities;

// Resizes the working source to whole multiples of the cell size (at least one cell each way) and
// returns its new size.
struct PictureSize { int width = 0, height = 0; };
PictureSize MatchCropWithCellSize(Bitmap32& workingSource, int cellW, int cellH, Resampler filter);

// The result picture := resultW × resultH of the background colour with the working source,
// resized to mosW × mosH with the source alpha picture's intensity as its alpha, copied in at the
// mosaic offset. Throws std::bad_alloc when the pictures cannot be allocated (`availableBytes`,
// when above 0, counts as the limit).
void InitialiseResult(const GridQuantities& grid, const Bitmap32& workingSource, const Bitmap32& sourceAlpha,
                      Color background, Resampler filter, int64_t availableBytes, Bitmap32& result);

}  // namespace tessarik
