// The tile library record: the pictures of the current library and their block signatures.
// Tiles are numbered 1..TileCount; index 0 carries nothing.
#pragma once

#include <string>
#include <vector>

namespace tessarik {

struct TileLibrary {
  std::string name;                    // list file name with ".lst"
  int TileCount = 0;
  std::vector<std::string> TilePaths;  // TileCount + 1 entries
};

}  // namespace tessarik
