// Tile matching: every cell of the grid gets a ranked list of library tiles (its candidates) and a
// chosen tile; the matching method then trades colour accuracy for variety in a post-pass over
// the whole grid, and the final sort groups the cells by tile for rendering.
//
// Conventions: cells are those of the run's cell layout (engine/CellLayout.h), tiles 1..N, ranks
// 1..2V; tile 0 means no tile and rank 0 of a cell records the rank it uses (CandidateTable.h).
// What matching decides goes into the run's tile plan (engine/TilePlan.h): the chosen tiles and the
// cell order (cells + 1 entries) and the candidate table.
// Random numbers come from the program's one generator; two passes reseed it: from the run's
// seed and the pass number when the run has one, else from the clock.
//
// Every procedure works on an EngineRun (engine/EngineRun.h): the run's settings values, never the
// controls. A run calls, in this order: MatchingVariety, SizeMatchingArrays, MatchCells, RunPostPass,
// FinalSort.
#pragma once

#include <vector>

#include "engine/MatchDistance.h"
#include "engine/ShellSortTop.h"
#include "engine/Sampling.h"
#include "library/TileLibrary.h"

namespace tessarik {

struct EngineRun;
struct MatchSettings;
class RandomGenerator;

// MethodBox indexes.
enum MatchingMethod : int {
  kMethodRandomTiles = 0,
  kMethodOptimizedVariety = 1,
  kMethodForceAllTiles = 2,
  kMethodFullRandomization = 3,
  kMethodPsychedelic = 4,
  kMethodBlackAndWhite = 5,
};

// V, the number of candidates a cell keeps is 2V: the DistBar position, or for "Force to use all
// tiles" Round(N / 2) (at least 1, so that rank 1 always exists).
int MatchingVariety(const MatchSettings& match, int tileCount);

// Sizes the tile plan for the current grid and a Variety of `variety`; the candidate table keeps
// whatever content fits. Throws std::bad_alloc.
void SizeMatchingArrays(EngineRun& run, int variety);

// The tile plan after a failed allocation: one entry each, the candidate table 1 × 1.
void ShrinkMatchingArrays(EngineRun& run);

// Matches every cell, column by column: fills the candidate table, the chosen tiles and the cell
// order. With the reuse flag set every cell takes the tile of its recorded rank and nothing else
// happens; once the running flag is clear the remaining cells are skipped. Lets pending events
// run after each cell; the progress gauge shows the column just finished.
void MatchCells(EngineRun& run);

// The post-pass of the method in MethodBox, with its run log lines and progress texts. Nothing
// happens when the run was stopped or reuses the recorded candidates.
void RunPostPass(EngineRun& run);

// Sorts the chosen tiles of cells 1..cols × rows ascending with the cell order carried along, so
// that cells sharing a tile follow each other (tile 0 first). Nothing happens when the run was
// stopped.
void FinalSort(EngineRun& run);

// ---- Building blocks, also used by the other engines ----

// A random permutation of 1..n (entry 0 unused): keys Random(n) drawn for i = 1..n, sorted with
// SortPairs carrying i along.
std::vector<int> RandomPermutation(RandomGenerator& random, int n);

// Sorted positions first..last of the tiles a cell of green level `level` is compared with: the
// levels level ± (lumWindow + 6) through LumStart; the whole library when those give one position
// (or none) or when lumWindow is 99. Needs N >= 1.
struct PositionRange {
  int first = 1, last = 0;
  int Count() const { return last - first + 1; }
};
PositionRange MatchingWindow(const TileLibrary& library, int level, int lumWindow);

// Ranks library tiles for one cell signature at a time. Built once per run (it packs the library
// in sorted-position order for the distance kernel); ranking a cell allocates nothing.
//
// Ranks 1..K are the K tiles of the cell's window, sorted by distance with SortPairs (so ties keep
// the order that sort leaves them in; only the ranks kept are worked out, see ShellSortTop.h). When K is below the number of ranks asked for, the next
// ranks take the nearest sorted positions outside the window: the window grows one position
// below, one above, one below, ... (a side that reaches the end of the library leaves the rest to
// the other) until the ranks or the library are used up; those positions are ranked among
// themselves by distance in the same way, in ascending position order before the sort. When the
// library has fewer tiles than ranks, the ranked list of all N tiles repeats from rank 1: rank k
// takes rank (k - 1) mod N + 1. So every rank names a real tile.
class TileMatcher {
 public:
  // `distances` and `positions` are scratch buffers of N + 1 entries each; `ranks` is 2V.
  // `kernel` computes the distances: the best this processor runs unless one is given.
  TileMatcher(const TileLibrary& library, int lumWindow, int ranks, std::vector<int>& distances,
              std::vector<int>& positions, DistanceKernel kernel = nullptr);

  // Ranks the library for `cell`; afterwards Tile(k) and Distance(k), k = 1..ranks, hold the
  // result. Needs N >= 1.
  void Rank(const CellSignature& cell);

  int Tile(int rank) const { return tiles_[rank]; }
  int Distance(int rank) const { return distanceOfRank_[rank]; }
  // The window of the last cell ranked.
  PositionRange Window() const { return window_; }

 private:
  // Distances of sorted positions from..to (ascending) into scratch entries at..at + count - 1.
  void ComputeDistances(int from, int to, int at, const PackedSignature& cell);
  // Sorts scratch entries 1..count and appends them as ranks from `rank` on, as far as they go;
  // returns the next rank.
  int AppendSorted(int count, int rank);

  const TileLibrary& library_;
  int lumWindow_;
  int ranks_;
  std::vector<int>& distances_;
  std::vector<int>& positions_;
  std::vector<PackedSignature> packed_;  // sorted position p at p - 1
  std::vector<int> tiles_, distanceOfRank_;
  DistanceKernel kernel_;
  ShellSortTop sorter_;
  PositionRange window_;
};

// The grid a post-pass works on: cells 1..cols × rows, column by column.
struct PassGrid {
  int cols = 0, rows = 0;
  int Cells() const { return cols * rows; }
  int Cell(int x, int y) const { return (x - 1) * rows + y; }  // x, y from 1
};

// "Random tiles": up to 15 passes over the interior cells moving a cell that repeats a neighbour's
// tile one rank up (or to a random rank of the best V from rank 1).
void RepeatNeighbourPass(EngineRun& run, const PassGrid& grid);
// "Optimized variety": 7 rounds of spreading repeated tiles around centres of growing radius,
// keeping a round only when the mean distance between repeats does not drop.
void VarietyPass(EngineRun& run, const PassGrid& grid);
// "Force to use all tiles": random ranks among the best DistBar, then every unused tile a cell
// has as a candidate replaces the cell's tile.
void ForceAllPass(EngineRun& run, const PassGrid& grid);
// "Psychedelic colors" (only when N <= cells): rank by rank, random cells move to a tile that is
// used at most once.
void SpreadPass(EngineRun& run, const PassGrid& grid);

}  // namespace tessarik
