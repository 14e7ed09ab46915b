// The job state of the build pipeline: working pictures, flags and counters of a mosaic run. The
// engine reads and fills the pictures; the run (job/) owns the flags. What matching decided for the
// cells is the run's tile plan (engine/TilePlan.h), kept beside this state, not in it. What the
// window shows of a run (busy, the progress window, the timer, the result view) is job/RunStatus.h.
//
// Working pictures are created once with the program and live until it ends; a run resizes and
// refills them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/GrayEngine.h"
#include "engine/TileSource.h"
#include "imaging/Bitmap32.h"
#include "imaging/Functions32.h"

namespace tessarik {

struct JobState {
  // flags
  bool mosaicComplete = false;     // the result view holds a finished, editable mosaic
  bool runStopped = false;         // the last run was stopped by the user before it was complete
  bool allocationFailure = false;  // the last run could not allocate the result picture
  bool noTiles = false;            // the last run had no tile to match: its result is the source alone
  bool libraryReload = false;      // the library arrays hold tiles cut from the source
  bool reuseCandidates = false;    // matching takes each cell's recorded candidate
  bool candidatesValid = false;    // the recorded candidates fit the current grid
  int previousCols = 0;            // cols of the last started run
  int memoryLimit = 0;             // thousands of bytes; read from the store at start
  bool stopAfterMatching = false;  // a run that only matches (the command line's `match`)
  // A Start that only prepares: every step that sets the run's figures (gauges, sizes, the trimmed
  // working source, the masks, the adaptive pattern), then it ends before matching and drawing,
  // leaving the settings' grid as the run would use it (the command line's `settings`).
  bool prepareOnly = false;
  // the reports the last run wrote, and what kept one from being written
  std::vector<std::filesystem::path> reportFiles;
  std::vector<std::string> reportProblems;

  // working pictures
  Bitmap32 workingSource;   // srcW × srcH
  Bitmap32 sourceAlpha;     // grey picture of the working source's alpha channel
  Bitmap32 lowRes;          // cols × rows
  Bitmap32 result;          // resultW × resultH while a run composes
  Bitmap32 cellCanvas;      // the cell being composed, reused from cell to cell
  Bitmap32 tileScratch;     // the tile being colorized, overlaid or turned, reused likewise
  // the tile picture the renderer drew last (a tile file that cannot be read is drawn as it)
  TilePicture tilePicture;
  Bitmap32 maskPicture;
  Bitmap32 overlayPicture;
  Bitmap32 shadowPicture;
  Bitmap24 singleCell;
  Bitmap32 editPosImage;    // the cell-position marker of tile substitution

  // the current mask or overlay (MaskChange)
  int currentMask = 0;       // 1-based position in the mask list
  bool overlayFlag = false;  // the current file is an overlay
  bool blankTile = false;    // flat colorizing: every tile becomes its cell colour, no file is read

  // the current texture as read from the Textures folder (TxtComboChange)
  Bitmap32 texturePicture;

  // rendering: the resized and rotated variants of the mask, overlay and shadow pictures (built
  // by a run when masks are resized or rotated), the placement sequence (1..cells) and the
  // source-mask grid (cols × rows grey), and how often a tile picture was prepared
  VariantCache maskVariants;
  VariantCache overlayVariants;
  VariantCache shadowVariants;
  std::vector<int> placementSequence;
  Bitmap32 sourceMaskGrid;
  int tileLoads = 0;
  TileSource tileSource;  // the prepared tiles of the current run
  int patternCells = 0;  // the cells a circular or hexagon run drew (hexagons: visited)

  // the black-and-white analysis last run; a run of "Black and white optimized" assigns tiles
  // and colorizes by it
  GrayAnalysis gray;

  // the run log memo, one entry per line
  std::vector<std::string> runLog;
};

}  // namespace tessarik
