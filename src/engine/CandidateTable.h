// The candidate table: for every cell of a run, its ranked list of tiles and the rank it uses.
//
// Ranks 0..ranks - 1 (2V + 1 of them for a Variety V) × cell entries 0..cells - 1 (cell entry 0
// carries nothing) × a few 16-bit values per entry (2 for the rectangular grid):
//   rank k >= 1: value 0 = the tile of the k-th candidate, value 1 = its distance, ascending
//                distance with k;
//   rank 0:      value 0 = the rank the cell currently uses, value 1 = that rank's distance.
// Tiles and distances fit in 16 bits: a library has at most 65535 tiles, a distance is at most
// 27 × 255 = 6885.
//
// The table outlives a run: substitution, rebuilding and the reports read it afterwards. Resize
// keeps whatever content fits the new shape, so a run with the same grid and Variety finds the
// previous run's ranks in place.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessarik {

class CandidateTable {
 public:
  static constexpr int kTileValue = 0;
  static constexpr int kDistanceValue = 1;

  // `ranks` ranks (rank 0 included) × `cells` cell entries (entry 0 included) × `values` values.
  // Entries inside both shapes keep their content, new ones are 0. Throws std::bad_alloc and then
  // keeps the previous table.
  void Resize(int ranks, int cells, int values = 2) {
    assert(ranks >= 0 && cells >= 0 && values >= 1);
    std::vector<uint16_t> resized(static_cast<size_t>(ranks) * cells * values, 0);
    const int keepRanks = std::min(ranks, ranks_);
    const int keepCells = std::min(cells, cells_);
    const int keepValues = std::min(values, valueCount_);
    for (int cell = 0; cell < keepCells; ++cell) {
      for (int rank = 0; rank < keepRanks; ++rank) {
        const uint16_t* from = &data_[Index(rank, cell, 0)];
        uint16_t* to = &resized[(static_cast<size_t>(cell) * ranks + rank) * values];
        std::copy(from, from + keepValues, to);
      }
    }
    data_.swap(resized);
    ranks_ = ranks;
    cells_ = cells;
    valueCount_ = values;
  }

  int Ranks() const { return ranks_; }
  int Cells() const { return cells_; }
  int Values() const { return valueCount_; }

  uint16_t Value(int rank, int cell, int value) const { return data_[Index(rank, cell, value)]; }
  void SetValue(int rank, int cell, int value, uint16_t v) { data_[Index(rank, cell, value)] = v; }

  int Tile(int rank, int cell) const { return Value(rank, cell, kTileValue); }
  int Distance(int rank, int cell) const { return Value(rank, cell, kDistanceValue); }
  void SetTile(int rank, int cell, int tile) { SetValue(rank, cell, kTileValue, Narrow(tile)); }
  void SetDistance(int rank, int cell, int distance) { SetValue(rank, cell, kDistanceValue, Narrow(distance)); }
  void Set(int rank, int cell, int tile, int distance) {
    SetTile(rank, cell, tile);
    SetDistance(rank, cell, distance);
  }

  // Rank 0 of a cell: the rank it uses and that rank's distance.
  int RecordedRank(int cell) const { return Tile(0, cell); }
  int RecordedDistance(int cell) const { return Distance(0, cell); }

 private:
  // Cell-major: the ranks of one cell lie side by side, which is how matching writes them and how
  // substitution and the reports read them.
  size_t Index(int rank, int cell, int value) const {
    assert(rank >= 0 && rank < ranks_ && cell >= 0 && cell < cells_ && value >= 0 && value < valueCount_);
    return (static_cast<size_t>(cell) * ranks_ + rank) * valueCount_ + value;
  }
  static uint16_t Narrow(int v) {
    assert(v >= 0 && v <= 0xFFFF);
    return static_cast<uint16_t>(v);
  }

  int ranks_ = 0;
  int cells_ = 0;
  int valueCount_ = 2;
  std::vector<uint16_t> data_;
};

}  // namespace tessarik
