// The job state of the build pipeline: working pictures, flags and counters of a mosaic run.
//
// Working pictures are created once with the program and live until it ends; a run resizes and
// refills them. Per-run arrays are 1-based: entry 0 of a per-cell array carries nothing.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "dialogs/ProgressWindow.h"
#include "engine/CandidateTable.h"
#include "imaging/Bitmap32.h"

namespace tessarik {

struct JobState {
  // flags
  bool busy = false;               // a Start command is running; a second Start is ignored
  bool mosaicComplete = false;     // the result view holds a finished, editable mosaic
  bool running = false;            // set by opening the progress window, cleared by its stop button
  bool allocationFailure = false;  // the last run could not allocate the result picture
  bool libraryReload = false;      // the library arrays hold tiles cut from the source
  bool reuseCandidates = false;    // matching takes each cell's recorded candidate
  bool candidatesValid = false;    // the recorded candidates fit the current grid
  int previousCols = 0;            // cols of the last started run
  std::chrono::system_clock::time_point startTime, lapTime;
  float cropAspect = 1.0f;         // only for the "Mosaic size" label while a crop is dragged
  int memoryLimit = 0;             // thousands of bytes; read from the store at start
  int timerInterval = 1000;        // the status bar timer, milliseconds
  bool stopAfterMatching = false;  // a run that only matches (the command line's `match`)

  ProgressWindow progress;

  // working pictures
  Bitmap32 workingSource;   // srcW × srcH
  Bitmap32 sourceAlpha;     // grey picture of the working source's alpha channel
  Bitmap32 lowRes;          // cols × rows
  Bitmap32 result;          // resultW × resultH while a run composes
  Bitmap32 resultView;      // what the result view shows
  Bitmap32 cellCanvas;
  Bitmap32 tilePicture;
  Bitmap32 maskPicture;
  Bitmap32 overlayPicture;
  Bitmap32 shadowPicture;
  Bitmap24 singleCell;
  Bitmap32 editPosImage;    // the cell-position marker of tile substitution

  // per-run arrays (cols × rows + 1 entries; the candidate table 2V + 1 ranks per cell)
  std::vector<int> chosenTile;
  std::vector<int> cellOrder;
  std::vector<int> drawnMarks;
  CandidateTable candidates;
  std::vector<int> cellDistances;
  std::vector<int> cellPositions;

  // the run log memo, one entry per line
  std::vector<std::string> runLog;
};

}  // namespace tessarik
