/*
 * Rasterises onto Bitmap32 pictures by writing straight into the pixel data, clipping each pixel
 * against the picture. DrawLine walks Bresenham's integer steps and stamps a square pen at every
 * step. DrawPolyline chains DrawLine calls. The antialiased line steps along its longer axis and
 * splits 256 units of coverage between the two pixels across the line. The flood fill fills whole
 * row spans and keeps an explicit stack of seeds instead of recursing.
 */
#include "imaging/Drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tessarik {

void DrawLine(Bitmap32& picture, int x0, int y0, int x1, int y1, Pixel32 colour, int width) {
  const int w = picture.Width(), h = picture.Height();
  if (w == 0 || h == 0) return;
  Pixel32* data = picture.Data();
  // dy is kept negative so that err = dx + dy can steer both axes with one error term.
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  int x = x0, y = y0;
  // A pen of width n sets the n × n square (x - n/2, y - n/2) .. (x - n/2 + n - 1, y - n/2 + n - 1).
  const int pen = std::max(width, 1), back = pen / 2;
  for (;;) {
    for (int py = y - back; py < y - back + pen; ++py) {
      // Casting to unsigned rejects negative and too-large coordinates in one comparison.
      if (static_cast<unsigned>(py) >= static_cast<unsigned>(h)) continue;
      Pixel32* row = data + static_cast<size_t>(py) * w;
      for (int px = x - back; px < x - back + pen; ++px) {
        if (static_cast<unsigned>(px) < static_cast<unsigned>(w)) row[px] = colour;
      }
    }
    // The test comes after stamping, so the end pixel is drawn, and a zero-length line draws a
    // single stamp.
    if (x == x1 && y == y1) break;
    const int e2 = 2 * err;
    // When both tests pass, x and y step together and the line moves diagonally.
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void DrawPolyline(Bitmap32& picture, std::span<const PointI> points, Pixel32 colour, int width) {
  // A single point draws one stamp. An empty span draws nothing.
  if (points.size() == 1) DrawLine(picture, points[0].x, points[0].y, points[0].x, points[0].y, colour, width);
  for (size_t i = 1; i < points.size(); ++i) {
    DrawLine(picture, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, colour, width);
  }
}

void DrawLineAntialiased(Bitmap32& picture, float x0, float y0, float x1, float y1, Color colour) {
  const int w = picture.Width(), h = picture.Height();
  if (w == 0 || h == 0) return;
  const int cr = ColorRed(colour), cg = ColorGreen(colour), cb = ColorBlue(colour);
  Pixel32* data = picture.Data();
  const bool steep = std::fabs(y1 - y0) > std::fabs(x1 - x0);
  // Along the longer axis u, across it v.
  float u0 = steep ? y0 : x0, v0 = steep ? x0 : y0, u1 = steep ? y1 : x1, v1 = steep ? x1 : y1;
  // Swapping the ends makes u increase through the loop.
  if (u0 > u1) {
    std::swap(u0, u1);
    std::swap(v0, v1);
  }
  const float du = u1 - u0;
  // A zero-length line gets gradient 0 instead of dividing by zero.
  const float gradient = du == 0.0f ? 0.0f : (v1 - v0) / du;
  const int first = static_cast<int>(std::lround(u0));
  const int last = static_cast<int>(std::lround(u1));
  // Starts v at the rounded first u, not at u0, so the samples follow the true line.
  float v = v0 + gradient * (static_cast<float>(first) - u0);
  for (int u = first; u <= last; ++u, v += gradient) {
    const float floorV = std::floor(v);
    const int near = static_cast<int>(floorV);
    // Coverage 0..256 of the pixel at `near` and of the one after it.
    const int far = static_cast<int>((v - floorV) * 256.0f + 0.5f);
    const int weights[2] = {256 - far, far};
    for (int k = 0; k < 2; ++k) {
      const int a = weights[k];
      if (a == 0) continue;
      const int px = steep ? near + k : u;
      const int py = steep ? u : near + k;
      if (static_cast<unsigned>(px) >= static_cast<unsigned>(w) || static_cast<unsigned>(py) >= static_cast<unsigned>(h)) continue;
      Pixel32& p = data[static_cast<size_t>(py) * w + px];
      // Each step adds the rounded fraction a / 256 of the distance to the colour, so a = 256 sets
      // the channel to the colour.
      p.r = static_cast<uint8_t>(p.r + (((cr - p.r) * a + 128) >> 8));
      p.g = static_cast<uint8_t>(p.g + (((cg - p.g) * a + 128) >> 8));
      p.b = static_cast<uint8_t>(p.b + (((cb - p.b) * a + 128) >> 8));
    }
  }
}

int FloodFillToBlack(Bitmap32& picture, int x, int y) {
  const int w = picture.Width(), h = picture.Height();
  if (static_cast<unsigned>(x) >= static_cast<unsigned>(w) || static_cast<unsigned>(y) >= static_cast<unsigned>(h)) return 0;
  Pixel32* data = picture.Data();
  constexpr Pixel32 kBlackPixel{0, 0, 0, 255};
  // A pixel is open when any colour channel is non-zero, whatever its alpha.
  auto open = [](const Pixel32& p) { return (p.r | p.g | p.b) != 0; };
  int filled = 0;
  std::vector<PointI> seeds{{x, y}};
  while (!seeds.empty()) {
    const PointI seed = seeds.back();
    seeds.pop_back();
    Pixel32* row = data + static_cast<size_t>(seed.y) * w;
    // A seed may already have been filled by an earlier span after it was pushed.
    if (!open(row[seed.x])) continue;
    int left = seed.x, right = seed.x;
    while (left > 0 && open(row[left - 1])) --left;
    while (right < w - 1 && open(row[right + 1])) ++right;
    for (int i = left; i <= right; ++i) row[i] = kBlackPixel;
    filled += right - left + 1;
    // One seed per open run of the rows above and below the span.
    for (int ny : {seed.y - 1, seed.y + 1}) {
      if (ny < 0 || ny >= h) continue;
      const Pixel32* next = data + static_cast<size_t>(ny) * w;
      bool inRun = false;
      for (int i = left; i <= right; ++i) {
        const bool o = open(next[i]);
        // Only the first pixel of each open run is pushed, which keeps the stack small. Since
        // filled pixels turn black and no longer count as open, no pixel is filled twice.
        if (o && !inRun) seeds.push_back({i, ny});
        inRun = o;
      }
    }
  }
  // Counts pixels in the spans filled, seed span included.
  return filled;
}

}  // namespace tessarik
