#include "engine/Render.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <unordered_map>
#include <stop_token>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "core/Arith.h"
#include "core/Format.h"
#include "engine/EngineRun.h"
#include "engine/Matching.h"
#include "engine/Sampling.h"
#include "engine/TileSource.h"
#include "imaging/Functions32.h"
#include "imaging/PictureIO.h"

namespace tessarik {

namespace {

enum : int { kTxtRendering = 239 };

constexpr Pixel32 kOpaqueWhite{255, 255, 255, 255};

// The turn of every other cell with AltBox: a quarter turn clockwise with QuartBox, else a half.
Turn AlternateTurn(const RenderSettings& r) { return r.quarterTurn ? Turn::QuarterClockwise : Turn::Half; }

void BuildOrClearVariants(const Bitmap32& source, VariantCache& cache, VariantKind kind,
                          const VariantSettings& settings) {
  if (!source.Empty()) {
    BuildVariantCache(source, cache, kind, settings);
    return;
  }
  // Nothing to vary: no entry may hand out a picture of an earlier run.
  for (auto& row : cache) {
    for (Bitmap32& entry : row) entry.SetSize(0, 0);
  }
}

// The source mask as grey, one pixel per cell (column c, row r), interpolated linearly.
Bitmap32 MakeSourceMaskGrid(const Bitmap32& mask, int cols, int rows) {
  if (mask.Empty() || cols <= 0 || rows <= 0) return {};
  Bitmap32 grey(mask.Width(), mask.Height());
  const Pixel32* in = mask.Data();
  Pixel32* out = grey.Data();
  for (int64_t i = 0, n = mask.PixelCount(); i < n; ++i) {
    const auto v = static_cast<uint8_t>(Intensity(in[i]));
    out[i] = Pixel32{v, v, v, 255};
  }
  Resize(grey, cols, rows, Resampler::Bilinear);
  return grey;
}

// ---- Tile files ----------------------------------------------------------------------------------

TileShape CurrentTileShape(const RunSettings& s) {
  return TileShape{s.grid.cellW, s.grid.cellH, s.render.cellAspect, s.render.filter};
}

// Reading threads give way to the calling thread, which composes the tiles and answers the
// window: with as many readers as processors, composing would otherwise get only its fair share
// of one and fall behind. (On Linux the nice value belongs to the thread.)
void LowerThisThreadsPriority() {
  constexpr int kNiceSteps = 5;
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  if (errno == 0) (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice + kNiceSteps);
}

// One tile file the render loop is expected to read, in the order it will need them.
struct PlannedRead {
  int tile = 0;
  std::string path;
};

// Reads the planned tile files ahead of the render loop on worker threads and hands the pictures
// over in plan order. Workers claim plan entries in order but may finish them out of order; no
// entry more than `depth` places past the one the loop waits for is claimed, so at most `depth`
// prepared pictures wait at any time.
//
// The plan is worked out before the loop from what is known then. The loop may still leave cells
// out (a stop, the paintbrush switched on) or draw cells the plan left out (a transparent cell
// centre covered by a neighbour drawn before it), so its reads may differ from the plan. Take()
// therefore looks a little way ahead for a planned read of the tile asked for and drops the reads
// before it; pictures of the same file are the same, so which planned read of a tile serves a
// request makes no difference.
class TilePrefetcher {
 public:
  TilePrefetcher(std::vector<PlannedRead> plan, const TileShape& shape, const TileDiskCache* disk, int depth,
                 int threads)
      : plan_(std::move(plan)), shape_(shape), disk_(disk), depth_(static_cast<size_t>(std::max(1, depth))) {
    try {
      for (int t = 0; t < std::max(1, threads); ++t) workers_.emplace_back([this](std::stop_token stop) { Run(stop); });
    } catch (...) {
      Stop();  // the threads already started must not outlive the members they use
      throw;
    }
  }
  ~TilePrefetcher() { Stop(); }
  TilePrefetcher(const TilePrefetcher&) = delete;
  TilePrefetcher& operator=(const TilePrefetcher&) = delete;

  const TileShape& Shape() const { return shape_; }

  // The next planned read of `tile`, once a worker has done it. nullopt when none of the next
  // `depth` planned reads is of that tile (a read the plan did not foresee: rather than give up
  // the reads ahead, the caller reads that file itself), or when the worker could not do it.
  std::optional<PreparedTile> Take(int tile) {
    const size_t end = std::min(plan_.size(), next_ + depth_);
    size_t k = next_;
    while (k < end && plan_[k].tile != tile) ++k;
    if (k == end) return std::nullopt;
    next_ = k + 1;
    std::unique_lock<std::mutex> lock(mutex_);
    // Reads before k are not needed any more: drop those done, skip those not yet claimed.
    ready_.erase(ready_.begin(), ready_.lower_bound(k));
    window_ = k;
    claim_ = std::max(claim_, k);
    changed_.notify_all();
    changed_.wait(lock, [&] { return ready_.count(k) != 0; });
    Entry entry = std::move(ready_.at(k));
    ready_.erase(k);
    window_ = k + 1;
    changed_.notify_all();
    if (entry.failed) return std::nullopt;
    return std::move(entry.tile);
  }

 private:
  struct Entry {
    PreparedTile tile;
    bool failed = false;  // the worker itself failed (not the file)
  };

  void Run(std::stop_token stop) {
    LowerThisThreadsPriority();
    for (;;) {
      size_t index = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!changed_.wait(lock, stop, [&] { return claim_ >= plan_.size() || claim_ < window_ + depth_; })) return;
        if (claim_ >= plan_.size()) return;
        index = claim_++;
      }
      Entry entry;
      try {
        entry.tile = PrepareTileFile(plan_[index].path, shape_, disk_);
      } catch (...) {
        entry = Entry{PreparedTile{}, true};
      }
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (index >= window_) ready_.emplace(index, std::move(entry));  // else: dropped meanwhile
      }
      changed_.notify_all();
    }
  }

  void Stop() {
    for (std::jthread& worker : workers_) worker.request_stop();
    changed_.notify_all();
    workers_.clear();  // joins
  }

  const std::vector<PlannedRead> plan_;
  const TileShape shape_;
  const TileDiskCache* const disk_;
  const size_t depth_;
  size_t next_ = 0;  // calling thread only: the first plan entry not yet asked for

  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::map<size_t, Entry> ready_;  // finished reads by plan index, none below window_
  size_t window_ = 0;              // the plan index the loop waits for or asks for next
  size_t claim_ = 0;               // the next plan index a worker takes up

  std::vector<std::jthread> workers_;  // last: stopped and joined before the members above go away
};

// ---- The render loop ----------------------------------------------------------------------------

struct Placement {
  int index = 0;  // render position in the sorted arrays
  int cell = 0;
  int tile = 0;
};

class Renderer {
 public:
  // Draws the cells at `indexes` (render positions in the sorted arrays, in drawing order) into
  // `target`; indexes past the arrays (those of a failed allocation hold one entry) are left out.
  Renderer(EngineRun& run, const std::vector<int>& indexes, const RenderTarget& target, const RenderOptions& options)
      : run_(run), job_(run.job), r_(run.settings.render), g_(run.settings.grid), options_(options), target_(target),
        offset_(2 * g_.margin + g_.jitter) {
    const int sized = static_cast<int>(std::min({job_.chosenTile.size(), job_.cellOrder.size(),
                                                 job_.drawnMarks.size(), run.layout.cells.size()})) - 1;
    for (int i : indexes) {
      if (i >= 1 && i <= sized) indexes_.push_back(i);
    }
  }

  RenderStats Run() {
    const int count = static_cast<int>(indexes_.size());
    run_.feedback.SetStepText(options_.stepText.empty() ? run_.feedback.Text(kTxtRendering) + "..." : options_.stepText);
    run_.feedback.SetProgressMaximum(count);
    FitTilePictureToCell();
    if (!r_.paintbrush) {
      const std::vector<int> changes = PlannedChanges();
      CountShowings(changes);
      StartPrefetch(changes);
    }

    const int loadsBefore = job_.tileLoads;
    int previous = 0;  // none yet: tiles are numbered from 1
    for (int position = 1; position <= count; ++position) {
      if (!run_.running) break;  // nothing sets it again during the loop
      if (r_.paintbrush) continue;
      const Placement at = PlacementAt(position);
      if (at.tile == 0) continue;
      const LayoutCell& cell = run_.layout.cells[at.cell];
      if (run_.source.hasTransparency && (QuarterPointOutside(cell) || CentreTransparent(cell))) continue;
      job_.drawnMarks[at.index] = 1;
      if (SourceMaskValue(at.cell) > g_.threshold) {
        if (at.tile != previous) {
          PrepareTilePicture(at.tile);
          ++job_.tileLoads;
        }
        run_.feedback.ProcessMessages();
        DrawTile(run_, target_.picture, cell.x + offset_ - target_.left, cell.y + offset_ - target_.top, at.cell,
                 *current_);
        previous = at.tile;
      }
      if (count > 200 && position % (count / 50) == 0) run_.feedback.SetProgressPosition(position);
      run_.feedback.ProcessMessages();
    }
    stats_.tilesPrepared = job_.tileLoads - loadsBefore;
    job_.tilePicture = current_;
    return stats_;
  }

 private:
  Placement PlacementAt(int position) const {
    const int i = indexes_[static_cast<size_t>(position - 1)];
    return Placement{i, job_.cellOrder[i], job_.chosenTile[i]};
  }

  // The cell's quarter point lies outside the mosaic area.
  bool QuarterPointOutside(const LayoutCell& cell) const {
    const double qx = cell.x + offset_ + cell.w / 4.0;
    const double qy = cell.y + offset_ + cell.h / 4.0;
    return qx < offset_ || qx > offset_ + g_.mosW || qy < offset_ || qy > offset_ + g_.mosH;
  }

  // The result is fully transparent at the cell's centre, sampled bilinearly on a 1/256 grid. Once
  // the run has ended (a cell drawn again into the finished mosaic) the target tells.
  bool CentreTransparent(const LayoutCell& cell) const {
    const double cx = cell.x + offset_ + cell.w / 2.0, cy = cell.y + offset_ + cell.h / 2.0;
    if (!job_.result.Empty()) return SampleSubpixel(job_.result, cx, cy).a == 0;
    if (target_.picture.Empty()) return true;
    return SampleSubpixel(target_.picture, cx - target_.left, cy - target_.top).a == 0;
  }

  // The source mask's grey at the cell's pixel; 255 (every cell filled) without a mask.
  int SourceMaskValue(int cell) const {
    const Bitmap32& grid = job_.sourceMaskGrid;
    if (!r_.sourceMask || grid.Empty()) return 255;
    const LayoutCell& at = run_.layout.cells[cell];
    if (at.column >= grid.Width() || at.row >= grid.Height()) return 255;
    return grid.At(at.column, at.row).r;
  }

  // A tile whose file cannot be read keeps the previous tile picture. So that one is always there
  // and fits the cell: the last tile of an earlier run is brought to the cell's size, and before
  // any tile at all the cell is white.
  void FitTilePictureToCell() {
    const TilePicture& last = job_.tilePicture;
    if (!last || last->Empty()) {
      current_ = std::make_shared<const Bitmap32>(g_.cellW, g_.cellH, kOpaqueWhite);
    } else if (last->Width() != g_.cellW || last->Height() != g_.cellH) {
      current_ = std::make_shared<const Bitmap32>(Resized(*last, g_.cellW, g_.cellH, r_.filter));
    } else {
      current_ = last;
    }
    job_.tilePicture = current_;
  }

  // The tile changes the loop is expected to make, as far as can be told before it starts, in
  // order: a tile shown once is not kept in the tile source (in tile order, the usual case, no
  // tile is shown twice), one shown again is.
  std::vector<int> PlannedChanges() const {
    std::vector<int> changes;
    int previous = 0;
    for (int position = 1; position <= static_cast<int>(indexes_.size()); ++position) {
      const Placement at = PlacementAt(position);
      if (at.tile == 0 || at.tile == previous) continue;
      const LayoutCell& cell = run_.layout.cells[at.cell];
      if (run_.source.hasTransparency && (QuarterPointOutside(cell) || CentreTransparent(cell))) continue;
      if (SourceMaskValue(at.cell) <= g_.threshold) continue;
      changes.push_back(at.tile);
      previous = at.tile;
    }
    return changes;
  }

  void CountShowings(const std::vector<int>& changes) {
    for (int tile : changes) ++showingsLeft_[tile];
  }

  // Whether the picture of `tile`, needed now, should stay in the tile source for later.
  bool KeepForLater(int tile) {
    if (options_.keepEveryTile) return true;
    const auto found = showingsLeft_.find(tile);
    if (found == showingsLeft_.end()) return false;
    return --found->second > 0;
  }

  bool FromTileSheet() const { return r_.tilesFromSource && job_.libraryReload; }

  bool ReadsLibraryFiles() const { return !r_.singleCell && !job_.blankTile && !FromTileSheet(); }

  std::string TilePath(int tile) const {
    const auto& paths = run_.library.TilePaths;
    return tile >= 0 && tile < static_cast<int>(paths.size()) ? paths[tile] : std::string();
  }

  int ReadThreads() const {
    if (options_.readThreads > 0) return options_.readThreads;
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
  }

  // The library files the loop will read, in order, each once, leaving out those the tile source
  // holds already.
  void StartPrefetch(const std::vector<int>& changes) {
    if (!options_.prefetch || !ReadsLibraryFiles()) return;
    const TileShape shape = CurrentTileShape(run_.settings);
    std::vector<PlannedRead> plan;
    std::set<int> planned;
    for (int tile : changes) {
      if (!planned.insert(tile).second) continue;
      std::string path = TilePath(tile);
      if (job_.tileSource.HasFile(path, shape)) continue;
      plan.push_back(PlannedRead{tile, std::move(path)});
    }
    if (plan.size() < 2) return;  // nothing to overlap
    try {
      prefetcher_.emplace(std::move(plan), CurrentTileShape(run_.settings), job_.tileSource.Disk(), options_.queueDepth,
                          ReadThreads());
    } catch (const std::system_error&) {
      // No thread to be had: the loop reads every file itself.
    }
  }

  void PrepareTilePicture(int tile) {
    // With several masks the tiles take them in turn, the first again after the last.
    if (r_.multipleMasks && run_.nextMask) run_.nextMask();
    if (r_.singleCell) {
      if (!singleCell_) singleCell_ = std::make_shared<const Bitmap32>(ToBitmap32(job_.singleCell));
      current_ = singleCell_;
    } else if (job_.blankTile) {
      // Colorizing replaces every pixel by the cell colour: any content will do.
      if (!blank_) blank_ = std::make_shared<const Bitmap32>(g_.cellW, g_.cellH, kOpaqueWhite);
      current_ = blank_;
    } else if (FromTileSheet()) {
      const TileShape shape = CurrentTileShape(run_.settings);
      if (TilePicture cached = job_.tileSource.FindSheet(tile, shape)) {
        current_ = std::move(cached);
        ++stats_.fromCache;
      } else {
        current_ = job_.tileSource.Sheet(job_.workingSource, r_.tileSheetSize, tile, shape, KeepForLater(tile));
        run_.feedback.ProcessMessages();
      }
    } else {
      ReadTileFile(tile);
    }
    job_.tilePicture = current_;
  }

  void ReadTileFile(int tile) {
    const std::string path = TilePath(tile);
    const TileShape shape = CurrentTileShape(run_.settings);
    TileSource& source = job_.tileSource;
    if (TilePicture cached = source.FindFile(path, shape)) {
      current_ = std::move(cached);
      ++stats_.fromCache;
      return;
    }
    std::optional<PreparedTile> prepared;
    if (prefetcher_ && prefetcher_->Shape() == shape) prepared = prefetcher_->Take(tile);
    if (prepared) {
      ++stats_.prefetched;
    } else {
      prepared = PrepareTileFile(path, shape, source.Disk());
      ++stats_.readDirectly;
    }
    run_.feedback.ProcessMessages();
    if (prepared->ok) {
      current_ = source.KeepFile(path, shape, std::move(prepared->picture), KeepForLater(tile));
    } else if (reported_.insert(path).second) {
      run_.feedback.Log("Tile picture not readable, the previous tile was drawn in its place: " + prepared->error);
    }
  }

  EngineRun& run_;
  JobState& job_;
  const RenderSettings& r_;
  const GridQuantities& g_;
  const RenderOptions options_;
  RenderTarget target_;
  const int offset_;
  std::vector<int> indexes_;
  RenderStats stats_;
  std::set<std::string> reported_;  // unreadable files already named in the run log
  std::optional<TilePrefetcher> prefetcher_;
  TilePicture current_;                       // the tile picture cells are drawn with
  TilePicture singleCell_, blank_;            // made once per render
  std::unordered_map<int, int> showingsLeft_;  // planned tile changes to each tile not yet made
};

}  // namespace

void PrepareEffects(EngineRun& run) {
  JobState& job = run.job;
  const RenderSettings& r = run.settings.render;
  const GridQuantities& g = run.settings.grid;
  if (r.shadow) MakeShadowPicture(job.shadowPicture, g.cellW, g.cellH, g.shadowSize, r.mask ? &job.maskPicture : nullptr);
  if (r.VariantsOn()) {
    if (r.mask) BuildOrClearVariants(job.maskPicture, job.maskVariants, VariantKind::Mask, r.variants);
    if (r.overlay) BuildOrClearVariants(job.overlayPicture, job.overlayVariants, VariantKind::Overlay, r.variants);
    if (r.shadow) BuildOrClearVariants(job.shadowPicture, job.shadowVariants, VariantKind::Shadow, r.variants);
  }
  if (r.randomSequence) {
    job.placementSequence = RandomPermutation(run.random, g.cols * g.rows);
  } else {
    job.placementSequence.clear();
  }
  if (r.sourceMask) {
    job.sourceMaskGrid = MakeSourceMaskGrid(run.source.sourceMask, g.cols, g.rows);
  } else {
    job.sourceMaskGrid = Bitmap32();
  }
}

RenderStats RenderCells(EngineRun& run, const std::vector<int>& indexes, const RenderTarget& target,
                        const RenderOptions& options) {
  Renderer renderer(run, indexes, target, options);
  return renderer.Run();
}

void PaintBackground(Bitmap32& picture, Color background) {
  const Pixel32 colour = ColorToPixel(background);
  Pixel32* px = picture.Data();
  for (int64_t i = 0, n = picture.PixelCount(); i < n; ++i) px[i] = Pixel32{colour.b, colour.g, colour.r, px[i].a};
}

RenderStats RenderTiles(EngineRun& run, const RenderOptions& options) {
  JobState& job = run.job;
  const GridQuantities& g = run.settings.grid;
  const RenderSettings& r = run.settings.render;
  if (r.background) PaintBackground(job.result, r.backgroundColor);
  job.tileLoads = 0;
  job.tileSource.Clear();
  const int cells = g.cols * g.rows;
  std::vector<int> indexes(static_cast<size_t>(std::max(0, cells)));
  const bool randomOrder = r.randomSequence && static_cast<int>(job.placementSequence.size()) == cells + 1;
  for (int position = 1; position <= cells; ++position) {
    indexes[static_cast<size_t>(position - 1)] = randomOrder ? job.placementSequence[position] : position;
  }
  RenderOptions whole = options;
  whole.keepEveryTile = false;
  return RenderCells(run, indexes, RenderTarget{job.result, 0, 0}, whole);
}

void DrawTile(EngineRun& run, Bitmap32& result, int x, int y, int cell, const Bitmap32& prepared) {
  JobState& job = run.job;
  const RenderSettings& r = run.settings.render;
  const GridQuantities& g = run.settings.grid;
  const int margin = g.margin;

  int rotationStep = -1;  // the variant's rotation of the tile itself, when it has one
  if (r.VariantsOn()) {
    const int a = run.random(kVariantSteps);  // scale step; step 25 is built but never chosen
    const int b = run.random(kVariantSteps);  // rotation step
    if (r.alsoTile && !prepared.Empty()) rotationStep = b;
    // The pictures keep the entry: the next run loads the mask and overlay and makes the shadow again.
    auto take = [&](bool on, const VariantCache& cache, Bitmap32& picture) {
      if (on && !cache[a][b].Empty()) picture = cache[a][b];
    };
    take(r.mask, job.maskVariants, job.maskPicture);
    take(r.overlay, job.overlayVariants, job.overlayPicture);
    take(r.shadow, job.shadowVariants, job.shadowPicture);
  }

  if (x - margin < 0 || x + g.cellW + margin > result.Width() || y - margin < 0 ||
      y + g.cellH + margin > result.Height()) {
    return;
  }

  // The prepared tile is shared (the tile source keeps it for later cells): a tile this cell
  // changes is copied into the reused scratch picture first, else composed as it is.
  const bool colorizes = (r.autoColorize && r.autoColorizeMethod) || (r.colorize && !r.autoColorize);
  const bool changesTile = rotationStep >= 0 || colorizes || r.overlay;
  if (changesTile) job.tileScratch = prepared;
  Bitmap32& tile = job.tileScratch;  // worked on only when changesTile
  if (rotationStep >= 0) RotateInFrame(tile, tile, kOpaqueWhite, VariantAngle(r.variants, rotationStep), r.filter);

  Bitmap32& canvas = job.cellCanvas;
  const int canvasW = g.cellW + 2 * margin;
  const int canvasH = g.cellH + 2 * margin;
  if (canvas.Width() != canvasW || canvas.Height() != canvasH) canvas.SetSize(canvasW, canvasH);
  for (int row = 0; row < canvasH; ++row) {
    std::memcpy(canvas.Row(row), result.Row(y - margin + row) + (x - margin), sizeof(Pixel32) * canvasW);
  }

  const bool turnThisCell = r.alternate && cell % 2 == 0;
  const Color cellColour = PixelToColor(HslToPixel(run.layout.colors[cell]));

  if (r.shadow && !job.shadowPicture.Empty()) {
    const Bitmap32 turned = turnThisCell ? Turned(job.shadowPicture, AlternateTurn(r)) : Bitmap32();
    const Bitmap32& shadow = turnThisCell ? turned : job.shadowPicture;
    // Shadows fall down and right by twice the depth, up and left by half of it.
    const int d = Round(g.shadowDepth * (g.shadowDepth >= 0 ? 2.0 : 0.5));
    MultiplyShadow(canvas, shadow, d, d);
  }

  if (r.autoColorize && r.autoColorizeMethod) {
    Colorize(tile, AutoColorizeAmount(job.gray, cell, g.lumWindow / 10), cellColour);
  } else if (r.colorize && !r.autoColorize) {
    if (r.keepLightness) {
      ColorizeKeepingLightness(tile, g.colorizeWeight, cellColour);
    } else {
      Colorize(tile, g.colorizeWeight, cellColour);
    }
  }

  if (r.overlay && !job.overlayPicture.Empty() && !tile.Empty()) {  // changesTile holds
    if (job.overlayPicture.Width() == tile.Width() && job.overlayPicture.Height() == tile.Height()) {
      MultiplyOverlay(tile, job.overlayPicture);
    } else {
      // An overlay of another cell size (its file has gone since the size changed): stretch it.
      MultiplyOverlay(tile, Resized(job.overlayPicture, tile.Width(), tile.Height(), r.filter));
    }
  }

  // The mask turns for this tile only; with an overlay the tile turns too, and its overlay with it.
  const bool turnMask = r.mask && turnThisCell;
  const Bitmap32 turnedMask = turnMask ? Turned(job.maskPicture, AlternateTurn(r)) : Bitmap32();
  if (r.overlay && turnThisCell) TurnInPlace(tile, AlternateTurn(r));

  MaskedComposite(canvas, changesTile ? tile : prepared, turnMask ? turnedMask : job.maskPicture, margin, margin,
                  r.mask);

  if (r.gridLines) {
    const Pixel32 line = ColorToPixel(r.gridColor);
    const int left = margin, top = margin, right = margin + g.cellW - 1, bottom = margin + g.cellH - 1;
    for (int px = left; px <= right; ++px) canvas.At(px, top) = canvas.At(px, bottom) = line;
    for (int py = top; py <= bottom; ++py) canvas.At(left, py) = canvas.At(right, py) = line;
  }

  for (int row = 0; row < canvasH; ++row) {
    std::memcpy(result.Row(y - margin + row) + (x - margin), canvas.Row(row), sizeof(Pixel32) * canvasW);
  }
}

std::string LibraryCoverageLine(const std::string& word, int tileLoads, int tileCount) {
  return tileCount > 0 ? Format("%s: %4.1f", word.c_str(), tileLoads * 100.0 / tileCount) + "%" : word + ": -";
}

}  // namespace tessarik
