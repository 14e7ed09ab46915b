// Per-tile cost of composing a 48-pixel tile into the result as a run does (DrawTile): plain,
// through a mask, with an overlay, with a shadow, with rotated and resized variants of the mask,
// and the cost of switching to the next entry of a mask set (with and without variant caches).
// The mask and overlay are the starter pictures; the result is 20 × 20 cells.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/Render.h"
#include "host/ScriptedHost.h"
#include "imaging/Functions32.h"
#include "imaging/MaskPictures.h"
#include "job/MultiMask.h"
#include "persistence/StarterAssets.h"
#include "job/Program.h"
#include "job/ProgramRun.h"
#include "ui/WindowHandlers.h"

namespace tessarik {
namespace {

constexpr int kCell = 48;
constexpr int kMargin = 4;
constexpr int kCells = 20;

enum Effect { kPlain, kMask, kOverlay, kShadow, kRotation };

struct MaskSetup {
  ScriptedHost host;
  std::unique_ptr<Program> program;
  Bitmap32 tile_;

  explicit MaskSetup(Effect effect) {
    program = std::make_unique<Program>(host, Folders{}, BindWindowHandlers);
    Program& p = *program;
    GridQuantities& g = p.settings.grid;
    g.cellW = g.cellH = kCell;
    g.margin = kMargin;
    g.shadowSize = 3;
    g.shadowDepth = 3;
    p.layout.colors.assign(kCells * kCells + 1, Hsl{0.3f, 0.5f, 0.5f});
    p.job.result.SetSize(kCells * kCell + 4 * kMargin, kCells * kCell + 4 * kMargin, Pixel32{90, 90, 90, 255});
    Bitmap32 tile(kCell, kCell);
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x) tile.At(x, y) = Pixel32{uint8_t(x * 5), uint8_t(y * 5), uint8_t(x + y), 255};
    tile_ = tile;

    MasksTab& m = p.controls.masks;
    Bitmap32 unused;
    SplitMaskPicture(*DrawStarterPicture("a_Heart.jpg"), false, kCell, kCell, true, p.job.maskPicture, unused);
    if (effect == kOverlay) {
      SplitMaskPicture(*DrawStarterPicture("o32_Frame.png"), true, kCell, kCell, true, unused, p.job.overlayPicture);
      m.OverBox.checked = true;
    }
    m.MaskBox.checked = effect == kMask || effect == kShadow || effect == kRotation;
    m.ShadBox.checked = effect == kShadow;
    m.RotMaskBox.checked = m.ResMaskBox.checked = effect == kRotation;
    PrepareEffects(ProgramRun(p).Engine());
  }
};

void BM_DrawTile(benchmark::State& state) {
  MaskSetup setup(static_cast<Effect>(state.range(0)));
  Program& p = *setup.program;
  int cell = 0;
  for (auto _ : state) {
    const int n = cell++ % (kCells * kCells);
    DrawTile(ProgramRun(p).Engine(), p.job.result, 2 * kMargin + (n % kCells) * kCell, 2 * kMargin + (n / kCells) * kCell, n + 1,
             setup.tile_);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawTile)
    ->ArgName("effect")
    ->Arg(kPlain)->Arg(kMask)->Arg(kOverlay)->Arg(kShadow)->Arg(kRotation)
    ->Unit(benchmark::kMicrosecond);

// The step a run takes with MultiChk before each new tile: the next set entry read, split and,
// with shadows and rotation, its shadow and variant caches rebuilt.
void BM_NextMaskOfTheSet(benchmark::State& state) {
  const bool variants = state.range(0) != 0;
  MaskSetup setup(variants ? kRotation : kMask);
  Program& p = *setup.program;
  const auto folder = std::filesystem::temp_directory_path() / "tessarik-bench-masks";
  for (const std::string& file : {std::string("a_Heart.jpg"), std::string("a_Hexagon.jpg")}) {
    if (!WriteStarterFile(file, folder)) state.SkipWithError("cannot write the masks");
    p.window.multiMask.maskSet.push_back((folder / file).string());
  }
  p.controls.window.MultiAlphaBox.SetChecked(true);
  p.controls.masks.ShadBox.checked = variants;
  for (auto _ : state) AdvanceMultiMask(p);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NextMaskOfTheSet)->ArgName("variants")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessarik
