// The tile library record: the pictures of the current library, their 3 × 3 block signatures and
// the luminance index that lets matching look only at tiles near a cell's green level.
//
// Tiles are numbered 1..TileCount in the order of the list file; sorted positions 1..TileCount.
// Index 0 of every per-tile and per-position array carries nothing. Block column 1 is the left
// third of a picture, block row 1 the top third.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tessarik {

constexpr int kBlockGrid = 3;
constexpr int kBlocks = kBlockGrid * kBlockGrid;

// Most tiles a library may hold: the candidate table stores tile numbers in 16 bits.
constexpr int kMaxLibraryTiles = 65535;
// Largest luminance (100 × the largest green mean) and the number of green levels.
constexpr int kMaxLuminance = 25500;
constexpr int kLevels = 256;

// The block index of block column x and block row y (both 1..3), column-major as the data file
// stores them: (1,1), (1,2), (1,3), (2,1), ...
constexpr int BlockIndex(int x, int y) { return (x - 1) * kBlockGrid + (y - 1); }

// 3 × 3 block means of red, green and blue, 0..255 each, indexed by BlockIndex.
struct BlockSignature {
  std::array<uint8_t, kBlocks> red{}, green{}, blue{};
  friend bool operator==(const BlockSignature&, const BlockSignature&) = default;
};

// What the block measurement gives for one picture.
struct BlockMeasurement {
  BlockSignature blocks;
  int luminance = 0;  // 0..25500: Round(sum of the nine Round(100 × unrounded green mean) / 9)
  int meanRed = 0, meanGreen = 0, meanBlue = 0;  // Round(sum of the nine rounded block means / 9)
};

struct TileLibrary {
  std::string name;                    // the list file's name, with ".lst"
  int TileCount = 0;                   // N
  std::vector<std::string> TilePaths;  // 1..N: absolute picture paths
  std::vector<BlockSignature> blocks;  // 1..N: TileRed, TileGreen, TileBlue of each tile
  std::vector<int> SortedLum;          // 1..N: luminances ascending, 0..25500
  std::vector<int> SortedTile;         // 1..N: the tile at each sorted position
  std::array<int, kLevels> LumStart{};     // green level -> first sorted position; [255] = N

  int TileRed(int t, int x, int y) const { return blocks[t].red[BlockIndex(x, y)]; }
  int TileGreen(int t, int x, int y) const { return blocks[t].green[BlockIndex(x, y)]; }
  int TileBlue(int t, int x, int y) const { return blocks[t].blue[BlockIndex(x, y)]; }

  // Arrays sized for n tiles (entries zeroed); the name and the paths stay.
  void SizeArrays(int n) {
    TileCount = n;
    blocks.assign(n + 1, BlockSignature{});
    SortedLum.assign(n + 1, 0);
    SortedTile.assign(n + 1, 0);
    LumStart.fill(0);
  }

  friend bool operator==(const TileLibrary&, const TileLibrary&) = default;
};

}  // namespace tessarik
