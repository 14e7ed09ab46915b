/*
 * Drives the macro panel, which splits the current rectangular-grid mosaic into H × V parts and
 * saves each part as its own picture file. UpdateMacroData sizes the preview to the source's
 * aspect and places the bars, labels and marks around it, then calls MacroSizeBarChange.
 * MacroSizeBarChange recomputes the labels and marks from CurrentMacroGeometry and redraws the
 * part grid. RunSuper asks for a base file name and rebuilds the mosaic first when MacroNeedsRun
 * says so, then calls RenderMacroParts. RenderMacroParts draws and writes the parts one by one
 * under the progress window.
 */
#include "job/MacroMosaics.h"

#include <algorithm>
#include <ctime>

#include "core/Arith.h"
#include "core/Format.h"
#include "imaging/Functions32.h"
#include "job/BuildPipeline.h"
#include "job/MosaicSettings.h"
#include "job/Program.h"
#include "job/ProgramRun.h"
#include "job/Progress.h"

namespace tessarik {

namespace {

// Entries of the program's text table, read through p.Txt.
enum : int {
  kTxtCellSize = 33,
  kTxtBitmapOnDisk = 171,
  kTxtBuilding = 233,
  kTxtRenderingParts = 314,
  kTxtChangedByHand = 315,
  kTxtKeepChoice = 316,
};

// The preview's longer side in pixels; the shorter side is scaled from the source's aspect.
constexpr int kPreviewSide = 220;
constexpr int kMarkSize = 18;
constexpr int kBarThickness = 20;
constexpr Color kCheckColour = MakeColor(0, 128, 0);
constexpr Color kCrossColour = MakeColor(192, 0, 0);
constexpr const char* kSoftware = "Tessarik Pro 9";
// Filter indices count from 1 in this order, so "Bitmaps" is index 2, which is kBitmapFilter.
constexpr const char* kSaveFilter = "All (*.jpg;*.bmp)|*.jpg;*.bmp|Bitmaps (*.bmp)|*.bmp|Jpeg (*.jpg)|*.jpg";
constexpr int kBitmapFilter = 2;

int MacroPanelWidth(const Program& p) { return p.window.panelWidths[1]; }

bool MacroShown(const Program& p) { return p.window.panelOpen[static_cast<size_t>(PanelWindow::Macro)]; }

}  // namespace

int MacroPartsAcross(const Program& p) { return p.controls.macro.MacroHorz.position; }
// Subtracting from 25 makes the bar's lowest position give the most parts down.
int MacroPartsDown(const Program& p) { return 25 - p.controls.macro.MacroVert.position; }

MacroGeometry CurrentMacroGeometry(const Program& p) {
  const GridQuantities& g = p.settings.grid;
  return ComputeMacroGeometry(g.cols, g.rows, MacroPartsAcross(p), MacroPartsDown(p),
                              p.controls.macro.MacroSizeBar.position, p.settings.cellAspect);
}

void UpdateMacroData(Program& p) {
  MacroViewState& view = p.window.macro;
  const Bitmap32& source = p.source.picture;
  int w = kPreviewSide, h = kPreviewSide;
  if (!source.Empty()) {
    const int longer = std::max(source.Width(), source.Height());
    const int shorter = std::min(source.Width(), source.Height());
    // Example: a 1000 × 500 source gives side = Round(220 × 500 / 1000) = 110, so the preview is
    // 220 wide and 110 high.
    const int side = Round(static_cast<double>(kPreviewSide) * shorter / longer);
    if (source.Height() > source.Width()) {
      w = side;
    } else {
      h = side;
    }
    // The std::max guards keep a very thin source from giving a zero-sized preview.
    view.preview = Resized(source, std::max(1, w), std::max(1, h), Resampler::Triangle);
  } else {
    // Without a source, the preview is a plain white 220 × 220 square, so the layout below still
    // has a size to work from.
    view.preview.SetSize(w, h, Pixel32{255, 255, 255, 255});
  }

  // The preview at the panel's right edge, the size bar and its label above it, the parts-down
  // bar to its left, the parts-across bar below it, each mark beside its bar.
  const int panelW = MacroPanelWidth(p);
  view.image = ViewRect{panelW - 24 - w, 64, w, h};
  view.sizeBar = ViewRect{view.image.left, view.image.top - 8 - kBarThickness, w, kBarThickness};
  view.sizeLabel = ViewRect{view.image.left, view.sizeBar.top - 20, w, 18};
  // The side bars are 16 pixels shorter than the preview but never below 64; their top is kept at
  // 144 or more, so a flat preview does not pull them under the labels.
  const int vertH = std::max(64, h - 16);
  view.vertBar = ViewRect{view.image.left - 8 - kBarThickness, view.image.top + 8, kBarThickness, vertH};
  const int horzW = std::max(64, w - 16);
  view.horzBar = ViewRect{view.image.left + 8, std::max(144, view.image.Bottom() + 8), horzW, kBarThickness};
  view.verLabel = ViewRect{view.vertBar.left + (kBarThickness - kMarkSize) / 2, view.vertBar.top - 4 - kMarkSize,
                           kMarkSize, kMarkSize};
  view.horLabel = ViewRect{view.horzBar.Right() + 4, view.horzBar.top + (kBarThickness - kMarkSize) / 2, kMarkSize,
                           kMarkSize};
  // Refreshes the labels and marks and rebuilds the part grid for the new preview size.
  MacroSizeBarChange(p, nullptr);
}

void MacroSizeBarChange(Program& p, Control* /*sender*/) {
  MacroControls& m = p.controls.macro;
  MacroViewState& view = p.window.macro;
  const GridQuantities& grid = p.settings.grid;
  const MacroGeometry g = CurrentMacroGeometry(p);
  // H and V are the parts across and down; a and c are the tiles each part holds across and down.
  const int H = g.partsAcross, V = g.partsDown, a = g.tilesAcross, c = g.tilesDown;
  const int dpi = m.MacroDPI.position;

  m.MacroSizeLbl.caption = Format("%s: %d", p.Txt(kTxtCellSize).c_str(), m.MacroSizeBar.position);
  m.MacroSubLbl.caption = Format("Hor: %d x Ver: %d = %d", H, V, H * V);
  m.TilesSubLbl.caption = Format("Hor: %d x Ver: %d = %d", a, c, a * c);
  m.MacroTotLbl.caption = Format("Hor: %d x Ver: %d = %d", H * a, V * c, H * a * V * c);
  // Metres come from pixels / dpi × 0.0254; for example, 11811 pixels at 300 dpi is about 1.00 m.
  m.MacroPixLlbl.caption = Format("Pixels: %d x %d (%3.2f x %3.2f m)", g.estimateW, g.estimateH,
                                  g.estimateW / static_cast<double>(dpi) * 0.0254,
                                  g.estimateH / static_cast<double>(dpi) * 0.0254);
  m.MacroJPGlbl.caption = Format("%s: %s", p.Txt(kTxtBitmapOnDisk).c_str(), MacroSizeText(g.estimateMB).c_str());

  // The parts cover the grid exactly only when parts × tiles per part equals the column count (4 ×
  // 25 for 100 columns); otherwise a cross mark is shown.
  view.acrossComplete = H * a == grid.cols;
  view.downComplete = V * c == grid.rows;
  view.horMark = MacroMarkPicture(view.acrossComplete, kMarkSize, view.acrossComplete ? kCheckColour : kCrossColour);
  view.verMark = MacroMarkPicture(view.downComplete, kMarkSize, view.downComplete ? kCheckColour : kCrossColour);
  CreateMacroGrid(p);
}

void CreateMacroGrid(Program& p) {
  MacroViewState& view = p.window.macro;
  // Falls back to the standard side when there is no preview yet.
  const int w = view.preview.Empty() ? kPreviewSide : view.preview.Width();
  const int h = view.preview.Empty() ? kPreviewSide : view.preview.Height();
  view.grid = MacroGridPicture(w, h, MacroPartsAcross(p), MacroPartsDown(p));
  view.gridOpacity = 128;
}

void RefreshMacroControls(Program& p) {
  // Skipped while the macro panel is closed; opening the panel goes through UpdateMacroData.
  if (MacroShown(p)) MacroSizeBarChange(p, nullptr);
}

std::string MacroExifDate(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  // localtime_r fills tm with months counted from 0 and years from 1900, hence the +1 and +1900
  // below.
  localtime_r(&t, &local);
  return Format("%02d-%02d-%04d %02d:%02d:%02d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                local.tm_hour, local.tm_min, local.tm_sec);
}

namespace {

// The parts follow the cell grid of the bars as they are: a mosaic made on another grid is made
// again, as when there is none (and its hand-changed tiles belong to the old grid).
bool BuiltOnThisGrid(const Program& p) {
  // builtWith holds the settings of the last finished run; a missing value means nothing was
  // built.
  const std::optional<RunSettings>& built = p.editing.builtWith;
  return p.job.mosaicComplete && built && built->grid.cols == p.settings.grid.cols &&
         built->grid.rows == p.settings.grid.rows;
}

}  // namespace

// CBLoRes always forces a new run, even when the finished mosaic matches the grid.
bool MacroNeedsRun(const Program& p) { return !BuiltOnThisGrid(p) || p.controls.processing.CBLoRes.checked; }

MacroRunOutcome RenderMacroParts(Program& p, const MacroRunRequest& request) {
  MacroRunOutcome outcome;
  JobState& job = p.job;
  // Parts are cut from the grid's columns and rows: a shaped or adaptive mosaic has none.
  if (!p.layout.HasNeighbours() || p.layout.Count() != p.settings.grid.cols * p.settings.grid.rows) {
    outcome.failure = Error{std::string(kMacroNeedsGrid) + "; this mosaic has another pattern", ""};
    ShowError(p.host, *outcome.failure);
    return outcome;
  }
  const MacroControls& m = p.controls.macro;
  const MainControls& c = p.controls;
  const GridQuantities& grid = p.settings.grid;
  const MacroGeometry g = CurrentMacroGeometry(p);
  const int H = g.partsAcross, V = g.partsDown;

  ExifFields exif;
  exif.dateTime = MacroExifDate(p.host.Now());
  exif.software = kSoftware;
  const int dpi = Round(m.MacroDPI.position);

  // The shade gauges are read again so that the run settings resolved next reflect the bars as
  // they are now.
  ReadShadeGauges(p);
  const RunSettings settings = ResolveRunSettings(p);
  // A blend source is made only when BlendBox is checked; an empty bitmap passes nullptr to the
  // renderer.
  const Bitmap32 blendSource =
      c.color.BlendBox.checked ? MacroBlendSource(job.workingSource, H, V, settings.render.filter) : Bitmap32();
  // The working source is handed over as a tile sheet only when tiles come from the source and the
  // library was reloaded.
  const bool tileSheet = settings.render.tilesFromSource && job.libraryReload;
  MacroSource source{settings,           p.plan,
                     p.layout,
                     p.library,          blendSource.Empty() ? nullptr : &blendSource,
                     c.color.BlurBox.checked, job.blankTile,
                     tileSheet ? &job.workingSource : nullptr};

  // A single requested part sets the progress total to 1 instead of H × V.
  const int total = request.onlyPart ? 1 : H * V;
  ProgressOpen(p, p.Txt(kTxtBuilding), total);
  ProgressSetStepText(p, p.Txt(kTxtRenderingParts) + "...");
  // The earlier busy state is kept so that it can be restored after the run rather than cleared.
  const bool wasBusy = p.status.busy;
  p.status.busy = true;
  ProgramFeedback feedback(p);
  Bitmap32 part;
  {
    // The renderer lives only inside this block, so it is gone before busy is restored and the
    // progress window closes.
    MacroRenderer renderer(g, grid.cols, grid.rows, source, feedback);
    int done = 0;
    // The outer loop goes across and the inner loop goes down; a write failure breaks the inner
    // loop, and the failure check ends the outer one.
    for (int pp = 1; pp <= H && p.status.running && !outcome.failure; ++pp) {
      for (int q = 1; q <= V && p.status.running; ++q) {
        // With onlyPart set, every other (pp, q) pair is skipped without drawing.
        if (request.onlyPart && *request.onlyPart != std::make_pair(pp, q)) continue;
        // A stop while the part is drawn takes effect once it is saved.
        renderer.RenderPart(pp, q, part);
        ++done;
        // Parts are numbered down each column first: with V = 2, part (2, 1) is number 3.
        const int number = (pp - 1) * V + q;
        ProgressSetPosition(p, request.onlyPart ? done : number);
        // %2d pads single digits with a space, for example "Part_RC 1 2.jpg".
        exif.comment = Format("Part_RC%2d%2d.jpg", pp, q);
        ProgressSetStepText(p, p.Txt(kTxtRenderingParts) + Format("...     %d / %d", number, H * V));
        const std::filesystem::path file = MacroPartPath(request.base, pp, q, request.bmp);
        Status written = WriteMacroPart(file, part, request.bmp, dpi, exif);
        if (!written) {
          outcome.failure = written.error();
          break;
        }
        ++outcome.partsSaved;
        // Lets the host handle pending events, such as a cancel that clears p.status.running
        // before the next part.
        p.host.ProcessMessages();
      }
    }
  }
  // A cancel is reported as stopped; partsSaved still counts the files written before it.
  outcome.stopped = !p.status.running;
  p.status.busy = wasBusy;
  ProgressClose(p);
  if (outcome.failure) ShowError(p.host, *outcome.failure);
  return outcome;
}

void RunSuper(Program& p, Control* /*sender*/) {
  // A mosaic of another pattern has no columns and rows to cut into parts: said before the save
  // dialog and the run, not after the whole run.
  if (!PatternHasGridCells(ChosenPattern(p)) && MacroNeedsRun(p)) {
    ShowError(p.host, Error{kMacroNeedsGrid, ""});
    return;
  }
  FileDialogRequest dialog;
  dialog.filter = kSaveFilter;
  dialog.initialFolder = p.folders.pictures.string();
  dialog.filterIndex = 1;
  const std::optional<FileChoice> chosen = p.host.ChooseSaveFileAndFilter(dialog);
  // A cancelled dialog or an empty path ends the command with nothing changed.
  if (!chosen || chosen->path.empty()) return;
  const std::filesystem::path base = MacroBaseName(chosen->path);
  // The normal run saves its low-resolution copy under the same base name.
  p.folders.macroPath = base;

  JobState& job = p.job;
  const bool sameGrid = BuiltOnThisGrid(p);
  bool reuse = false;
  // The question is asked only when the finished mosaic matches this grid and has hand edits in
  // its undo history.
  if (sameGrid && p.editing.history.CanUndo()) {
    const MessageAnswer keep = p.host.ShowMessage(p.Txt(kTxtChangedByHand) + "\r\n" + p.Txt(kTxtKeepChoice),
                                                  MessageIcon::Confirmation, MessageButtons::YesNo);
    reuse = keep == MessageAnswer::Yes;
  }
  if (MacroNeedsRun(p)) {
    // reuseCandidates is set only for this one CreateMosaic call and cleared right after it.
    job.reuseCandidates = reuse;
    CreateMosaic(p, nullptr);
    job.reuseCandidates = false;
    // Refused (the memory question answered No), stopped or out of memory: no tile choice fits.
    if (!BuiltOnThisGrid(p)) return;
  }
  // The bitmap filter index chooses BMP files; every other filter writes JPEG.
  RenderMacroParts(p, MacroRunRequest{base, chosen->filterIndex == kBitmapFilter, std::nullopt});
}

void RegisterMacroHandlers(Program& program) {
  ControlRegistry& r = program.registry;
  // All four bars share one handler, so any move updates every label, mark and the part grid.
  for (const char* name : {"MacroSizeBar", "MacroVert", "MacroHorz", "MacroDPI"}) {
    r.Bind(name, Event::Change, &MacroSizeBarChange);
  }
  r.Bind("MacroRunBtn", Event::Click, &RunSuper);
}

}  // namespace tessarik
