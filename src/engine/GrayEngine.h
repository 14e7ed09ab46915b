// The black-and-white analysis: how the cells of the source spread over the 256 grey levels
// against how the library's tiles spread, the levels the library can give each source level
// (histogram matching), the grey picture the mosaic can achieve and its "Gray quality"; then,
// during a run of the method "Black and white optimized", the tile assignment by those levels
// and the per-cell colorize amount of " Auto colorize".
//
// Conventions: cells are numbered 1..cols × rows down each column first; cell (x, y), counted
// from 0, is number x × rows + y + 1 and is pixel (x, y) of the cell pictures. Levels are 0..255;
// a tile's level is Round(luminance / 100). Histogram bins q = 1..64 sum levels 4(q − 1)..4q − 1.
// Round is the program's (halves to even).
#pragma once

#include <array>
#include <vector>

#include "core/Random.h"
#include "imaging/Bitmap32.h"
#include "library/TileLibrary.h"

namespace tessarik {

struct EngineRun;
struct PassGrid;

// The options the analysis reads.
struct GraySettings {
  int brightness = 0, contrast = 0, saturation = 0;  // BrightBar, ContrastBar, SatBar
  int distBar = 6;                                   // DistBar: rounds of variety swaps 2V − 4
  int qBar = 8;                                      // QBar: QBar + 1 refinement passes
};

constexpr int kGrayBins = 64;

struct GrayAnalysis {
  int cols = 0, rows = 0;
  int tileCount = 0;              // N of the library analysed
  GraySettings settings;
  Bitmap32 sourceCells;           // cols × rows: the working source, one pixel per cell
  std::vector<int> cellGrey;      // 1..cells: the green level of each cell
  std::array<int, kLevels> S{}, L{}, E{};            // source, library, scaled library histograms
  std::array<int, kGrayBins + 1> S64{}, L64{};       // coarse bins 1..64
  float Ps = 0, Pl = 0;           // peak fractions of the coarse bins
  int M = 2;                      // the longest histogram row
  // The assignment matrix: row j (level j) holds S[j] slots, rowStart[j]..rowStart[j + 1] − 1
  // of `assignment`, each the level the library gives that source cell.
  std::array<int, kLevels + 1> rowStart{};
  std::vector<int> assignment;
  std::array<int, kLevels> C{};   // the level counters of the reconstruction (after it: what is left)
  int D = 0;                      // the mean deviation of the rows, in levels
  int quality = 100;              // 100 − Round(D / 2.56), percent
  Bitmap32 reconstruction;        // cols × rows grey: the picture the mosaic can achieve

  int Cells() const { return cols * rows; }
  bool Valid() const { return cols > 0 && rows > 0; }
  // Slot k (from 0) of row j.
  int Slot(int j, int k) const { return assignment[static_cast<size_t>(rowStart[j] + k)]; }
};

// The source cell picture: `source` reduced to cols × rows with the triangle filter, then
// brightness, contrast and saturation when any of them is not 0.
Bitmap32 MakeSourceCells(const Bitmap32& source, int cols, int rows, const GraySettings& settings);

// The whole analysis of `source` against `library` for a cols × rows grid: the histograms, the
// histogram matching with its variety swaps (drawing from `random`), the deviation and quality,
// and the reconstruction with its block refinement. An empty source or grid gives an analysis
// that is not Valid. An empty library offers no level: every cell keeps its own.
GrayAnalysis AnalyseGray(const Bitmap32& source, int cols, int rows, const TileLibrary& library,
                         const GraySettings& settings, RandomGenerator& random);

// The steps, also used by the tests. Histograms from analysis.sourceCells and the library.
void ComputeGrayHistograms(GrayAnalysis& analysis, const TileLibrary& library);
// E, M, the assignment matrix, the variety swaps, C = S, D and the quality.
void MatchGrayHistograms(GrayAnalysis& analysis, RandomGenerator& random);
// The reconstruction from the source cells and the assignment matrix, then the refinement.
void ReconstructGray(GrayAnalysis& analysis);
// One refinement pass number t (1, 2, ...) over the 2 × 2 blocks of `picture` against `source`.
void RefineGrayBlocks(Bitmap32& picture, const Bitmap32& source, int t);

// The quality label's value for a deviation D: 100 − Round(D / 2.56).
int GrayQuality(int deviation);

// ---- The pictures of the black-and-white window ----

constexpr Color kSourceBarColor = MakeColor(108, 128, 128);
constexpr Color kLibraryBarColor = MakeColor(108, 138, 158);
constexpr Color kHistogramLineColor = MakeColor(127, 127, 127);

// The two histograms on a w × h picture cleared to `background`: the source's bins upwards from
// the middle, the library's downwards. With `trueRatio` the side with fewer items is drawn at
// its share of the other (cells / N).
Bitmap32 DrawGrayHistograms(const GrayAnalysis& analysis, int w, int h, Color background, bool trueRatio);
// The grey scale: w × 25, level q in the band Round(w (q − 1) / 255) .. Round(w q / 255).
Bitmap32 DrawGrayScale(int w);
// The reconstruction scaled by min(maxW / cols, maxH / rows), each cell a block.
Bitmap32 DrawGrayReconstruction(const GrayAnalysis& analysis, int maxW = 193, int maxH = 169);

// ---- During a run ----

// Method "Black and white optimized", after matching: cells take tiles by their reconstructed
// level (each tile as its cell's last candidate), then cells that repeat a neighbour's tile move
// a rank up. Nothing happens when the analysis does not fit the grid. Cells without candidates
// (outside the mosaic area) and cells of level 0 keep what matching gave them.
void BlackAndWhitePass(EngineRun& run, const PassGrid& grid, const GrayAnalysis& analysis);

// The colorize weight of " Auto colorize" for cell n: 255 − Round(d × (qBar / 3 + 1)), at least
// 25, where d is the distance between the cell's source and reconstructed levels. 255 (no
// colorizing) for a cell the analysis does not have.
int AutoColorizeAmount(const GrayAnalysis& analysis, int cell, int qBar);

}  // namespace tessarik
