// The settings of one mosaic run as plain values. The run resolves them from the option controls
// once, at Start, after the steps that change options on their own (a single cell's automatic
// settings, a rotated mask's square cells); the engine reads nothing else.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "imaging/Bitmap32.h"
#include "imaging/Functions32.h"

namespace tessarik {

// Quantities derived from the options and the working source's size.
struct GridQuantities {
  // read by QualityChange
  int lumWindow = 80;        // 10 × QBar
  int variety = 6;           // V, the DistBar position
  int jitter = 0;            // RandomBar when RandBox is checked
  float density = 1.0f;      // d, the random grid's density factor
  int threshold = 200;       // source-mask threshold 0..250
  // read by ReadShadeGauges
  int colorizeWeight = 204;  // 255 = no colorizing, 0 = the cell colour
  int blendWeight = 204;
  float sizeFactor = 1.0f;   // SF
  int shadowSize = 2;        // blur radius of the shadow picture
  int shadowDepth = 3;       // horizontal and vertical shadow offset
  int margin = 8;            // free border around every cell and the mosaic
  // computed by SizeChange
  int srcW = 0, srcH = 0;    // the working source's size
  int cellW = 0, cellH = 0;
  int cols = 0, rows = 0;
  int mosW = 0, mosH = 0;
  int resultW = 0, resultH = 0;
  double estimate = 0;       // megabytes of the mosaic area
  int printWidthCm = 0, printHeightCm = 0;
  std::string paperClass = "A5";
};

// How cells are matched to tiles.
struct MatchSettings {
  int method = 0;               // the matching method (MethodBox)
  int distBar = 6;              // the variety V of the options (DistBar)
  // With a seed every reseeding of the generator derives from it, so that a run repeats exactly;
  // without one the passes that reseed take the clock.
  std::optional<uint64_t> seed;
};

// How tiles are drawn.
struct RenderSettings {
  float cellAspect = 1.0f;
  Resampler filter = Resampler::Nearest;  // the resampling of tiles and masks (HighQBox)
  bool paintbrush = false;                // a run only matches; the paintbrush draws (PaintBox)
  bool background = false;                // the background colour replaces the source (BackgroundBox)
  Color backgroundColor = kWhite;
  bool gridLines = false;                 // a frame around every tile (GridBox)
  Color gridColor = kWhite;
  bool colorize = false, keepLightness = true;  // ColBox, LumBox
  bool autoColorize = false;              // AutoBlend: method "Black and white optimized" colorizes by
                                          // the black-and-white analysis, not by ColBox
  bool autoColorizeMethod = false;        // ... and the method is that one
  bool mask = false, overlay = false, shadow = false;  // MaskBox, OverBox, ShadBox
  bool alsoTile = false;                  // the tile turns with a rotated mask (AlsoBox)
  bool alternate = false;                 // every second cell turns (AltBox)
  bool quarterTurn = true;                // by a quarter, else by a half (QuartBox)
  bool multipleMasks = false;             // the masks of the set in turn (MultiChk)
  VariantSettings variants;               // resized or rotated masks (ResMaskBox, RotMaskBox, AngBar1..3)
  bool randomSequence = false;            // tiles placed in random order (RandSeqBox)
  bool sourceMask = false;                // the source mask keeps cells free (SourceBox)
  bool singleCell = false;                // every tile is the single cell (SingleBox)
  bool tilesFromSource = false;           // tiles cut from the source (MosaCkBox)
  int tileSheetSize = 24;                 // the side of a tile cut from the source (MosBar)

  bool VariantsOn() const { return variants.resize || variants.rotate; }
};

// How the rectangular grid is laid out beyond the cell size.
struct PatternSettings {
  int jitter = 0;      // random displacement in grid percent (RandomBar, with RandBox)
  int density = 0;     // extra cells in percent (3 × DensityBar, with RandBox)
  double shift = 0.0;  // shift of every second row or column, in cells (ShiftBar / its maximum / 2)
};

// The reports written after a complete grid run ("Save mosaic data", "Save stone data").
struct ReportSettings {
  bool mosaicData = false;           // MosaicDetails.csv
  bool stoneData = false;            // TileDetails.csv, TileDetails.jpg, Mosaic_Layout.jpg
  int stoneMillimetres = 20;         // the stones' width (CellsizeBar in stone mode)
  std::filesystem::path folder;      // where the files go: the pictures folder
};

struct RunSettings {
  GridQuantities grid;
  PatternSettings pattern;
  MatchSettings match;
  RenderSettings render;
  ReportSettings reports;
};

}  // namespace tessarik
