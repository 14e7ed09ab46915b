// Editing a finished mosaic: selecting a cell (its tile and 2V substitute thumbnails read from the
// library files) and "Change all" on a tile 200 cells show. Runs on a real library prepared by
// bench/editing.sh, which sets TESSARIK_EDIT_HOME (a home folder holding the library "Big20k") and
// TESSARIK_EDIT_SOURCE (a photo); without them the benchmarks are skipped.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "job/ControlRegistry.h"
#include "host/ScriptedHost.h"
#include "job/BuildPipeline.h"
#include "job/LibraryLoad.h"
#include "job/Program.h"
#include "job/SourceHandlers.h"
#include "job/TileEditing.h"
#include "persistence/Folders.h"
#include "ui/MainProgram.h"
#include "ui/WindowHandlers.h"

namespace tessarik::bench {
namespace {

struct EditingSetup {
  ScriptedHost host;
  std::unique_ptr<Program> program;
  std::string problem;

  EditingSetup() {
    const char* home = std::getenv("TESSARIK_EDIT_HOME");
    const char* source = std::getenv("TESSARIK_EDIT_SOURCE");
    if (home == nullptr || source == nullptr) {
      problem = "set TESSARIK_EDIT_HOME and TESSARIK_EDIT_SOURCE (bench/editing.sh does)";
      return;
    }
    FolderOverrides overrides;
    overrides.home = home;
    program = std::make_unique<Program>(host, ResolveFolders(overrides), BindWindowHandlers);
    Program& p = *program;
    if (!FormCreate(p) || !LoadLibrary(p, "Big20k") || !OpenSource(p, source)) {
      problem = "the library Big20k or the source could not be loaded";
      return;
    }
    for (const auto& [name, value] : {std::pair{"PaperBox", 3}, {"AmountBar", 100}, {"CellsizeBar", 48},
                                      {"DistBar", 9}, {"MethodBox", 0}}) {
      SetControlValue(*p.registry.Find(name), value);
      Dispatch(p, name, Event::Change);
    }
    p.random.Seed(3);
    CreateMosaic(p, nullptr);
    if (!p.job.mosaicComplete) problem = "the mosaic was not made";
    p.window.result.scale = 1.0;
  }
};

EditingSetup& Setup() {
  static EditingSetup setup;
  return setup;
}

// Two cells in turn, so that every selection reads its pictures (the same cell again reads none).
void BM_SelectCell(benchmark::State& state) {
  EditingSetup& setup = Setup();
  if (!setup.problem.empty()) {
    state.SkipWithError(setup.problem.c_str());
    return;
  }
  Program& p = *setup.program;
  int next = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SelectCell(p, next));
    next = next == 1 ? 2 : 1;
  }
  state.counters["tiles"] = p.library.TileCount;
  state.counters["substitutes"] = 2 * p.editing.builtWith->match.distBar;
}
BENCHMARK(BM_SelectCell)->Unit(benchmark::kMillisecond);

// 200 cells made to show one tile, then "Change all" to its rank-2 substitute and back (undo is
// not timed: the edit is applied again from the other side).
void BM_ChangeAll200(benchmark::State& state) {
  EditingSetup& setup = Setup();
  if (!setup.problem.empty()) {
    state.SkipWithError(setup.problem.c_str());
    return;
  }
  Program& p = *setup.program;
  CandidateTable& table = p.plan.candidates;
  const int tile = table.Tile(1, 1);
  std::vector<int> position(p.plan.cellOrder.size(), 0);
  for (size_t i = 1; i < p.plan.cellOrder.size(); ++i) position[static_cast<size_t>(p.plan.cellOrder[i])] = static_cast<int>(i);
  for (int cell = 1; cell <= 200; ++cell) {
    table.SetTile(1, cell, tile);
    table.SetTile(0, cell, 1);
    p.plan.chosenTile[static_cast<size_t>(position[static_cast<size_t>(cell)])] = tile;
  }
  int changed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    p.editing.previous = 0;
    SelectCell(p, 1);
    PickSubstitute(p, table.RecordedRank(1) == 1 ? 2 : 1);
    state.ResumeTiming();
    ApplySubstitute(p, true);
    changed = static_cast<int>(p.editing.history.Size());
  }
  state.counters["edits"] = changed;
}
BENCHMARK(BM_ChangeAll200)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace
}  // namespace tessarik::bench
