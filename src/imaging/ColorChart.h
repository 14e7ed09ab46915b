// The colour chart: a set of colours plotted on the chroma plane, used for the source's cell
// colours and for the tile library's mean colours.
//
//   +----------------------+   S × S pixels, background RGB(240, 240, 240), frame RGB(150, 150, 150),
//   |     |     |     |    |   grid lines RGB(200, 200, 200) at Round(i × S / 4), i = 1..4.
//   |-----+-----+-----+----|   A colour with luma Y and chroma Cb, Cr (JPEG coefficients, 0..1
//   |     |     |     |    |   scale) is a 2 × 2 dot of its own colour at
//   |-----+-----o-----+----|     x = Round((2 f Y Cb + 0.5) S),  y = S - Round((2 f Y Cr + 0.5) S),
//   |     |     |     |    |   f = 1.2: grey colours fall on the centre, saturated ones far out,
//   +----------------------+   bright ones further than dark ones of the same hue.
#pragma once

#include "imaging/Bitmap32.h"

namespace tessarik {

constexpr double kColorChartSpread = 1.2;  // f

// Draws every pixel of `colours` (its red, green and blue; alpha ignored) into a new opaque
// size × size chart. An empty `colours` gives the empty chart; a size below 1 an empty picture.
Bitmap32 DrawColorChart(const Bitmap32& colours, int size);

}  // namespace tessarik
