// The zoomable web page of a mosaic: a folder that any browser opens from a file:// address or
// any static web server, with nothing loaded from the network.
//
//   DIR/index.html          the page: the viewer and a few lines of its own script
//   DIR/mosaic.dzi          the Deep Zoom description of the pyramid
//   DIR/mosaic_files/       the pyramid: level/column_row.jpg, 256-pixel tiles overlapping by 1 pixel
//   DIR/mosaic_cells.js     the cell table (see WebCellTableScript)
//   DIR/openseadragon/      the viewer's script and button pictures, copied from the installed viewer
//
// The pyramid is written by output/DeepZoom.h, which reads the picture in bands: a mosaic in memory
// is read in place, and the part files of a macro mosaic are decoded and joined as a stream by
// libvips, so the whole picture never exists in memory. libvips is linked only into the parts
// reader module (VipsPyramid.cpp, see WebPageExporterPath), loaded on the first page made from
// parts, so that the programs start without it.
// The folder is written as a set: everything goes into a new folder beside DIR, which takes DIR's
// place only once complete; a failed or stopped export leaves DIR as it was.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Result.h"
#include "imaging/Bitmap32.h"

namespace tessarik {

// One cell of the mosaic as the page shows it: its box in the picture's pixels (left, top,
// width, height), its tile (index in the library from 1, 0 for none), its rank among the cell's
// candidates, whether it was changed by hand after the run, and the tile's file name without
// folders (empty when names are left out).
struct WebCell {
  int x = 0, y = 0, w = 0, h = 0;
  int tile = 0;
  int rank = 0;
  bool changed = false;
  std::string name;
};

struct WebPageContent {
  std::string title = "Mosaic";
  std::vector<WebCell> cells;
};

// The cell table as a script of one call, `tessarikCells(JSON);` (browsers refuse to read a plain
// JSON file from a page opened by a file:// address, but run a script beside it). The JSON:
//   {"width": W, "height": H, "names": ["a.jpg", ...],
//    "cells": [[x, y, w, h, tile, rank, changed, nameIndex], ...]}
// nameIndex points into "names" (from 0), -1 when the cell has no name; changed is 0 or 1.
// Each name is listed once, however many cells show its tile.
std::string WebCellTableScript(const WebPageContent& content, int width, int height);

// The page itself for a picture of width × height pixels (the pyramid's description is written
// into the page as well, so that no file has to be read by script).
std::string WebPageHtml(const std::string& title, int width, int height);

// Asked now and then while the pyramid is made (also from other threads): true stops the export,
// which then fails with the message kWebPageStopped and leaves DIR as it was.
using WebPageStop = std::function<bool()>;
extern const char* const kWebPageStopped;

// Writes the page of `picture` into `dir`. `viewer` is the folder holding openseadragon.min.js and
// images/. Errors: DIR's parent folder missing or not writable, DIR a file or a folder that holds
// something other than an earlier page, the viewer missing, a file of the pyramid that cannot be
// written, `stop` answering true.
Status WriteWebPage(const std::filesystem::path& dir, const Bitmap32& picture, const WebPageContent& content,
                    const std::filesystem::path& viewer, const WebPageStop& stop = {});

// The same for a picture saved in equal parts: `parts` row by row (all of the first row of parts,
// then the second...), `across` of them in a row, each a JPEG or PNG file. They are joined as a
// stream into the pyramid, read through the parts reader module (an error when it is missing).
Status WriteWebPageFromParts(const std::filesystem::path& dir, const std::vector<std::filesystem::path>& parts,
                             int across, const WebPageContent& content, const std::filesystem::path& viewer,
                             const WebPageStop& stop = {});

// Where the parts reader module is looked for, beside the running program (a build tree) and then in
// the installed lib folder (<program's folder>/../lib/tessarik/): the first that exists, else the
// installed place. Loaded once per process, on the first page made from parts.
std::filesystem::path WebPageExporterPath();

// Loads the parts reader module now (if not yet loaded): an error when it is missing or cannot be
// loaded, so that a long run can be refused before it starts rather than fail at its end.
Status CheckWebPageExporter();

// The checks made before any work: an error when `dir` cannot become the page's folder.
Status CheckWebPageFolder(const std::filesystem::path& dir);

}  // namespace tessarik
