#include "job/WebExport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/Arith.h"
#include "job/MacroMosaics.h"
#include "job/Program.h"
#include "job/Progress.h"
#include "output/DeepZoom.h"
#include "job/TileEditing.h"
#include "library/TileLibrary.h"

namespace tessarik {

namespace fs = std::filesystem;

namespace {

// The cell's tile and rank, its name when asked for, and whether an edit changed it.
WebCell CellOf(const Program& p, int n, bool names) {
  WebCell cell;
  const CandidateTable& table = p.plan.candidates;
  if (n < table.Cells()) {
    cell.rank = table.RecordedRank(n);
    cell.tile = cell.rank >= 1 && cell.rank < table.Ranks() ? table.Tile(cell.rank, n) : 0;
  }
  if (names && cell.tile >= 1 && cell.tile < static_cast<int>(p.library.TilePaths.size())) {
    cell.name = fs::path(p.library.TilePaths[static_cast<size_t>(cell.tile)]).filename().string();
  }
  cell.changed = ChangedByHand(p, n);
  return cell;
}

}  // namespace

WebPageContent MosaicWebContent(const Program& p, bool names) {
  WebPageContent content;
  if (!p.editing.builtWith) return content;
  const GridQuantities& g = p.editing.builtWith->grid;
  const int offset = 2 * g.margin + g.jitter;
  const int count = std::min(p.layout.Count(), p.plan.candidates.Cells() - 1);
  // Grid cells are found by their steps, as a click in the result view finds them; adaptive and
  // shaped cells by their own boxes.
  const PatternSettings& pattern = p.editing.builtWith->pattern;
  const int stepX = Round(g.cellW / g.sizeFactor * 100.0 / (pattern.density + 100));
  const int stepY = Round(g.cellH / g.sizeFactor * 100.0 / (pattern.density + 100));
  const bool grid = !p.editing.adaptive && p.layout.HasNeighbours() && stepX > 0 && stepY > 0;
  content.cells.reserve(static_cast<size_t>(std::max(0, count)));
  for (int n = 1; n <= count; ++n) {
    const LayoutCell& at = p.layout.cells[static_cast<size_t>(n)];
    WebCell cell = CellOf(p, n, names);
    if (grid) {
      cell.x = offset + at.column * stepX;
      cell.y = offset + at.row * stepY;
      cell.w = stepX;
      cell.h = stepY;
    } else if (p.editing.adaptive) {
      const int side = p.editing.finestSide << std::max(0, at.level - 1);
      cell.x = offset + at.x;
      cell.y = offset + at.y;
      cell.w = cell.h = side;
    } else {
      cell.x = offset + at.x;
      cell.y = offset + at.y;
      cell.w = at.w;
      cell.h = at.h;
    }
    if (cell.w > 0 && cell.h > 0) content.cells.push_back(std::move(cell));
  }
  return content;
}

WebPageContent MacroWebContent(const Program& p, const MacroGeometry& g, bool names) {
  WebPageContent content;
  const int rows = p.settings.grid.rows;
  const int cells = std::min(p.settings.grid.cols * rows, p.plan.candidates.Cells() - 1);
  if (rows < 1 || g.tilesAcross < 1 || g.tilesDown < 1) return content;
  for (int n = 1; n <= cells; ++n) {
    const int column = (n - 1) / rows, row = (n - 1) % rows;
    const int partX = column / g.tilesAcross, partY = row / g.tilesDown;
    if (partX >= g.partsAcross || partY >= g.partsDown) continue;  // in no part
    // Within its part the cell sits at its tile place; parts follow each other at their own size.
    const int top = (row - partY * g.tilesDown) * g.tileH;
    if (top >= g.partH) continue;
    WebCell cell = CellOf(p, n, names);
    cell.x = partX * g.partW + (column - partX * g.tilesAcross) * g.tileW;
    cell.y = partY * g.partH + top;
    cell.w = g.tileW;
    cell.h = std::min(g.tileH, g.partH - top);
    content.cells.push_back(std::move(cell));
  }
  return content;
}

Status ExportMosaicWebPage(const Program& p, const fs::path& dir, bool names, const WebPageStop& stop) {
  if (!p.job.mosaicComplete || !p.editing.builtWith) return Error{"There is no finished mosaic to export", ""};
  return WriteWebPage(dir, p.status.resultView, MosaicWebContent(p, names), p.folders.viewer, stop);
}

Status ExportMacroWebPage(const Program& p, const fs::path& base, const fs::path& dir, bool names,
                          const WebPageStop& stop) {
  const MacroGeometry g = CurrentMacroGeometry(p);
  std::vector<fs::path> parts;
  for (int q = 1; q <= g.partsDown; ++q) {
    for (int pp = 1; pp <= g.partsAcross; ++pp) {
      parts.push_back(MacroPartPath(base, pp, q, false));
      if (!fs::is_regular_file(parts.back())) return Error{"A part of the macro mosaic is missing", parts.back().string()};
    }
  }
  return WriteWebPageFromParts(dir, parts, g.partsAcross, MacroWebContent(p, g, names), p.folders.viewer, stop);
}

void ExportWebPageClick(Program& p, Control* /*sender*/) {
  if (!p.job.mosaicComplete || !p.editing.builtWith) {
    p.host.ShowMessage("There is no finished mosaic to export yet: make one with Start first.", MessageIcon::Information,
                       MessageButtons::Ok);
    return;
  }
  FileDialogRequest request;
  request.title = "Export zoomable web page";
  request.filter = "Web page folder|*";
  request.initialFolder = p.folders.pictures.string();
  const std::optional<std::string> chosen = p.host.ChooseSaveFile(request);
  if (!chosen || chosen->empty()) return;
  if (Status checked = CheckWebPageFolder(*chosen); !checked) {
    ShowError(p.host, checked.error());
    return;
  }
  // The progress window, as for a run: its gauge counts the pyramid's tiles and its stop button
  // ends the export, leaving the folder as it was. The writer asks whether to stop from its own
  // threads too; only the window's thread lets the window draw and take the click (every 50 ms at
  // most), the others read what it found.
  const int tiles = DeepZoomTileCount(p.status.resultView.Width(), p.status.resultView.Height());
  const std::thread::id windowThread = std::this_thread::get_id();
  std::atomic<bool> stopClicked{false};
  std::atomic<int> asked{0};
  std::chrono::steady_clock::time_point lastLook{};
  const WebPageStop stop = [&]() {
    const int position = std::min(asked.fetch_add(1) + 1, tiles);
    if (std::this_thread::get_id() == windowThread) {
      const auto now = std::chrono::steady_clock::now();
      if (now - lastLook >= std::chrono::milliseconds(50)) {
        lastLook = now;
        ProgressSetPosition(p, position);
        p.host.ProcessMessages();
        if (!p.status.running) stopClicked.store(true);
      }
    }
    return stopClicked.load();
  };
  p.host.SetStatus("Exporting the web page...", true);
  ProgressOpen(p, "Exporting the web page", tiles);
  const Status written = ExportMosaicWebPage(p, *chosen, true, stop);
  ProgressClose(p);
  p.host.SetStatus("", false);
  if (!written && written.error().message == kWebPageStopped) {
    p.host.SetStatus(kWebPageStopped, false);
    return;
  }
  if (!written) {
    ShowError(p.host, written.error());
    return;
  }
  p.host.ShowMessage("The web page is in " + *chosen + ".\r\nOpen its index.html in a browser, or put the folder on any web server.",
                     MessageIcon::Information, MessageButtons::Ok);
}

}  // namespace tessarik
