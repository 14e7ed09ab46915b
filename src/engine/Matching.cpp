#include "engine/Matching.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <optional>

#include "core/Arith.h"
#include "core/Format.h"
#include "dialogs/ProgressWindow.h"
#include "job/RunLog.h"
#include "library/LibraryMgt.h"
#include "ui/Program.h"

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

int CellCount(const Program& p) { return p.settings.grid.cols * p.settings.grid.rows; }

void Reseed(Program& p) {
  p.random.Seed(static_cast<uint64_t>(p.host.Now().time_since_epoch().count()));
}

// The chosen tiles and the recorded ranks as one post-pass sees them: the repeat-neighbour and
// variety passes of an adaptive run keep ranks and tiles in value 1 of the table's entries.
class PassState {
 public:
  PassState(Program& p, int value)
      : table_(p.job.candidates), chosen_(p.job.chosenTile), value_(value), ranks_(table_.Ranks() - 1) {}

  int Ranks() const { return ranks_; }  // 2V
  int ChosenTile(int c) const { return chosen_[c]; }
  int RecordedRank(int c) const { return table_.Value(0, c, value_); }
  int TileAt(int rank, int c) const { return table_.Value(rank, c, value_); }
  // The cell takes rank r; rank 0's distance stays as it is.
  void TakeRank(int c, int r) {
    assert(r >= 1 && r <= ranks_);
    table_.SetValue(0, c, value_, static_cast<uint16_t>(r));
    chosen_[c] = TileAt(r, c);
  }
  // Puts back a cell's recorded rank and chosen tile.
  void Restore(int c, int rank, int tile) {
    table_.SetValue(0, c, value_, static_cast<uint16_t>(rank));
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
  int value_;
  int ranks_;
};

int AdaptiveValue(const Program& p) { return p.controls.pattern.SmartRB.checked ? 1 : 0; }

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

}  // namespace

// ---- Arrays and the Variety ----

int MatchingVariety(const Program& program) {
  if (program.controls.quality.MethodBox.itemIndex == kMethodForceAllTiles)
    return std::max(1, Round(program.library.TileCount / 2.0));
  return program.controls.quality.DistBar.position;
}

void SizeMatchingArrays(Program& program, int variety) {
  JobState& job = program.job;
  const int cells = CellCount(program);
  const int tileCount = program.library.TileCount;
  job.chosenTile.assign(cells + 1, 0);
  job.cellOrder.assign(cells + 1, 0);
  job.candidates.Resize(2 * variety + 1, cells + 1);
  job.cellDistances.assign(tileCount + 1, 0);
  job.cellPositions.assign(tileCount + 1, 0);
}

void ShrinkMatchingArrays(Program& program) {
  JobState& job = program.job;
  job.chosenTile.assign(1, 0);
  job.cellOrder.assign(1, 0);
  job.candidates.Resize(1, 1);
  job.cellDistances.assign(1, 0);
  job.cellPositions.assign(1, 0);
}

// ---- Ranking one cell ----

std::vector<int> RandomPermutation(Program& program, int n) {
  std::vector<int> keys(n + 1, 0), values(n + 1, 0);
  for (int i = 1; i <= n; ++i) {
    keys[i] = program.random(n);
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

void MatchCells(Program& program) {
  JobState& job = program.job;
  const QualityTab& quality = program.controls.quality;
  const GridQuantities& g = program.settings.grid;
  const int cells = CellCount(program);
  const int tileCount = program.library.TileCount;
  CandidateTable& table = job.candidates;
  const int ranks = table.Ranks() - 1;
  const int method = quality.MethodBox.itemIndex;
  const int distBar = quality.DistBar.position;
  assert(static_cast<int>(job.chosenTile.size()) > cells && table.Cells() > cells && ranks >= 1);

  auto noTile = [&](int j) {
    for (int r = 1; r <= ranks; ++r) table.Set(r, j, 0, 0);
    // Rank 1 is recorded so that every recorded rank names a rank of the table.
    table.Set(0, j, 1, 0);
    job.chosenTile[j] = 0;
    job.cellOrder[j] = j;
  };

  if (job.reuseCandidates) {
    for (int j = 1; j <= cells; ++j) {
      const int r = table.RecordedRank(j);
      // A recorded rank that the table does not have (a table sized anew) names no tile.
      job.chosenTile[j] = r >= 1 && r <= ranks ? table.Tile(r, j) : 0;
      job.cellOrder[j] = j;
      program.host.ProcessMessages();
      if (j % g.rows == 0) ProgressSetPosition(program, j / g.rows);
    }
    return;
  }

  // An empty library gives no tile to any cell.
  std::optional<TileMatcher> matcher;
  if (tileCount > 0) matcher.emplace(program.library, g.lumWindow, ranks, job.cellDistances, job.cellPositions);
  std::vector<int> fullOrder;
  if (method == kMethodFullRandomization && tileCount > 0) fullOrder = RandomPermutation(program, tileCount);
  int fullNext = 1;
  const int randomRange = std::min(distBar, ranks);

  CellSignature signature;
  for (int j = 1; j <= cells; ++j) {
    if (job.running) {
      if (!matcher || CellOutside(program, j)) {
        noTile(j);
      } else {
        // A cell too small to measure is matched with what could be measured.
        MeasureCell(program, j, signature);
        matcher->Rank(signature);
        for (int r = 1; r <= ranks; ++r) table.Set(r, j, matcher->Tile(r), matcher->Distance(r));
        table.Set(0, j, 1, matcher->Distance(1));
        job.chosenTile[j] = matcher->Tile(1);
        job.cellOrder[j] = j;
        if (method == kMethodRandomTiles && distBar > 1) {
          const int r = program.random(randomRange) + 1;
          job.chosenTile[j] = table.Tile(r, j);
          table.Set(0, j, r, table.Distance(r, j));
        } else if (method == kMethodFullRandomization) {
          job.chosenTile[j] = fullOrder[fullNext];
          fullNext = fullNext == tileCount ? 1 : fullNext + 1;
        }
      }
    }
    program.host.ProcessMessages();
    if (j % g.rows == 0) ProgressSetPosition(program, j / g.rows);
  }
}

// ---- Post-passes ----

void RepeatNeighbourPass(Program& program, const PassGrid& grid) {
  PassState state(program, AdaptiveValue(program));
  const int variety = program.controls.quality.DistBar.position;
  int changes = 0;
  for (int pass = 1; pass <= kRepeatNeighbourPasses; ++pass) {
    changes = 0;
    for (int x = 2; x <= grid.cols - 1; ++x) {
      for (int y = 2; y <= grid.rows - 1; ++y) {
        const int c = grid.Cell(x, y);
        bool repeated = false;
        for (int nx = x - 1; nx <= x + 1 && !repeated; ++nx) {
          for (int ny = y - 1; ny <= y + 1 && !repeated; ++ny) {
            if (nx == x && ny == y) continue;
            repeated = state.ChosenTile(grid.Cell(nx, ny)) == state.ChosenTile(c);
          }
        }
        if (!repeated) continue;
        int r = state.RecordedRank(c) - 1;
        if (r < 1) r = program.random(variety) + 1;
        state.TakeRank(c, r);
        ++changes;
      }
    }
    if (changes == 0) break;
  }
  const float share = static_cast<float>(changes) * 100.0f / static_cast<float>(grid.Cells());
  AddLogLine(program, program.Txt(kTxtRepeatedNeighbours) + Format(": %d (%3.1f", changes, share) + "%)");
}

void VarietyPass(Program& program, const PassGrid& grid) {
  PassState state(program, AdaptiveValue(program));
  const int variety = program.controls.quality.DistBar.position;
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
            if (r == r0) r = program.random(ranks) + 1;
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
  AddLogLine(program, Format("%s: %d%s (+%d%s)", program.Txt(kTxtVariety).c_str(), Round(100 * avg / variety), "%",
                             gain, "%"));
}

void ForceAllPass(Program& program, const PassGrid& grid) {
  JobState& job = program.job;
  PassState state(program, 0);
  const int cells = grid.Cells();
  const int tileCount = program.library.TileCount;
  const int ranks = state.Ranks();
  Reseed(program);
  ProgressSetStepText(program, program.Txt(kTxtForcingAll) + "...");
  ProgressSetMaximum(program, cells);

  // With a library smaller than DistBar the table has fewer ranks than that: draw among those.
  const int randomRange = std::min(program.controls.quality.DistBar.position, ranks);
  for (int c = 1; c <= cells; ++c) state.TakeRank(c, program.random(randomRange) + 1);

  TileUse use(job.chosenTile, cells, tileCount);
  const std::vector<int> order = RandomPermutation(program, cells);
  for (int i = 1; i <= cells; ++i) {
    if (use.used == tileCount) continue;
    const int c = order[i];
    // The best-ranked candidate not in use; the search stops at the last rank.
    int k = 1;
    while (k < ranks && use.count[job.candidates.Tile(k, c)] > 0) ++k;
    const int tile = job.candidates.Tile(k, c);
    const int old = state.ChosenTile(c);
    if (tile == old) continue;
    if (use.count[tile] == 0) {
      state.TakeRankAndDistance(c, k);
      use.Move(old, tile);
    }
    if (i % kForceAllEventInterval == 0) program.host.ProcessMessages();
    if (!job.running) return;
    ProgressSetPosition(program, i);
  }
  AddLogLine(program, Format("%s: %d/%d", program.Txt(kTxtTilesUsed).c_str(), use.used, tileCount));
  AddLogLine(program, Format("%s: %4.2f", program.Txt(kTxtMeanRank).c_str(), state.MeanRank(cells)));
}

void SpreadPass(Program& program, const PassGrid& grid) {
  JobState& job = program.job;
  PassState state(program, 0);
  const int cells = grid.Cells();
  const int tileCount = program.library.TileCount;
  if (tileCount > cells) return;
  const int variety = program.controls.quality.DistBar.position;
  ProgressSetStepText(program, program.Txt(kTxtForcingAll) + "...");
  ProgressSetMaximum(program, variety);

  TileUse use(job.chosenTile, cells, tileCount);
  int s = 1;
  while (use.used < tileCount && s < variety) {
    Reseed(program);
    for (int i = 1; i <= 2 * cells; ++i) {
      if (!job.running) return;
      const int c = program.random(cells) + 1;
      const int tile = job.candidates.Tile(s, c);
      if (state.RecordedRank(c) != s && use.count[tile] <= 1) {
        use.Move(state.ChosenTile(c), tile);
        state.TakeRankAndDistance(c, s);
      }
    }
    use.Recount();
    ProgressSetPosition(program, s);
    program.host.ProcessMessages();
    ++s;
  }
  AddLogLine(program, Format("%s: %d", program.Txt(kTxtSpreadRounds).c_str(), s - 1));
  AddLogLine(program, Format("%s: %4.2f", program.Txt(kTxtMeanRank).c_str(), state.MeanRank(cells)));
}

void RunPostPass(Program& program) {
  if (!program.job.running || program.job.reuseCandidates) return;
  const PassGrid grid{program.settings.grid.cols, program.settings.grid.rows};
  switch (program.controls.quality.MethodBox.itemIndex) {
    case kMethodRandomTiles: RepeatNeighbourPass(program, grid); break;
    case kMethodOptimizedVariety: VarietyPass(program, grid); break;
    case kMethodForceAllTiles: ForceAllPass(program, grid); break;
    case kMethodFullRandomization: break;  // the choice was made while matching
    case kMethodPsychedelic: SpreadPass(program, grid); break;
    case kMethodBlackAndWhite:
      // TODO(black-and-white analysis): the black-and-white post-pass over the chosen tiles; until
      // it exists the method keeps every cell's best candidate.
      break;
    default: break;
  }
}

void FinalSort(Program& program) {
  if (!program.job.running) return;
  SortPairs(program.job.chosenTile, program.job.cellOrder, CellCount(program));
}

}  // namespace tessarik
