#include "engine/Matching.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <optional>

#include "core/Arith.h"
#include "core/Format.h"
#include "engine/EngineRun.h"
#include "engine/GrayEngine.h"
#include "library/LibraryMgt.h"

namespace tessarik {

namespace {

enum : int {
  kTxtMeanRank = 262, kTxtVariety = 263, kTxtForcingAll = 248, kTxtSpreadRounds = 271, kTxtTilesUsed = 310,
  kTxtRepeatedNeighbours = 313
};

constexpr int kWholeLibraryWindow = 99;
constexpr int kWindowWidening = 6;
constexpr int kRepeatNeighbourPasses = 15;
constexpr int kVarietyRounds = 7;
constexpr int kForceAllEventInterval = 5;

int CellCount(const EngineRun& run) { return run.settings.grid.cols * run.settings.grid.rows; }

// Passes that reseed the generator: from the run's seed and the pass number when the run has a
// seed, else from the clock.
void Reseed(EngineRun& run, int pass) {
  const std::optional<uint64_t>& seed = run.settings.match.seed;
  run.random.Seed(seed ? DerivedSeed(*seed, static_cast<uint64_t>(pass))
                       : static_cast<uint64_t>(run.feedback.Now().time_since_epoch().count()));
}

// The chosen tiles and the recorded ranks as one post-pass sees them.
class PassState {
 public:
  explicit PassState(EngineRun& run)
      : table_(run.plan.candidates), chosen_(run.plan.chosenTile), ranks_(table_.Ranks() - 1) {}

  int Ranks() const { return ranks_; }  // 2V
  int ChosenTile(int c) const { return chosen_[c]; }
  int RecordedRank(int c) const { return table_.Value(0, c, CandidateTable::kTileValue); }
  int TileAt(int rank, int c) const { return table_.Value(rank, c, CandidateTable::kTileValue); }
  // The cell takes rank r; rank 0's distance stays as it is.
  void TakeRank(int c, int r) {
    assert(r >= 1 && r <= ranks_);
    table_.SetValue(0, c, CandidateTable::kTileValue, static_cast<uint16_t>(r));
    chosen_[c] = TileAt(r, c);
  }
  // Puts back a cell's recorded rank and chosen tile.
  void Restore(int c, int rank, int tile) {
    table_.SetValue(0, c, CandidateTable::kTileValue, static_cast<uint16_t>(rank));
    chosen_[c] = tile;
  }
  // The cell takes rank r and rank 0 records that rank's distance too.
  void TakeRankAndDistance(int c, int r) {
    TakeRank(c, r);
    table_.SetDistance(0, c, table_.Distance(r, c));
  }
  // The mean recorded rank over cells 1..cells.
  float MeanRank(int cells) const {
    int64_t sum = 0;
    for (int c = 1; c <= cells; ++c) sum += RecordedRank(c);
    return cells > 0 ? static_cast<float>(sum) / static_cast<float>(cells) : 0.0f;
  }

 private:
  CandidateTable& table_;
  std::vector<int>& chosen_;
  int ranks_;
};

// How many cells use each tile (entry 0 counts the cells without a tile) and how many of the tiles
// 1..N are used at all.
struct TileUse {
  std::vector<int> count;
  int used = 0;

  TileUse(const std::vector<int>& chosen, int cells, int tileCount) : count(tileCount + 1, 0) {
    for (int c = 1; c <= cells; ++c) ++count[chosen[c]];
    Recount();
  }
  void Recount() { used = static_cast<int>(std::count_if(count.begin() + 1, count.end(), [](int n) { return n > 0; })); }
  // A cell's tile changes from `from` to `to`; `used` follows.
  void Move(int from, int to) {
    if (from >= 1 && count[from] == 1) --used;
    if (to >= 1 && count[to] == 0) ++used;
    --count[from];
    ++count[to];
  }
};

// Lets pending events run (the stop button among them) and tells whether the run goes on. Called
// once per column by the passes that have no gauge of their own; the host keeps the event pass
// cheap when it comes that often.
bool StillRunning(EngineRun& run) {
  run.feedback.ProcessMessages();
  return run.running;
}

}  // namespace

// ---- Arrays and the Variety ----

int MatchingVariety(const MatchSettings& match, int tileCount) {
  if (match.method == kMethodForceAllTiles) return std::max(1, Round(tileCount / 2.0));
  return match.distBar;
}

void SizeMatchingArrays(EngineRun& run, int variety) {
  TilePlan& plan = run.plan;
  const int cells = CellCount(run);
  plan.chosenTile.assign(cells + 1, 0);
  plan.cellOrder.assign(cells + 1, 0);
  plan.drawnMarks.assign(cells + 1, 0);
  plan.candidates.Resize(2 * variety + 1, cells + 1);
}

void ShrinkMatchingArrays(EngineRun& run) {
  run.plan.Shrink();
}

// ---- Ranking one cell ----

std::vector<int> RandomPermutation(RandomGenerator& random, int n) {
  std::vector<int> keys(n + 1, 0), values(n + 1, 0);
  for (int i = 1; i <= n; ++i) {
    keys[i] = random(n);
    values[i] = i;
  }
  SortPairs(keys, values, n);
  return values;
}

PositionRange MatchingWindow(const TileLibrary& library, int level, int lumWindow) {
  const int n = library.TileCount;
  assert(n >= 1);
  const int w = lumWindow + kWindowWidening;
  PositionRange range{library.LumStart[std::max(0, level - w)], library.LumStart[std::min(255, level + w)]};
  // An index whose entries run backwards or out of the library is treated like an empty window.
  if (range.first >= range.last || lumWindow == kWholeLibraryWindow || range.first < 1 || range.last > n)
    range = {1, n};
  return range;
}

TileMatcher::TileMatcher(const TileLibrary& library, int lumWindow, int ranks, std::vector<int>& distances,
                         std::vector<int>& positions, DistanceKernel kernel)
    : library_(library),
      lumWindow_(lumWindow),
      ranks_(ranks),
      distances_(distances),
      positions_(positions),
      tiles_(ranks + 1, 0),
      distanceOfRank_(ranks + 1, 0),
      kernel_(kernel ? kernel : BestDistanceKernel()),
      sorter_(kMaxDistance, library.TileCount) {
  const int n = library.TileCount;
  assert(static_cast<int>(distances.size()) >= n + 1 && static_cast<int>(positions.size()) >= n + 1);
  packed_.resize(n);
  for (int p = 1; p <= n; ++p) packed_[p - 1] = PackSignature(library.blocks[library.SortedTile[p]]);
}

void TileMatcher::ComputeDistances(int from, int to, int at, const PackedSignature& cell) {
  const int count = to - from + 1;
  if (count <= 0) return;
  kernel_(&packed_[from - 1], count, cell, &distances_[at]);
  for (int k = 0; k < count; ++k) positions_[at + k] = from + k;
}

int TileMatcher::AppendSorted(int count, int rank) {
  const int wanted = std::min(count, ranks_ - rank + 1);
  sorter_.Sort(distances_, positions_, count, wanted);
  for (int k = 1; k <= wanted; ++k, ++rank) {
    tiles_[rank] = library_.SortedTile[positions_[k]];
    distanceOfRank_[rank] = distances_[k];
  }
  return rank;
}

void TileMatcher::Rank(const CellSignature& cell) {
  const int n = library_.TileCount;
  assert(n >= 1);
  const PackedSignature packedCell = PackSignature(cell.blocks);
  window_ = MatchingWindow(library_, cell.level, lumWindow_);
  const int k = window_.Count();

  ComputeDistances(window_.first, window_.last, 1, packedCell);
  int rank = AppendSorted(k, 1);

  // Too few tiles in the window: the nearest positions outside it, alternately below and above.
  const int need = std::min(ranks_ - k, n - k);
  if (need > 0) {
    const int belowFree = window_.first - 1, aboveFree = n - window_.last;
    int below = std::min(belowFree, (need + 1) / 2);
    const int above = std::min(aboveFree, need - below);
    below = std::min(belowFree, need - above);
    ComputeDistances(window_.first - below, window_.first - 1, 1, packedCell);
    ComputeDistances(window_.last + 1, window_.last + above, below + 1, packedCell);
    rank = AppendSorted(below + above, rank);
  }

  // A library smaller than the ranks: the ranked list repeats.
  const int ranked = rank - 1;
  for (; rank <= ranks_; ++rank) {
    tiles_[rank] = tiles_[(rank - 1) % ranked + 1];
    distanceOfRank_[rank] = distanceOfRank_[(rank - 1) % ranked + 1];
  }
}

// ---- Matching every cell ----

void MatchCells(EngineRun& run) {
  const JobState& job = run.job;
  TilePlan& plan = run.plan;
  const GridQuantities& g = run.settings.grid;
  const int cells = CellCount(run);
  const int tileCount = run.library.TileCount;
  CandidateTable& table = plan.candidates;
  const int ranks = table.Ranks() - 1;
  const int method = run.settings.match.method;
  const int distBar = run.settings.match.distBar;
  assert(static_cast<int>(plan.chosenTile.size()) > cells && table.Cells() > cells && ranks >= 1);

  auto noTile = [&](int j) {
    for (int r = 1; r <= ranks; ++r) table.Set(r, j, 0, 0);
    // Rank 1 is recorded so that every recorded rank names a rank of the table.
    table.Set(0, j, 1, 0);
    plan.chosenTile[j] = 0;
    plan.cellOrder[j] = j;
  };

  if (job.reuseCandidates) {
    for (int j = 1; j <= cells; ++j) {
      const int r = table.RecordedRank(j);
      // A recorded rank that the table does not have (a table sized anew) names no tile.
      plan.chosenTile[j] = r >= 1 && r <= ranks ? table.Tile(r, j) : 0;
      plan.cellOrder[j] = j;
      run.feedback.ProcessMessages();
      if (j % g.rows == 0) run.feedback.SetProgressPosition(j / g.rows);
    }
    return;
  }

  // An empty library gives no tile to any cell.
  std::optional<TileMatcher> matcher;
  std::vector<int> distances(static_cast<size_t>(tileCount) + 1, 0), positions(static_cast<size_t>(tileCount) + 1, 0);
  if (tileCount > 0) matcher.emplace(run.library, g.lumWindow, ranks, distances, positions);
  std::vector<int> fullOrder;
  if (method == kMethodFullRandomization && tileCount > 0) fullOrder = RandomPermutation(run.random, tileCount);
  int fullNext = 1;
  const int randomRange = std::min(distBar, ranks);

  CellSignature signature;
  for (int j = 1; j <= cells; ++j) {
    if (run.running) {
      if (!matcher || CellOutside(g, run.layout.cells[j])) {
        noTile(j);
      } else {
        // A cell too small to measure is matched with what could be measured.
        MeasureCell(run, j, signature);
        matcher->Rank(signature);
        for (int r = 1; r <= ranks; ++r) table.Set(r, j, matcher->Tile(r), matcher->Distance(r));
        table.Set(0, j, 1, matcher->Distance(1));
        plan.chosenTile[j] = matcher->Tile(1);
        plan.cellOrder[j] = j;
        if (method == kMethodRandomTiles && distBar > 1) {
          const int r = run.random(randomRange) + 1;
          plan.chosenTile[j] = table.Tile(r, j);
          table.Set(0, j, r, table.Distance(r, j));
        } else if (method == kMethodFullRandomization) {
          plan.chosenTile[j] = fullOrder[fullNext];
          fullNext = fullNext == tileCount ? 1 : fullNext + 1;
        }
      }
    }
    run.feedback.ProcessMessages();
    if (j % g.rows == 0) run.feedback.SetProgressPosition(j / g.rows);
  }
}

// ---- Post-passes ----

void RepeatNeighbourPass(EngineRun& run, const PassGrid& grid) {
  PassState state(run);
  const int variety = run.settings.match.distBar;
  int changes = 0;
  for (int pass = 1; pass <= kRepeatNeighbourPasses; ++pass) {
    changes = 0;
    for (int x = 2; x <= grid.cols - 1; ++x) {
      // A stop ends the pass at once: the run draws nothing after it.
      if (!StillRunning(run)) return;
      for (int y = 2; y <= grid.rows - 1; ++y) {
        const int c = grid.Cell(x, y);
        bool repeated = false;
        for (int n : run.layout.Neighbours(c)) {
          if (state.ChosenTile(n) == state.ChosenTile(c)) {
            repeated = true;
            break;
          }
        }
        if (!repeated) continue;
        int r = state.RecordedRank(c) - 1;
        if (r < 1) r = run.random(variety) + 1;
        state.TakeRank(c, r);
        ++changes;
      }
    }
    if (changes == 0) break;
  }
  const float share = static_cast<float>(changes) * 100.0f / static_cast<float>(grid.Cells());
  run.feedback.Log(run.feedback.Text(kTxtRepeatedNeighbours) + Format(": %d (%3.1f", changes, share) + "%)");
}

void VarietyPass(EngineRun& run, const PassGrid& grid) {
  PassState state(run);
  const int variety = run.settings.match.distBar;
  const int ranks = state.Ranks();
  const int cells = grid.Cells();
  std::vector<int> savedRank(cells + 1), savedTile(cells + 1);
  // The set S of a centre: tile t is in it when mark[t] holds the centre's stamp.
  // Sized for every 16-bit value, so that any value read as a tile has an entry.
  std::vector<int> mark(0x10000, 0);
  int stamp = 0;
  auto inSet = [&](int t) { return mark[t] == stamp; };

  float best = 0.0f, firstAvg = 0.0f, avg = 0.0f;
  for (int round = 1; round <= kVarietyRounds; ++round) {
    const int radius = 2 * round;
    for (int c = 1; c <= cells; ++c) {
      savedRank[c] = state.RecordedRank(c);
      savedTile[c] = state.ChosenTile(c);
    }
    int count = 0;
    float sum = 0.0f;
    for (int x = 1; x <= grid.cols; x += radius - 1) {
      if (!StillRunning(run)) return;
      for (int y = 1; y <= grid.rows; y += radius - 1) {
        ++stamp;
        mark[state.ChosenTile(grid.Cell(x, y))] = stamp;
        for (int nx = x - radius; nx <= x + radius; ++nx) {
          for (int ny = y - radius; ny <= y + radius; ++ny) {
            if (nx < 1 || nx > grid.cols || ny < 1 || ny > grid.rows || (nx == x && ny == y)) continue;
            const int n = grid.Cell(nx, ny);
            if (!inSet(state.ChosenTile(n))) continue;
            ++count;
            const float dist = std::sqrt(static_cast<float>((nx - x) * (nx - x) + (ny - y) * (ny - y)));
            sum += dist;
            if (dist >= radius) continue;
            // The next rank whose tile is not in S, wrapping round; a random rank when all are.
            const int r0 = state.RecordedRank(n);
            int r = r0;
            for (int steps = 0; steps < ranks && inSet(state.TileAt(r, n)); ++steps) r = r % ranks + 1;
            if (r == r0) r = run.random(ranks) + 1;
            state.TakeRank(n, r);
            mark[state.ChosenTile(n)] = stamp;
          }
        }
      }
    }
    avg = count > 0 ? sum / static_cast<float>(count) : 0.0f;
    if (round == 1) firstAvg = avg;
    if (avg >= best) {
      best = avg;
    } else {
      for (int c = 1; c <= cells; ++c) state.Restore(c, savedRank[c], savedTile[c]);
    }
  }
  // Without any repeat in the first round there is no gain to state.
  const int gain = firstAvg > 0.0f ? Round((avg / firstAvg - 1) * 100) : 0;
  run.feedback.Log(Format("%s: %d%s (+%d%s)", run.feedback.Text(kTxtVariety).c_str(), Round(100 * avg / variety), "%",
                             gain, "%"));
}

void ForceAllPass(EngineRun& run, const PassGrid& grid) {
  const TilePlan& plan = run.plan;
  PassState state(run);
  const int cells = grid.Cells();
  const int tileCount = run.library.TileCount;
  const int ranks = state.Ranks();
  Reseed(run, 0);
  run.feedback.SetStepText(run.feedback.Text(kTxtForcingAll) + "...");
  run.feedback.SetProgressMaximum(cells);

  // With a library smaller than DistBar the table has fewer ranks than that: draw among those.
  const int randomRange = std::min(run.settings.match.distBar, ranks);
  for (int c = 1; c <= cells; ++c) state.TakeRank(c, run.random(randomRange) + 1);

  TileUse use(plan.chosenTile, cells, tileCount);
  const std::vector<int> order = RandomPermutation(run.random, cells);
  for (int i = 1; i <= cells; ++i) {
    if (use.used == tileCount) continue;
    const int c = order[i];
    // The best-ranked candidate not in use; the search stops at the last rank.
    int k = 1;
    while (k < ranks && use.count[plan.candidates.Tile(k, c)] > 0) ++k;
    const int tile = plan.candidates.Tile(k, c);
    const int old = state.ChosenTile(c);
    if (tile == old) continue;
    if (use.count[tile] == 0) {
      state.TakeRankAndDistance(c, k);
      use.Move(old, tile);
    }
    if (i % kForceAllEventInterval == 0) run.feedback.ProcessMessages();
    if (!run.running) return;
    run.feedback.SetProgressPosition(i);
  }
  run.feedback.Log(Format("%s: %d/%d", run.feedback.Text(kTxtTilesUsed).c_str(), use.used, tileCount));
  run.feedback.Log(Format("%s: %4.2f", run.feedback.Text(kTxtMeanRank).c_str(), state.MeanRank(cells)));
}

void SpreadPass(EngineRun& run, const PassGrid& grid) {
  const TilePlan& plan = run.plan;
  PassState state(run);
  const int cells = grid.Cells();
  const int tileCount = run.library.TileCount;
  if (tileCount > cells) return;
  const int variety = run.settings.match.distBar;
  run.feedback.SetStepText(run.feedback.Text(kTxtForcingAll) + "...");
  run.feedback.SetProgressMaximum(variety);

  TileUse use(plan.chosenTile, cells, tileCount);
  int s = 1;
  while (use.used < tileCount && s < variety) {
    Reseed(run, s);
    for (int i = 1; i <= 2 * cells; ++i) {
      if (!run.running) return;
      const int c = run.random(cells) + 1;
      const int tile = plan.candidates.Tile(s, c);
      if (state.RecordedRank(c) != s && use.count[tile] <= 1) {
        use.Move(state.ChosenTile(c), tile);
        state.TakeRankAndDistance(c, s);
      }
    }
    use.Recount();
    run.feedback.SetProgressPosition(s);
    run.feedback.ProcessMessages();
    ++s;
  }
  run.feedback.Log(Format("%s: %d", run.feedback.Text(kTxtSpreadRounds).c_str(), s - 1));
  run.feedback.Log(Format("%s: %4.2f", run.feedback.Text(kTxtMeanRank).c_str(), state.MeanRank(cells)));
}

void RunPostPass(EngineRun& run) {
  if (!run.running || run.job.reuseCandidates) return;
  const PassGrid grid{run.layout.cols, run.layout.rows};
  switch (run.settings.match.method) {
    case kMethodRandomTiles: RepeatNeighbourPass(run, grid); break;
    case kMethodOptimizedVariety: VarietyPass(run, grid); break;
    case kMethodForceAllTiles: ForceAllPass(run, grid); break;
    case kMethodFullRandomization: break;  // the choice was made while matching
    case kMethodPsychedelic: SpreadPass(run, grid); break;
    case kMethodBlackAndWhite: BlackAndWhitePass(run, grid, run.job.gray); break;
    default: break;
  }
}

void FinalSort(EngineRun& run) {
  if (!run.running) return;
  SortPairs(run.plan.chosenTile, run.plan.cellOrder, CellCount(run));
}

}  // namespace tessarik
