// Drawing on 32-bit pictures: lines, polylines, an antialiased line and the flood fill that the
// shaped cells of the circular and hexagon patterns are made with.
//
// Coordinates are pixel positions (0-based, x right, y down); everything is clipped to the picture,
// so points may lie outside it. Lines include both end pixels.
//
// Pens: a 1-pixel pen sets the pixels of the line (Bresenham's integer steps: one pixel per step
// along the longer axis, every pixel 8-connected to the next). A 2-pixel pen sets, for each
// such pixel (x, y), the square (x - 1, y - 1) .. (x, y): its outline has no diagonal gaps, so a
// closed outline drawn with it holds a 4-connected flood fill. Wider pens set the n × n square
// (x - n/2, y - n/2) .. (x - n/2 + n - 1, y - n/2 + n - 1) the same way.
#pragma once

#include <span>

#include "imaging/Bitmap32.h"

namespace tessarik {

struct PointI {
  int x = 0, y = 0;
  friend bool operator==(const PointI&, const PointI&) = default;
};

// A line from (x0, y0) to (x1, y1) with a pen of `width` pixels, every covered pixel := colour.
void DrawLine(Bitmap32& picture, int x0, int y0, int x1, int y1, Pixel32 colour, int width = 1);

// Lines through consecutive points (no closing line; repeat the first point to close it).
void DrawPolyline(Bitmap32& picture, std::span<const PointI> points, Pixel32 colour, int width = 1);

// An antialiased line of 1 pixel between two points given in float pixel positions, end pixels
// included (Wu's method: along the longer axis, the two pixels across the line share the colour
// by their distance to it). Colour channels blend towards `colour`; alpha is kept.
void DrawLineAntialiased(Bitmap32& picture, float x0, float y0, float x1, float y1, Color colour);

// Fills the 4-connected area around (x, y) whose pixels are not black (red, green and blue 0,
// whatever the alpha) with opaque black. Nothing happens when the seed is outside the picture or
// black. Returns the number of pixels filled.
int FloodFillToBlack(Bitmap32& picture, int x, int y);

}  // namespace tessarik
