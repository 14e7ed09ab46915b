// Values derived from the settings for a run and for the Information box: the Variety a run
// uses, and the print size of a mosaic laid in stones.
#pragma once

#include <string>

namespace tessarik {

struct Program;

// The Variety a run uses with the current library: the Variety slider's position, lowered to half
// the library (Round((TileCount - 1) / 2), but not below the slider's minimum) when the library is
// smaller. The slider itself keeps its position: a run with a small library (the built-in one of
// a new installation) must not cut the candidate lists of every later run with a larger one.
int VarietyForLibrary(const Program& program);

// The paper class name ("A5" ... "XXL") of a mosaic of `widthMm` × `heightMm` millimetres.
std::string PaperClassOfMillimetres(double widthMm, double heightMm);

// A mosaic laid in stones (stone mode): cols × rows stones `stoneMm` millimetres wide with
// 1-millimetre joints between them and at the edges, as the layout plan's scales measure it.
struct StoneSize {
  int widthMm = 0, heightMm = 0;
};
inline StoneSize StoneMosaicSize(int cols, int rows, int stoneMm) {
  return StoneSize{cols * (stoneMm + 1) + 1, rows * (stoneMm + 1) + 1};
}

}  // namespace tessarik
