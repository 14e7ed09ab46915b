// Tile rendering: the matched grid becomes the mosaic picture.
//
// After the final sort, position i (1..cells) of the tile plan names cell cellOrder[i] and tile chosenTile[i], so
// cells sharing a tile follow each other and each tile picture is prepared once per run of equal
// tiles. A cell at (x, y) of the cell layout is drawn with its top-left corner at (x + o, y + o) of
// the result picture, o = 2·margin + jitter being the mosaic area's offset.
//
// Every tile is composed on a cell canvas of (cellW + 2·margin) × (cellH + 2·margin) taken from the
// result, in a fixed order: shadow, colorizing, overlay, alternate turns, masked composite, grid
// frame; the canvas is then written back whole, so a tile's shadow falls on the tiles drawn before
// it and is covered by those drawn after it. A tile without shadow, mask or grid frame changes
// nothing around it and is written straight into the result, the same pixels without the canvas.
//
// What is drawn and how comes from the run's settings values (EngineRun, RenderSettings).
//
// Tile pictures come from the job's tile source (engine/TileSource.h): a tile shown again later in
// the loop is kept there, so each (tile, shape) is decoded once per render however the cells are
// ordered; drawing cells again after the run (editing) keeps every tile it prepares.
//
// Threads: everything here runs on the calling thread, which makes every feedback call and changes
// every piece of state. Only reading tile files (decode, crop to the cell's aspect, resize to the
// cell) may run ahead on worker threads that see nothing but a list of paths, each file the loop
// will need and the tile source does not hold, once, in the loop's order; their pictures are the
// very pictures the calling thread would have made.
#pragma once

#include <string>
#include <vector>

#include "imaging/Bitmap32.h"

namespace tessarik {

struct EngineRun;

// Before rendering, after the final sort: the shadow picture (ShadBox), the variant caches of the
// mask, overlay and shadow pictures (ResMaskBox or RotMaskBox), the placement sequence (RandSeqBox)
// and the source-mask grid (SourceBox).
void PrepareEffects(EngineRun& run);

struct RenderOptions {
  bool prefetch = true;  // read tile files ahead on worker threads
  int queueDepth = 8;    // how far ahead of the loop tile files may be read
  int readThreads = 0;   // worker threads reading ahead; 0: one per processor, at most 4
  std::string stepText;  // the progress step text while drawing; empty: the rendering text
  // Keep every prepared tile in the tile source (drawing a few cells again); else only the tiles
  // the loop will show again (the whole run).
  bool keepEveryTile = true;
};

// What one render did, for tests and benchmarks.
struct RenderStats {
  int tilesPrepared = 0;  // the tile loads of the run
  int prefetched = 0;     // tile pictures read ahead by the worker threads
  int readDirectly = 0;   // tile files read on the calling thread
  int fromCache = 0;      // tile pictures the tile source held already
};

// Where RenderCells draws: a picture and the place of its top-left corner in the result picture's
// coordinates (the whole result: 0, 0).
struct RenderTarget {
  Bitmap32& picture;
  int left = 0, top = 0;
};

// Draws the cells at render positions `indexes` (positions of the run's tile plan: cell cellOrder[i]
// with tile chosenTile[i]), in that order, into `target`, skipping cells without a tile, cells
// where a transparent source shows and cells the source mask keeps free; prepares a tile picture
// whenever the tile changes (counted in the job's tile loads) and draws it with DrawTile. A tile
// file that cannot be read leaves the previous tile picture in place and adds one run log line
// naming the file. Stops when the running flag is cleared. Drawing one cell again, drawing into
// another picture and drawing a part of the mosaic all go through here.
RenderStats RenderCells(EngineRun& run, const std::vector<int>& indexes, const RenderTarget& target,
                        const RenderOptions& options = {});

// The background colour replaces the picture's colours; its transparency stays (BackgroundBox).
void PaintBackground(Bitmap32& picture, Color background);

// The run's rendering: the background colour (BackgroundBox), then RenderCells of every position in
// tile order (or the placement sequence) into the result, the tile loads counted from 0 and the
// tile source emptied first (the files may have changed since the last run). A stopped run leaves
// the tiles drawn so far.
RenderStats RenderTiles(EngineRun& run, const RenderOptions& options = {});

// Composes the prepared tile picture `tile` into `result` for cell `cell`, whose top-left corner is
// (x, y) in result coordinates. A cell whose canvas would leave the result is not drawn (the
// random draws of the variant choice still happen). The cell's canvas and a tile that must be
// changed (variants, colorizing, overlay, turns) are worked on in the job's reused buffers.
void DrawTile(EngineRun& run, Bitmap32& result, int x, int y, int cell, const Bitmap32& tile);

// The library coverage line: `word` (text table entry 52) and tile loads × 100 / tile count as
// "%s: %4.1f%". A library without tiles has no coverage: the line then reads "<word>: -".
std::string LibraryCoverageLine(const std::string& word, int tileLoads, int tileCount);

}  // namespace tessarik
