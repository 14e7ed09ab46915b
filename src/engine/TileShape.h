// What a tile picture is brought to before it is drawn into a cell.
#pragma once

#include "imaging/Functions32.h"

namespace tessarik {

// The cell's size and aspect, and the resampling filter.
struct TileShape {
  int cellW = 0, cellH = 0;
  float aspect = 1.0f;
  Resampler filter = Resampler::Nearest;
  friend bool operator==(const TileShape&, const TileShape&) = default;
};

}  // namespace tessarik
