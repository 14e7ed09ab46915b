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
#include <tuple>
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
#include "imaging/Drawing.h"
#include "imaging/Functions32.h"
#include "imaging/PictureIO.h"

namespace tessarik {

namespace {

enum : int { kTxtRendering = 239 };

constexpr Pixel32 kOpaqueWhite{255, 255, 255, 255};

// The largest shaped cell's tile picture, in pixels, read ahead of the loop: the large boxes of
// shaped cells (a spiral's outer cells reach megapixels) are read on the calling thread, so that the
// pictures waiting in the read-ahead stay small. (A grid's cells are all of one size: the depth of
// the read-ahead bounds them.)
constexpr int64_t kLargestReadAhead = 256 * 256;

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

// One tile file the render loop is expected to read, and the shape it is read for, in the order
// the loop will need them.
struct PlannedRead {
  int tile = 0;
  std::string path;
  TileShape shape;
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
  TilePrefetcher(std::vector<PlannedRead> plan, const TileDiskCache* disk, int depth, int threads)
      : plan_(std::move(plan)), disk_(disk), depth_(static_cast<size_t>(std::max(1, depth))) {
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

  // The next planned read of `tile` for `shape`, once a worker has done it. nullopt when none of
  // the next `depth` planned reads is of that tile and shape (a read the plan did not foresee:
  // rather than give up the reads ahead, the caller reads that file itself), or when the worker
  // could not do it.
  std::optional<PreparedTile> Take(int tile, const TileShape& shape) {
    const size_t end = std::min(plan_.size(), next_ + depth_);
    size_t k = next_;
    while (k < end && !(plan_[k].tile == tile && plan_[k].shape == shape)) ++k;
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
        entry.tile = PrepareTileFile(plan_[index].path, plan_[index].shape, disk_);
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

// A tile picture the loop is expected to need: the tile and the shape it is prepared for.
struct PlannedTile {
  int tile = 0;
  TileShape shape;
};

// A (tile, shape) within one render: the aspect and filter follow from the size or are the same for
// every cell.
using TileShapeKey = std::tuple<int, int, int>;
TileShapeKey KeyOf(int tile, const TileShape& shape) { return {tile, shape.cellW, shape.cellH}; }

// Shaped cells that follow each other with the same tile take their pictures from one decode of
// the file, at the scale covering the largest box of the run so far: a cell smaller than one
// before it is prepared from that larger decode, not from one covering its own box. This keeps
// every shaped mosaic exactly as these patterns have always drawn it.
struct DecodeRun {
  int tile = 0, w = 0, h = 0;
  // Adds a cell of `cellTile` with a box of cellW × cellH; true when its picture comes from a
  // decode larger than its own box would take.
  bool Add(int cellTile, int cellW, int cellH) {
    if (cellTile != tile) {
      tile = cellTile;
      w = cellW;
      h = cellH;
      return false;
    }
    w = std::max(w, cellW);
    h = std::max(h, cellH);
    return w > cellW || h > cellH;
  }
};

// What the picture in hand was prepared as: the tile, the box, and the size the file was decoded
// to cover.
struct PreparedAs {
  int tile = 0, w = 0, h = 0, decodeW = 0, decodeH = 0;
  friend bool operator==(const PreparedAs&, const PreparedAs&) = default;
};

class Renderer {
 public:
  // Draws the cells at `indexes` (render positions in the sorted arrays, in drawing order) into
  // `target`; indexes past the arrays (those of a failed allocation hold one entry) are left out.
  Renderer(EngineRun& run, const std::vector<int>& indexes, const RenderTarget& target, const RenderOptions& options)
      : run_(run), job_(run.job), tilePlan_(run.plan), r_(run.settings.render), g_(run.settings.grid), options_(options), target_(target),
        shaped_(run.layout.HasShapes()), offset_(shaped_ ? 0 : 2 * g_.margin + g_.jitter) {
    const int sized = static_cast<int>(std::min({tilePlan_.chosenTile.size(), tilePlan_.cellOrder.size(),
                                                 tilePlan_.drawnMarks.size(), run.layout.cells.size()})) - 1;
    for (int i : indexes) {
      if (i >= 1 && i <= sized) indexes_.push_back(i);
    }
  }

  RenderStats Run() {
    const int count = static_cast<int>(indexes_.size());
    run_.feedback.SetStepText(options_.stepText.empty() ? run_.feedback.Text(kTxtRendering) + "..." : options_.stepText);
    run_.feedback.SetProgressMaximum(count);
    FitTilePictureToCell();
    if (!r_.paintbrush || shaped_) {
      const std::vector<PlannedTile> changes = PlannedChanges();
      CountShowings(changes);
      StartPrefetch(changes);
    }

    const int loadsBefore = job_.tileLoads;
    int previous = 0;  // none yet: tiles are numbered from 1
    for (int position = 1; position <= count; ++position) {
      if (!run_.running) break;  // nothing sets it again during the loop
      if (shaped_) {
        const Placement at = PlacementAt(position);
        if (at.tile != 0 && DrawShapedCell(at, previous)) previous = at.tile;
        if (count > 200 && position % (count / 50) == 0) run_.feedback.SetProgressPosition(position);
        run_.feedback.ProcessMessages();
        continue;
      }
      if (r_.paintbrush) continue;
      const Placement at = PlacementAt(position);
      if (at.tile == 0) continue;
      const LayoutCell& cell = run_.layout.cells[at.cell];
      if (run_.source.hasTransparency && (QuarterPointOutside(cell) || CentreTransparent(cell))) continue;
      tilePlan_.drawnMarks[at.index] = 1;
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
    return Placement{i, tilePlan_.cellOrder[i], tilePlan_.chosenTile[i]};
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
  // tile is shown twice), one shown again is. Shaped cells differ in size, so for them a change is
  // one of tile or shape.
  std::vector<PlannedTile> PlannedChanges() const {
    std::vector<PlannedTile> changes;
    PlannedTile previous;
    DecodeRun decodeRun;
    for (int position = 1; position <= static_cast<int>(indexes_.size()); ++position) {
      const Placement at = PlacementAt(position);
      if (at.tile == 0) continue;
      const LayoutCell& cell = run_.layout.cells[at.cell];
      if (shaped_) {
        if (cell.w < 1 || cell.h < 1) continue;
        // A cell decoded for a larger box than its own is read by the loop itself.
        if (decodeRun.Add(at.tile, cell.w, cell.h) && !FromTileSheet()) continue;
        const TileShape shape = ShapeOf(cell);
        if (at.tile == previous.tile && shape == previous.shape) continue;
        changes.push_back(PlannedTile{at.tile, shape});
        previous = changes.back();
        continue;
      }
      if (at.tile == previous.tile) continue;
      if (run_.source.hasTransparency && (QuarterPointOutside(cell) || CentreTransparent(cell))) continue;
      if (SourceMaskValue(at.cell) <= g_.threshold) continue;
      changes.push_back(PlannedTile{at.tile, CurrentTileShape(run_.settings)});
      previous = changes.back();
    }
    return changes;
  }

  void CountShowings(const std::vector<PlannedTile>& changes) {
    for (const PlannedTile& change : changes) ++showingsLeft_[KeyOf(change.tile, change.shape)];
  }

  // Whether the picture of `tile` for `shape`, needed now, should stay in the tile source for later.
  bool KeepForLater(int tile, const TileShape& shape) {
    if (options_.keepEveryTile) return true;
    const auto found = showingsLeft_.find(KeyOf(tile, shape));
    if (found == showingsLeft_.end()) return false;
    return --found->second > 0;
  }

  // A shaped cell's tile is brought to the cell's box.
  TileShape ShapeOf(const LayoutCell& cell) const {
    return TileShape{cell.w, cell.h, static_cast<float>(cell.w) / static_cast<float>(cell.h), r_.filter};
  }

  bool FromTileSheet() const { return r_.tilesFromSource && job_.libraryReload; }

  // Shaped cells always take library or tile-sheet tiles.
  bool ReadsLibraryFiles() const {
    return (shaped_ || (!r_.singleCell && !job_.blankTile)) && !FromTileSheet();
  }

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
  void StartPrefetch(const std::vector<PlannedTile>& changes) {
    if (!options_.prefetch || !ReadsLibraryFiles()) return;
    std::vector<PlannedRead> plan;
    std::set<TileShapeKey> planned;
    for (const PlannedTile& change : changes) {
      if (shaped_ && int64_t{change.shape.cellW} * change.shape.cellH > kLargestReadAhead) continue;
      if (!planned.insert(KeyOf(change.tile, change.shape)).second) continue;
      std::string path = TilePath(change.tile);
      if (job_.tileSource.HasFile(path, change.shape)) continue;
      plan.push_back(PlannedRead{change.tile, std::move(path), change.shape});
    }
    if (plan.size() < 2) return;  // nothing to overlap
    try {
      prefetcher_.emplace(std::move(plan), job_.tileSource.Disk(), options_.queueDepth, ReadThreads());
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
        current_ = job_.tileSource.Sheet(job_.workingSource, r_.tileSheetSize, tile, shape, KeepForLater(tile, shape));
        run_.feedback.ProcessMessages();
      }
    } else {
      ReadTileFile(tile, CurrentTileShape(run_.settings));
    }
    job_.tilePicture = current_;
  }

  // The tile file's picture for the shape into current_: from the tile source, the read-ahead or
  // read here. False when the file cannot be read (current_ stays as it was; the file is named
  // once in the run log).
  bool ReadTileFile(int tile, const TileShape& shape) {
    const std::string path = TilePath(tile);
    TileSource& source = job_.tileSource;
    if (TilePicture cached = source.FindFile(path, shape)) {
      current_ = std::move(cached);
      ++stats_.fromCache;
      return true;
    }
    std::optional<PreparedTile> prepared;
    if (prefetcher_) prepared = prefetcher_->Take(tile, shape);
    if (prepared) {
      ++stats_.prefetched;
    } else {
      prepared = PrepareTileFile(path, shape, source.Disk());
      ++stats_.readDirectly;
    }
    run_.feedback.ProcessMessages();
    if (prepared->ok) {
      current_ = source.KeepFile(path, shape, std::move(prepared->picture), KeepForLater(tile, shape));
      return true;
    }
    if (reported_.insert(path).second) {
      run_.feedback.Log("Tile picture not readable, the previous tile was drawn in its place: " + prepared->error);
    }
    return false;
  }

  // ---- Shaped cells ----

  // Draws a shaped cell with its tile; false when the cell has no box to draw. A cell prepared as
  // the one before it keeps the picture in hand.
  bool DrawShapedCell(const Placement& at, int previous) {
    const LayoutCell& cell = run_.layout.cells[at.cell];
    tilePlan_.drawnMarks[at.index] = 1;
    if (cell.w < 1 || cell.h < 1) return false;
    const TileShape shape = ShapeOf(cell);
    if (at.tile != previous) ++job_.tileLoads;
    const bool largerDecode = decodeRun_.Add(at.tile, cell.w, cell.h) && !FromTileSheet();
    const PreparedAs wanted = largerDecode ? PreparedAs{at.tile, cell.w, cell.h, decodeRun_.w, decodeRun_.h}
                                           : PreparedAs{at.tile, cell.w, cell.h, cell.w, cell.h};
    if (!(wanted == inHand_)) {
      if (largerDecode) {
        PrepareFromLargerDecode(at.tile, shape, wanted.decodeW, wanted.decodeH);
      } else {
        PrepareShapedTile(at.tile, shape);
      }
      inHand_ = wanted;
    }
    run_.feedback.ProcessMessages();
    DrawShapedTile(cell.x - target_.left, cell.y - target_.top, at.cell, *current_);
    return true;
  }

  // The tile file decoded to cover decodeW × decodeH and prepared for the shape into current_, read
  // here and not kept (the tile source holds pictures decoded for their own shape).
  void PrepareFromLargerDecode(int tile, const TileShape& shape, int decodeW, int decodeH) {
    const std::string path = TilePath(tile);
    std::string error;
    try {
      Bitmap24 decoded = DecodeTileFile(path, decodeW, decodeH, &error);
      ++stats_.readDirectly;
      if (error.empty()) {
        current_ = std::make_shared<const Bitmap32>(tessarik::PrepareTilePicture(std::move(decoded), shape));
        lastReadable_ = tile;
        return;
      }
    } catch (const std::bad_alloc&) {
      error = Error{"There is not enough memory to read the picture", path}.Describe();
    }
    run_.feedback.ProcessMessages();
    if (reported_.insert(path).second) {
      run_.feedback.Log("Tile picture not readable, the previous tile was drawn in its place: " + error);
    }
    StandIn(shape);
  }

  // The tile for a shaped cell into current_. A tile file that cannot be read is replaced by the
  // last tile that could, brought to this shape; before any, by white.
  void PrepareShapedTile(int tile, const TileShape& shape) {
    if (FromTileSheet()) {
      if (TilePicture cached = job_.tileSource.FindSheet(tile, shape)) {
        current_ = std::move(cached);
        ++stats_.fromCache;
      } else {
        current_ = job_.tileSource.Sheet(job_.workingSource, r_.tileSheetSize, tile, shape, KeepForLater(tile, shape));
      }
      lastReadable_ = tile;
      return;
    }
    if (ReadTileFile(tile, shape)) {
      lastReadable_ = tile;
      return;
    }
    StandIn(shape);
  }

  // In place of an unreadable tile: the last readable one brought to the shape; before any, white.
  void StandIn(const TileShape& shape) {
    if (lastReadable_ != 0) {
      if (TilePicture stand = job_.tileSource.File(TilePath(lastReadable_), shape, nullptr)) {
        current_ = std::move(stand);
        return;
      }
    }
    current_ = std::make_shared<const Bitmap32>(shape.cellW, shape.cellH, kOpaqueWhite);
  }

  // The tile (colorized towards the cell's colour when colorizing is on) copied with alpha 255
  // into the pixels of the target inside the cell's shape, the box's top-left at (x, y); then the
  // cell's edges as grid lines when they are on.
  void DrawShapedTile(int x, int y, int cellIndex, const Bitmap32& prepared) {
    const LayoutCell& cell = run_.layout.cells[cellIndex];
    const CellShape& shape = run_.layout.Shape(cellIndex);
    const int w = cell.w, h = cell.h;
    if (prepared.Width() != w || prepared.Height() != h) return;
    const Bitmap32* tile = &prepared;
    if (r_.colorize) {
      job_.tileScratch = prepared;
      if (r_.keepLightness) {
        ColorizeKeepingLightness(job_.tileScratch, g_.colorizeWeight, shape.colour);
      } else {
        Colorize(job_.tileScratch, g_.colorizeWeight, shape.colour);
      }
      tile = &job_.tileScratch;
    }
    BuildShapeMask(shapeMask_, w, h, run_.layout.Outline(cellIndex), shape.seed);
    Bitmap32& picture = target_.picture;
    const int x0 = std::max(0, -x), x1 = std::min(w, picture.Width() - x);
    for (int row = std::max(0, -y); row < h && y + row < picture.Height(); ++row) {
      const Pixel32* inside = shapeMask_.Row(row);
      const Pixel32* from = tile->Row(row);
      Pixel32* to = picture.Row(y + row);
      for (int col = x0; col < x1; ++col) {
        if (!(inside[col] == kShapeOutside)) to[x + col] = Pixel32{from[col].b, from[col].g, from[col].r, 255};
      }
    }
    if (!r_.gridLines) return;
    for (int e = 0; e < std::min(shape.edgeCount, 2); ++e) {
      const PointI a = shape.edges[static_cast<size_t>(2 * e)], b = shape.edges[static_cast<size_t>(2 * e + 1)];
      DrawLineAntialiased(picture, static_cast<float>(a.x + x), static_cast<float>(a.y + y),
                          static_cast<float>(b.x + x), static_cast<float>(b.y + y), r_.gridColor);
    }
  }

  EngineRun& run_;
  JobState& job_;
  TilePlan& tilePlan_;
  const RenderSettings& r_;
  const GridQuantities& g_;
  const RenderOptions options_;
  RenderTarget target_;
  const bool shaped_;  // the layout's cells are shaped
  const int offset_;
  std::vector<int> indexes_;
  RenderStats stats_;
  std::set<std::string> reported_;  // unreadable files already named in the run log
  std::optional<TilePrefetcher> prefetcher_;
  TilePicture current_;                       // the tile picture cells are drawn with
  TilePicture singleCell_, blank_;            // made once per render
  std::map<TileShapeKey, int> showingsLeft_;  // planned changes to each (tile, shape) not yet made
  PreparedAs inHand_;                         // shaped cells: what current_ was prepared as
  DecodeRun decodeRun_;                       // shaped cells: the run of cells with the tile drawn last
  int lastReadable_ = 0;                      // shaped cells: the last tile whose picture could be had
  Bitmap32 shapeMask_;                        // shaped cells: the mask of the cell being drawn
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

  const bool turnThisCell = r.alternate && cell % 2 == 0;
  const Color cellColour = PixelToColor(HslToPixel(run.layout.colors[cell]));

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

  // Without a shadow, a mask or grid lines nothing is composed with the pixels around and under
  // the tile: it goes straight into the result, as the canvas would have carried it there.
  const bool shadow = r.shadow && !job.shadowPicture.Empty();
  if (!shadow && !r.mask && !r.gridLines) {
    PlaceOpaque(result, x, y, changesTile ? tile : prepared, g.cellW, g.cellH);
    return;
  }

  Bitmap32& canvas = job.cellCanvas;
  const int canvasW = g.cellW + 2 * margin;
  const int canvasH = g.cellH + 2 * margin;
  if (canvas.Width() != canvasW || canvas.Height() != canvasH) canvas.SetSize(canvasW, canvasH);
  for (int row = 0; row < canvasH; ++row) {
    std::memcpy(canvas.Row(row), result.Row(y - margin + row) + (x - margin), sizeof(Pixel32) * canvasW);
  }

  if (shadow) {
    const Bitmap32 turned = turnThisCell ? Turned(job.shadowPicture, AlternateTurn(r)) : Bitmap32();
    const Bitmap32& picture = turnThisCell ? turned : job.shadowPicture;
    // Shadows fall down and right by twice the depth, up and left by half of it.
    const int d = Round(g.shadowDepth * (g.shadowDepth >= 0 ? 2.0 : 0.5));
    MultiplyShadow(canvas, picture, d, d);
  }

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
