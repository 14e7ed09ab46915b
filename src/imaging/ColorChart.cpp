/*
 * Builds the chart in three passes: background fill, then frame and grid, then one dot per input
 * pixel. Each dot is placed by its luma-weighted chroma, so later dots can cover the grid and
 * earlier dots. Every write goes through Put, which drops coordinates off the picture.
 */
#include "imaging/ColorChart.h"

#include "core/Arith.h"

namespace tessarik {

namespace {

const Pixel32 kChartBackground = ColorToPixel(MakeColor(240, 240, 240));
const Pixel32 kChartFrame = ColorToPixel(MakeColor(150, 150, 150));
const Pixel32 kChartGrid = ColorToPixel(MakeColor(200, 200, 200));

// Clipping here lets the grid and dot code compute positions past the edges without checking them.
void Put(Bitmap32& chart, int x, int y, Pixel32 colour) {
  if (x >= 0 && y >= 0 && x < chart.Width() && y < chart.Height()) chart.At(x, y) = colour;
}

}  // namespace

Bitmap32 DrawColorChart(const Bitmap32& colours, int size) {
  if (size < 1) return {};
  Bitmap32 chart(size, size, kChartBackground);
  for (int i = 0; i < size; ++i) {
    Put(chart, i, 0, kChartFrame);
    Put(chart, i, size - 1, kChartFrame);
    Put(chart, 0, i, kChartFrame);
    Put(chart, size - 1, i, kChartFrame);
  }
  // The last line falls on x = S and y = S, just outside the picture; drawn over the frame.
  for (int i = 1; i <= 4; ++i) {
    // For size 100, i = 1..4 gives 25, 50, 75 and 100, and Put drops the line at 100.
    const int at = Round(i * size / 4.0);
    for (int j = 0; j < size; ++j) {
      Put(chart, at, j, kChartGrid);
      Put(chart, j, at, kChartGrid);
    }
  }

  const Pixel32* p = colours.Data();
  for (int64_t i = 0, n = colours.PixelCount(); i < n; ++i) {
    const double r = p[i].r, g = p[i].g, b = p[i].b;
    const double luma = (0.299 * r + 0.587 * g + 0.114 * b) / 255.0;
    const double cb = (-0.168736 * r - 0.331264 * g + 0.5 * b) / 255.0;
    const double cr = (0.5 * r - 0.418688 * g - 0.081312 * b) / 255.0;
    // A grey pixel such as (128, 128, 128) has Cb and Cr near 0, so with size 100 it lands at x =
    // 50, y = 100 - 50 = 50.
    const int x = Round((2 * kColorChartSpread * luma * cb + 0.5) * size);
    // Subtracting from size makes positive Cr point upward on the chart.
    const int y = size - Round((2 * kColorChartSpread * luma * cr + 0.5) * size);
    // Keeps the input's colour channels unchanged and makes the dot opaque.
    const Pixel32 dot{p[i].b, p[i].g, p[i].r, 255};
    // The 2 × 2 dot covers (x - 1, y - 1) .. (x, y).
    for (int dy = -1; dy <= 0; ++dy)
      for (int dx = -1; dx <= 0; ++dx) Put(chart, x + dx, y + dy, dot);
  }
  return chart;
}

}  // namespace tessarik
