// Macro mosaics: the tile choice of a finished rectangular mosaic drawn again at a large tile size,
// divided into H × V parts that are rendered and saved one at a time.
//
// Geometry, with cols × rows the mosaic's cell grid, s the tile width inside a part and the cell
// aspect (width : height) of the mosaic:
//
//   a = Round(cols / H) tiles across a part, c = Round(rows / V) down (halves to even, so a grid
//   of 50 columns in 4 parts has parts of 12 columns and its last two columns are in no part);
//   a tile is s × th, th = Round(s / aspect); a part is pw × ph = Round(s·a) × Round(s·c / aspect).
//
//   part (p, q), both from 1:   x = (p−1)·a .. p·a−1 cell columns, y = (q−1)·c .. q·c−1 cell rows
//   +-------+-------+---
//   | 1, 1  | 2, 1  |      cells beyond the grid stay white; a tile row that reaches past the
//   +-------+-------+---   part's bottom edge is cut there
//   | 1, 2  | 2, 2  |
//
// Cells are numbered column by column: cell n is at column (n−1) div rows, row (n−1) mod rows.
// Only one part picture exists at a time; a part goes to its file row by row.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Render.h"
#include "engine/RunSettings.h"
#include "engine/TilePlan.h"
#include "imaging/Bitmap32.h"
#include "imaging/PictureIO.h"

namespace tessarik {

struct EngineRun;
class CellLayout;
class RunFeedback;
struct TileLibrary;
struct JobState;

struct MacroGeometry {
  int partsAcross = 1, partsDown = 1;  // H, V
  int tilesAcross = 0, tilesDown = 0;  // a, c
  int tileW = 0, tileH = 0;            // s, th
  int partW = 0, partH = 0;            // pw, ph
  int estimateW = 0, estimateH = 0;    // pw' = a·s, ph' = c·s: the window's estimates
  float estimateMB = 0;                // pw'/1000 · ph'/1000 · 3
  bool acrossComplete = false;         // H·a = cols
  bool downComplete = false;           // V·c = rows
};

MacroGeometry ComputeMacroGeometry(int cols, int rows, int partsAcross, int partsDown, int tileWidth,
                                   float cellAspect);

// The estimate as the window shows it: above 10000 MB "%3.1f GB", above 1000 MB "%3.2f GB"
// (of e / 1024), above 10 MB "%3.0f MB", else "%3.1f MB" (75 -> " 75 MB", 1200 -> "1.17 GB").
std::string MacroSizeText(float megabytes);

// The base name from the file chosen in the save dialog: its last four characters go when it has
// an extension ("/out/Big.jpg" -> "/out/Big").
std::filesystem::path MacroBaseName(const std::string& chosen);

// The file of part (p, q): the base name, then "_%2d_%2d" and ".bmp" or ".jpg" ("Big_ 1_ 2.jpg").
std::filesystem::path MacroPartPath(const std::filesystem::path& base, int p, int q, bool bmp);

// The part grid over the preview: a white w × h picture with black lines two pixels wide at
// x = Round(i·w / H) (and x + 1) for i = 0..H and y = Round(j·h / V) for j = 0..V.
Bitmap32 MacroGridPicture(int width, int height, int partsAcross, int partsDown);

// A check mark (`check`) or a cross, drawn in `colour` on a transparent size × size picture.
Bitmap32 MacroMarkPicture(bool check, int size, Color colour);

// What the parts are drawn with, taken from the finished mosaic.
struct MacroSource {
  const RunSettings& settings;         // the mosaic's settings, with the colour settings of now
  const TilePlan& plan;                // the mosaic's tiles by render position
  const CellLayout& layout;            // the cell colours
  const TileLibrary& library;
  // The working source resized to H·sw × V·sh for the blend (BlendBox); empty: no blend.
  const Bitmap32* blendSource = nullptr;
  bool blur = false;                   // the source blocks are blurred first (BlurBox)
  bool blankTile = false;              // flat colorizing: every tile is its cell colour
  // The working source when the tiles were cut from it (MosaCkBox); nullptr: library files.
  const Bitmap32* tileSheet = nullptr;
};

// The working source resized so that it divides into H × V equal blocks of
// Round(width / H) × Round(height / V) pixels.
Bitmap32 MacroBlendSource(const Bitmap32& workingSource, int partsAcross, int partsDown, Resampler filter);

// Renders the parts of one macro mosaic. The tiles go through the engine's RenderCells at the
// part's tile size, colorized as the mosaic was (ColBox, LumBox), with no masks, overlays,
// shadows, turns, grid lines or texture; the drawing target's origin is the part's top-left
// corner, so nothing is copied. Tiles are read from their files for each part (cells sharing a
// tile follow each other and read it once).
class MacroRenderer {
 public:
  MacroRenderer(const MacroGeometry& geometry, int cols, int rows, const MacroSource& source, RunFeedback& feedback);
  ~MacroRenderer();
  MacroRenderer(const MacroRenderer&) = delete;
  MacroRenderer& operator=(const MacroRenderer&) = delete;

  // Part (p, q), both from 1, into `part` (made pw × ph, opaque white, then drawn and blended).
  // Pending events are served while it draws; a stop meanwhile is for the caller to heed after it.
  RenderStats RenderPart(int p, int q, Bitmap32& part);

 private:
  struct State;
  MacroGeometry geometry_;
  int cols_, rows_;
  MacroSource source_;
  std::unique_ptr<State> state_;
};

// Writes a part: BMP with the density, or JPEG at quality 100 with the density and the EXIF
// fields. The rows go straight from the picture into the file, which replaces the target only
// when it is complete.
Status WriteMacroPart(const std::filesystem::path& path, const Bitmap32& part, bool bmp, int dotsPerInch,
                      const ExifFields& exif, PathOrigin origin = PathOrigin::User);

}  // namespace tessarik
