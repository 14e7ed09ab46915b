/*
 * Works out the part geometry, file names and window pictures of a macro mosaic, then draws and
 * saves its parts. MacroRenderer's constructor builds one State from the finished mosaic: settings
 * at the part's tile size, a copy of the tile plan, a layout with each cell at its bare grid
 * place, and, for each part, the render positions that fall into it. RenderPart reuses that State
 * for each part in turn. It draws the part's cells through RenderCells with the part's corner as
 * origin, cuts the picture to size and optionally blends it; WriteMacroPart then saves it.
 * MacroBlendSource prepares the picture whose equal blocks RenderPart blends in.
 */
#include "output/MacroMosaic.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/Arith.h"
#include "core/Format.h"
#include "core/Random.h"
#include "engine/EngineRun.h"
#include "engine/JobState.h"
#include "engine/RunFeedback.h"
#include "imaging/Adjust.h"
#include "imaging/Drawing.h"
#include "imaging/Functions32.h"
#include "imaging/SourcePicture.h"
#include "imaging/Textures.h"
#include "library/TileLibrary.h"
#include "engine/CellLayout.h"

namespace tessarik {

namespace {

constexpr Pixel32 kOpaqueWhite{255, 255, 255, 255};
constexpr Pixel32 kOpaqueBlack{0, 0, 0, 255};
// Radius handed to Blur for each source block when MacroSource::blur is set.
constexpr int kBlendBlurRadius = 2;

// The engine's feedback during a part: pending events and the run log go through; the progress
// window belongs to the macro run, which moves it per part, so the engine's own steps and gauge
// are not shown. A stop takes effect between parts: the part being drawn is finished and saved.
class PartFeedback final : public RunFeedback {
 public:
  // Forwards events, log lines, texts, the clock and the memory figure to the outer feedback; the
  // three progress calls below do nothing.
  explicit PartFeedback(RunFeedback& outer) : outer_(outer) {}
  void ProcessMessages() override { outer_.ProcessMessages(); }
  void SetStepText(const std::string&) override {}
  void SetProgressMaximum(int) override {}
  void SetProgressPosition(int) override {}
  void Log(const std::string& line) override { outer_.Log(line); }
  const std::string& Text(int entry) const override { return outer_.Text(entry); }
  std::chrono::system_clock::time_point Now() const override { return outer_.Now(); }
  int64_t AvailableMemory() const override { return outer_.AvailableMemory(); }

 private:
  RunFeedback& outer_;
};

// A thick line: the 2-pixel pen laid along the line at every offset within `radius`.
void DrawThickLine(Bitmap32& picture, float x0, float y0, float x1, float y1, float radius, Pixel32 colour) {
  // Each offset inside the circle of `radius` gets one 2-pixel line with both ends moved by it.
  // Radius 1.5 gives r = 2 but keeps only the 9 offsets with dx² + dy² ≤ 2.25, dropping (±2, 0)
  // and the like. The ends are rounded before the offset is added, so the copies stay parallel.
  const int r = std::max(0, static_cast<int>(std::ceil(radius)));
  for (int dy = -r; dy <= r; ++dy) {
    for (int dx = -r; dx <= r; ++dx) {
      if (dx * dx + dy * dy > radius * radius) continue;
      DrawLine(picture, Round(x0) + dx, Round(y0) + dy, Round(x1) + dx, Round(y1) + dy, colour, 2);
    }
  }
}

}  // namespace

MacroGeometry ComputeMacroGeometry(int cols, int rows, int partsAcross, int partsDown, int tileWidth,
                                   float cellAspect) {
  MacroGeometry g;
  // H and V below 1 become 1, and an aspect of zero or less counts as 1, so none of the divisions
  // below can divide by zero.
  g.partsAcross = std::max(1, partsAcross);
  g.partsDown = std::max(1, partsDown);
  const float aspect = cellAspect > 0 ? cellAspect : 1.0f;
  const auto s = static_cast<float>(tileWidth);
  // Example: cols 40, rows 30, H 3, V 2, s 200 and aspect 1.5 give a = Round(13.33) = 13, c = 15,
  // th = Round(133.3) = 133, pw = 2600 and ph = Round(2000) = 2000. Because ph comes from s
  // directly, it can differ from c · th (here 1995).
  g.tilesAcross = Round(static_cast<float>(cols) / static_cast<float>(g.partsAcross));
  g.tilesDown = Round(static_cast<float>(rows) / static_cast<float>(g.partsDown));
  g.tileW = tileWidth;
  g.tileH = Round(s / aspect);
  g.partW = Round(s * static_cast<float>(g.tilesAcross));
  g.partH = Round(s * static_cast<float>(g.tilesDown) / aspect);
  g.estimateW = g.tilesAcross * tileWidth;
  g.estimateH = g.tilesDown * tileWidth;
  // The estimates use s for the height too, leaving the aspect out: 13 × 200 by 15 × 200 pixels
  // gives 2.6 · 3.0 · 3 = 23.4 MB at three bytes a pixel.
  g.estimateMB = static_cast<float>(g.estimateW) / 1000.0f * static_cast<float>(g.estimateH) / 1000.0f * 3.0f;
  // With 40 columns in 3 parts of 13, 3 · 13 = 39, so acrossComplete is false and the last column
  // is in no part.
  g.acrossComplete = g.partsAcross * g.tilesAcross == cols;
  g.downComplete = g.partsDown * g.tilesDown == rows;
  return g;
}

// e is in megabytes: 20000 gives "19.5 GB" (20000 / 1024 = 19.53), and 5 gives "5.0 MB".
std::string MacroSizeText(float e) {
  if (e > 10000) return Format("%3.1f GB", static_cast<double>(e / 1024.0f));
  if (e > 1000) return Format("%3.2f GB", static_cast<double>(e / 1024.0f));
  if (e > 10) return Format("%3.0f MB", static_cast<double>(e));
  return Format("%3.1f MB", static_cast<double>(e));
}

std::filesystem::path MacroBaseName(const std::string& chosen) {
  const std::filesystem::path path(chosen);
  // Exactly four characters are cut, whatever the extension's length; the size check keeps substr
  // in range for a shorter name.
  if (!path.has_extension() || chosen.size() < 4) return path;
  return std::filesystem::path(chosen.substr(0, chosen.size() - 4));
}

std::filesystem::path MacroPartPath(const std::filesystem::path& base, int p, int q, bool bmp) {
  std::filesystem::path file = base;
  // The suffix is appended to the last name component with no separator between them; %2d pads
  // one-digit numbers with a space, and numbers from 10 up fill both places.
  file += Format("_%2d_%2d", p, q) + (bmp ? ".bmp" : ".jpg");
  return file;
}

Bitmap32 MacroGridPicture(int width, int height, int partsAcross, int partsDown) {
  Bitmap32 grid(std::max(0, width), std::max(0, height), kOpaqueWhite);
  if (grid.Empty()) return grid;
  const int across = std::max(1, partsAcross), down = std::max(1, partsDown);
  // put ignores points outside the picture. With width 300 and H 3 the lines fall at x = 0, 100,
  // 200 and 300, and both pixels of the line at x = 300 lie outside.
  auto put = [&grid](int x, int y) {
    if (x >= 0 && y >= 0 && x < grid.Width() && y < grid.Height()) grid.At(x, y) = kOpaqueBlack;
  };
  for (int i = 0; i <= across; ++i) {
    const int x = Round(static_cast<double>(i) * width / across);
    for (int y = 0; y < height; ++y) {
      put(x, y);
      put(x + 1, y);
    }
  }
  for (int j = 0; j <= down; ++j) {
    const int y = Round(static_cast<double>(j) * height / down);
    for (int x = 0; x < width; ++x) {
      put(x, y);
      put(x, y + 1);
    }
  }
  return grid;
}

Bitmap32 MacroMarkPicture(bool check, int size, Color colour) {
  // Pixels the strokes miss keep alpha 0.
  Bitmap32 mark(std::max(0, size), std::max(0, size), Pixel32{0, 0, 0, 0});
  if (mark.Empty()) return mark;
  const Pixel32 pen = ColorToPixel(colour);
  // Stroke ends are fractions of size − 1, the last pixel index, and the pen radius is size / 14
  // but at least 0.5: size 28 gives s = 27 and radius 2.
  const auto s = static_cast<float>(size - 1);
  const float radius = std::max(0.5f, static_cast<float>(size) / 14.0f);
  if (check) {
    DrawThickLine(mark, 0.12f * s, 0.55f * s, 0.40f * s, 0.82f * s, radius, pen);
    DrawThickLine(mark, 0.40f * s, 0.82f * s, 0.88f * s, 0.16f * s, radius, pen);
  } else {
    DrawThickLine(mark, 0.18f * s, 0.18f * s, 0.82f * s, 0.82f * s, radius, pen);
    DrawThickLine(mark, 0.82f * s, 0.18f * s, 0.18f * s, 0.82f * s, radius, pen);
  }
  return mark;
}

Bitmap32 MacroBlendSource(const Bitmap32& workingSource, int partsAcross, int partsDown, Resampler filter) {
  if (workingSource.Empty()) return {};
  const int across = std::max(1, partsAcross), down = std::max(1, partsDown);
  // Each block side is the rounded share, at least 1, so the result divides exactly: width 1001 in
  // 4 parts gives Round(250.25) = 250 and w = 1000. RenderPart relies on this when it divides the
  // blend width by H.
  const int w = across * std::max(1, Round(static_cast<double>(workingSource.Width()) / across));
  const int h = down * std::max(1, Round(static_cast<double>(workingSource.Height()) / down));
  return Resized(workingSource, w, h, filter);
}

// ---- Rendering the parts --------------------------------------------------------------------------

struct MacroRenderer::State {
  // Built once by the constructor; its members live as long as the renderer and are handed to the
  // engine again for every part.
  explicit State(RunFeedback& outer) : feedback(outer) {}

  RunSettings settings;
  JobState job;
  CellLayout layout;
  TilePlan plan;
  SourceState source;  // no transparency: every cell is drawn
  RandomGenerator random;
  PartFeedback feedback;
  bool running = true;  // a part is drawn whole: nothing clears it
  std::vector<std::vector<int>> positions;  // per part (p − 1)·V + (q − 1): its render positions
};

MacroRenderer::MacroRenderer(const MacroGeometry& geometry, int cols, int rows, const MacroSource& source,
                             RunFeedback& feedback)
    : geometry_(geometry), cols_(cols), rows_(rows), source_(source),
      state_(std::make_unique<State>(feedback)) {
  State& st = *state_;
  const MacroGeometry& g = geometry_;

  // The mosaic's settings at the part's tile size, without what parts leave out.
  RunSettings& s = st.settings;
  // Only the grid, the match settings and the render fields below are taken; every other field
  // keeps the value a fresh RunSettings has.
  s.grid = source.settings.grid;
  s.grid.cellW = g.tileW;
  s.grid.cellH = g.tileH;
  s.grid.cols = cols;
  s.grid.rows = rows;
  // With no margin or jitter, each cell lands exactly at column · tileW, row · tileH, which the
  // part offsets in RenderPart assume.
  s.grid.margin = 0;
  s.grid.jitter = 0;
  // The whole mosaic at part scale; each part is a window into this space.
  s.grid.mosW = cols * g.tileW;
  s.grid.mosH = rows * g.tileH;
  s.grid.resultW = s.grid.mosW;
  s.grid.resultH = s.grid.mosH;
  s.match = source.settings.match;
  RenderSettings& r = s.render;
  const RenderSettings& built = source.settings.render;
  r.cellAspect = built.cellAspect;
  r.filter = built.filter;
  r.colorize = built.colorize;
  r.keepLightness = built.keepLightness;
  r.tilesFromSource = built.tilesFromSource;
  r.tileSheetSize = built.tileSheetSize;

  // The mosaic's plan in its render order, so that cells sharing a tile still follow each other;
  // the parts mark their own drawn cells.
  st.plan.chosenTile = source.plan.chosenTile;
  st.plan.cellOrder = source.plan.cellOrder;
  // The marks start cleared and, being part of State, are not cleared again between parts.
  st.plan.drawnMarks.assign(source.plan.chosenTile.size(), 0);
  st.job.blankTile = source.blankTile;
  // With a tile sheet, the job gets a copy of the sheet as its working source and its
  // libraryReload flag set.
  if (source.tileSheet != nullptr) {
    st.job.libraryReload = true;
    st.job.workingSource = *source.tileSheet;
  }

  // Every cell at its grid place, s × th.
  const int cells = cols * rows;
  // Index 0 stays unused so that cell n sits at placed[n]. Numbering runs column by column: with
  // rows 30, cell 31 is column 1, row 0, at x = tileW, y = 0.
  std::vector<LayoutCell> placed(static_cast<size_t>(cells) + 1);
  for (int n = 1; n <= cells; ++n) {
    LayoutCell& cell = placed[static_cast<size_t>(n)];
    cell.column = (n - 1) / rows;
    cell.row = (n - 1) % rows;
    cell.x = cell.column * g.tileW;
    cell.y = cell.row * g.tileH;
    cell.w = g.tileW;
    cell.h = g.tileH;
  }
  std::vector<CellColor> colours = source.layout.colors;
  // The colours are padded or cut to the same cells + 1 entries as the cells.
  colours.resize(placed.size());
  st.layout.SetCells(cols, rows, std::move(placed), std::move(colours));

  // Which render positions fall into which part.
  st.positions.assign(static_cast<size_t>(g.partsAcross) * g.partsDown, {});
  // Render positions start at 1, so count is the last index that both lists have.
  const int count = static_cast<int>(std::min(st.plan.chosenTile.size(), st.plan.cellOrder.size())) - 1;
  for (int i = 1; i <= count; ++i) {
    const int n = st.plan.cellOrder[static_cast<size_t>(i)];
    // A cell number outside 1..cells, or a geometry with no tiles across or down, puts nothing
    // into any part.
    if (n < 1 || n > cells || g.tilesAcross < 1 || g.tilesDown < 1) continue;
    const int column = (n - 1) / rows, row = (n - 1) % rows;
    // Example: with 50 columns, a = 12 and H = 4, column 49 gives p = 4, beyond the last part
    // index 3.
    const int p = column / g.tilesAcross, q = row / g.tilesDown;
    if (p >= g.partsAcross || q >= g.partsDown) continue;  // in no part
    // The render position i is stored, not the cell number, and in rising order, so each part
    // keeps the mosaic's render order.
    st.positions[static_cast<size_t>(p) * g.partsDown + q].push_back(i);
  }
}

MacroRenderer::~MacroRenderer() = default;

RenderStats MacroRenderer::RenderPart(int p, int q, Bitmap32& part) {
  State& st = *state_;
  const MacroGeometry& g = geometry_;
  // A tile row may reach below the part's height (th rounded up): draw it whole, then cut the
  // picture to the part's height in place.
  const int drawnH = std::max(g.partH, g.tilesDown * g.tileH);
  part.SetSize(g.partW, drawnH, kOpaqueWhite);
  // Set again for every part; EngineRun takes it by reference together with the rest of the shared
  // State.
  st.running = true;
  EngineRun run{st.settings, st.job, st.plan, st.layout, source_.library, st.source, st.random, st.feedback, st.running, {}};
  RenderStats stats;
  // A part index outside 1..H or 1..V draws no cells, which leaves the picture white.
  if (p >= 1 && q >= 1 && p <= g.partsAcross && q <= g.partsDown) {
    const std::vector<int>& indexes = st.positions[static_cast<size_t>(p - 1) * g.partsDown + (q - 1)];
    RenderOptions options;
    options.queueDepth = 8;
    options.keepEveryTile = false;  // large tiles: keep only those the part shows again
    // The target's origin is the part's top-left corner in mosaic pixels: p = 2 with a = 13 and
    // tileW 200 starts at x = 2600, so the cell in column 13 lands at x = 0.
    stats = RenderCells(run, indexes, RenderTarget{part, (p - 1) * g.tilesAcross * g.tileW, (q - 1) * g.tilesDown * g.tileH},
                        options);
  }
  part.KeepTopLeft(g.partW, g.partH);

  if (source_.blendSource != nullptr && !source_.blendSource->Empty()) {
    const Bitmap32& blend = *source_.blendSource;
    // The integer division is exact because MacroBlendSource made the blend a whole number of
    // equal blocks; block (p, q) is the part's own share of the source.
    const int sw = blend.Width() / g.partsAcross, sh = blend.Height() / g.partsDown;
    Bitmap32 block = CropRect(blend, (p - 1) * sw, (q - 1) * sh, sw, sh);
    if (source_.blur) Blur(block, kBlendBlurRadius);
    // The block is scaled to pw × ph with the mosaic's resampling filter, then blended over the
    // tiles with weight 255 minus the grid's blendWeight.
    Resize(block, g.partW, g.partH, st.settings.render.filter);
    BlendTiled(part, block, 255 - st.settings.grid.blendWeight);
  }
  return stats;
}

Status WriteMacroPart(const std::filesystem::path& path, const Bitmap32& part, bool bmp, int dotsPerInch,
                      const ExifFields& exif, PathOrigin origin) {
  // BMP output takes neither the quality nor the EXIF fields.
  constexpr int kQuality = 100;
  if (bmp) return WriteBmp(path, part, dotsPerInch, origin);
  return WriteJpeg(path, part, kQuality, dotsPerInch, exif, origin);
}

}  // namespace tessarik
