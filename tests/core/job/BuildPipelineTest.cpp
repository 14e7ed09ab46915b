#include "job/Progress.h"
#include "job/BuildPipeline.h"

#include <gtest/gtest.h>

#include "core/Format.h"
#include "engine/Engine.h"
#include "job/MosaicSettings.h"
#include "imaging/PictureIO.h"
#include "job/SourceHandlers.h"
#include "support/ProgramFixture.h"

namespace tessarik {
namespace {

class BuildPipelineTest : public testing::ProgramFixture {
 protected:
  void Start() { CreateMosaic(P(), &C().info.StartBtn); }
  std::optional<int> StoredMaxmem() {
    SettingsStore store(folders.StoreFile());
    EXPECT_TRUE(store.OpenKey(kMainKey));
    return store.ReadInteger("Maxmem");
  }
};

TEST_F(BuildPipelineTest, StartShowsTheBackgroundAndTheResizedSource) {
  Start();
  const JobState& job = P().job;
  EXPECT_FALSE(P().status.busy);
  EXPECT_TRUE(job.mosaicComplete);
  EXPECT_FALSE(job.allocationFailure);
  EXPECT_EQ(P().activeWorkPage, "TabResult");
  ASSERT_EQ(P().status.resultView.Width(), 896);
  ASSERT_EQ(P().status.resultView.Height(), 680);
  EXPECT_TRUE(job.result.Empty());  // the mosaic now lives in the result view

  const int o = 2 * G().margin + G().jitter;
  EXPECT_EQ(P().status.resultView.At(0, 0), ColorToPixel(kWhite));
  EXPECT_EQ(P().status.resultView.At(o - 1, o - 1), ColorToPixel(kWhite));
  EXPECT_EQ(P().status.resultView.At(o, o), P().source.picture.At(0, 0));
  EXPECT_EQ(P().status.resultView.At(o + G().mosW, o + G().mosH), ColorToPixel(kWhite));

  // After the run the working source is the whole crop again.
  EXPECT_EQ(job.workingSource.Width(), 800);
  EXPECT_EQ(job.workingSource.Height(), 600);
  ASSERT_GE(job.runLog.size(), 3u);
  EXPECT_EQ(job.runLog[2], "T280: " + P().source.path.string());
  EXPECT_EQ(P().settings.snapshot[1], 36);

  ASSERT_GE(host.statuses.size(), 2u);
  const auto& busy = host.statuses[host.statuses.size() - 2];
  EXPECT_EQ(busy.text, "T187");
  EXPECT_TRUE(busy.busy);
  EXPECT_EQ(host.statuses.back().text, "T186");
  EXPECT_FALSE(host.statuses.back().busy);
  EXPECT_EQ(C().info.StatusPanel.caption, " T186");
  EXPECT_EQ(host.timerInterval, 1000);
  EXPECT_FALSE(host.progressVisible);
  const std::vector<std::string> steps = {"T233", "T236...", "T247...", "T292...", "T237..."};
  EXPECT_EQ(host.progressTexts, steps);
  EXPECT_TRUE(C().processing.ApplyPostBtn.enabled);
}

TEST_F(BuildPipelineTest, ASecondStartWhileBusyDoesNothing) {
  P().status.busy = true;
  const size_t statuses = host.statuses.size();
  Start();
  EXPECT_TRUE(P().status.busy);
  EXPECT_EQ(host.statuses.size(), statuses);
  EXPECT_TRUE(host.progressTexts.empty());
  EXPECT_EQ(P().activeWorkPage, "TabPreproc");
}

TEST_F(BuildPipelineTest, MemoryWarningComparesTheLimitWithTheEstimate) {
  struct Case { int limit; double estimate; bool warned; };
  const Case cases[] = {{3000, 3.0, false}, {3001, 3.0, false}, {2999, 3.0, true}};
  for (const Case& c : cases) {
    host.messages.clear();
    host.answers = {MessageAnswer::No};
    P().job.memoryLimit = c.limit;
    P().settings.grid.estimate = c.estimate;
    P().job.mosaicComplete = false;
    Start();
    EXPECT_EQ(host.messages.size(), c.warned ? 1u : 0u) << c.limit;
    EXPECT_EQ(P().job.mosaicComplete, !c.warned) << c.limit;
    if (c.warned) {
      EXPECT_EQ(host.messages[0].text, "T302\r\nT303");
      EXPECT_EQ(host.messages[0].buttons, MessageButtons::YesNo);
    }
  }
}

TEST_F(BuildPipelineTest, NoToTheMemoryWarningLeavesEveryFlagAndPicture) {
  JobState& job = P().job;
  job.memoryLimit = 1;
  job.candidatesValid = true;
  job.previousCols = 7;
  job.mosaicComplete = true;
  const Bitmap32 shown = P().status.resultView;
  host.answers = {MessageAnswer::No};
  Start();
  EXPECT_TRUE(job.candidatesValid);
  EXPECT_EQ(job.previousCols, 7);
  EXPECT_TRUE(job.mosaicComplete);
  EXPECT_FALSE(P().status.busy);
  EXPECT_EQ(P().status.resultView, shown);
  EXPECT_TRUE(host.progressTexts.empty());

  host.answers = {MessageAnswer::Yes};
  Start();
  EXPECT_FALSE(job.candidatesValid);  // a different column count
  EXPECT_EQ(job.previousCols, 24);
}

TEST_F(BuildPipelineTest, AllocationFailureRecordsTheSizeAndClearsBusy) {
  const Bitmap32 shown = P().status.resultView;
  host.memory.availableBytes = 1000;
  Start();
  const JobState& job = P().job;
  EXPECT_TRUE(job.allocationFailure);
  EXPECT_FALSE(P().status.busy);
  EXPECT_FALSE(job.mosaicComplete);
  EXPECT_EQ(P().status.resultView, shown);
  EXPECT_EQ(P().plan.chosenTile.size(), 1u);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "T299\r\nT300\r\nT301");
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(StoredMaxmem(), 1680);  // Round(864 / 1000 × 648 × 3)
  EXPECT_EQ(job.memoryLimit, kDefaultMaxmem);  // takes effect at the next start
  EXPECT_EQ(host.statuses.back().text, "T186");
}

TEST_F(BuildPipelineTest, AllocationErrorOfALargeMosaic) {
  P().settings.grid.mosW = 10000;
  P().settings.grid.mosH = 8000;
  AllocationError(P());
  EXPECT_EQ(StoredMaxmem(), 240000);
}

TEST_F(BuildPipelineTest, StoppingTheRunLeavesTheMosaicUnmade) {
  const Bitmap32 before = P().status.resultView;
  host.onProcessMessages = [&] { ProgressStopClick(P()); };
  Start();
  EXPECT_FALSE(P().status.running);
  EXPECT_FALSE(P().job.mosaicComplete);
  EXPECT_FALSE(P().status.busy);
  // Stopped while preparing: the engine did not run and the view keeps its picture.
  EXPECT_TRUE(P().status.resultView == before);
  // The status says that the run was stopped, not that all is ready.
  EXPECT_TRUE(P().job.runStopped);
  EXPECT_EQ(host.statuses.back().text, P().texts.Own(OwnText::RunStopped));

  // The next run that finishes is complete again.
  host.onProcessMessages = nullptr;
  Start();
  EXPECT_FALSE(P().job.runStopped);
  EXPECT_EQ(host.statuses.back().text, "T186");
}

// A stop pressed in any stage of the run ends it there: nothing more is matched, passed over or
// drawn, the mosaic is not complete, and neither the reports nor the low-resolution copy are
// written.
TEST_F(BuildPipelineTest, AStopInAnyStageEndsTheRunThere) {
  MakeFlatLibrary(48, 48);
  ASSERT_FALSE(HasFailure());
  Change("AmountBar", 20);
  Change("CellsizeBar", 24);
  Dispatch(P(), "Savestonedata1", Event::Click);
  Dispatch(P(), "Savemosaicdata1", Event::Click);
  Click("CBLoRes", true);
  enum class Stage { Matching, PostPass, Drawing };
  struct Case {
    const char* name;
    Stage stage;
    int method;
  };
  const Case cases[] = {{"matching", Stage::Matching, 0},
                        {"repeat-neighbour pass", Stage::PostPass, 0},
                        {"variety pass", Stage::PostPass, 1},
                        {"drawing", Stage::Drawing, 0}};
  for (const Case& c : cases) {
    std::filesystem::remove_all(P().folders.pictures);
    std::filesystem::path lowRes = P().folders.macroPath;
    lowRes += "_LowRes.bmp";
    std::filesystem::remove(lowRes);
    Change("MethodBox", c.method);
    bool stopped = false;
    int drawnAtStop = -1;
    auto drawn = [&] {
      int n = 0;
      for (size_t i = 1; i < P().plan.drawnMarks.size(); ++i) n += P().plan.drawnMarks[i];
      return n;
    };
    host.onProcessMessages = [&] {
      const ProgressWindow& w = P().status.progress;
      if (stopped || !w.visible) return;
      const bool matching = w.stepText == "T237...";
      const bool here = c.stage == Stage::Matching ? matching && w.position >= 3 && w.position < w.maximum
                        : c.stage == Stage::PostPass ? matching && w.position >= w.maximum
                                                     : w.stepText == "T239..." && drawn() >= 5;
      if (!here) return;
      stopped = true;
      drawnAtStop = drawn();
      ProgressStopClick(P());
    };
    Start();
    host.onProcessMessages = nullptr;
    ASSERT_TRUE(stopped) << c.name << ": the run let no event through in that stage";
    EXPECT_FALSE(P().status.busy) << c.name;
    EXPECT_FALSE(P().job.mosaicComplete) << c.name;
    EXPECT_TRUE(P().job.runStopped) << c.name;
    EXPECT_FALSE(P().editing.builtWith.has_value()) << c.name;  // nothing to edit
    EXPECT_EQ(drawn(), drawnAtStop) << c.name << ": cells were drawn after the stop";
    if (c.stage != Stage::Drawing) {
      EXPECT_EQ(P().job.tileLoads, 0) << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(P().folders.pictures / "MosaicDetails.csv")) << c.name;
    EXPECT_FALSE(std::filesystem::exists(P().folders.pictures / "Mosaic_Layout.jpg")) << c.name;
    EXPECT_FALSE(std::filesystem::exists(lowRes)) << c.name;
    // The result view shows what the run had made, at the size of the new mosaic.
    EXPECT_EQ(P().status.resultView.Width(), G().resultW) << c.name;
  }
  // The same run unstopped is complete and writes its files.
  Start();
  EXPECT_TRUE(P().job.mosaicComplete);
  EXPECT_TRUE(std::filesystem::exists(P().folders.pictures / "Mosaic_Layout.jpg"));

  // A stop while preparing (trimming the source) ends the run before the engine: the finished
  // mosaic stays in the view, but it is no longer the complete mosaic of the settings.
  const Bitmap32 finished = P().status.resultView;
  std::filesystem::remove_all(P().folders.pictures);
  host.onProcessMessages = [&] {
    if (P().status.progress.visible && P().status.progress.stepText == "T247...") ProgressStopClick(P());
  };
  Start();
  host.onProcessMessages = nullptr;
  EXPECT_TRUE(P().job.runStopped);
  EXPECT_FALSE(P().job.mosaicComplete);
  EXPECT_TRUE(P().status.resultView == finished);
  EXPECT_FALSE(std::filesystem::exists(P().folders.pictures / "Mosaic_Layout.jpg"));
}

TEST_F(BuildPipelineTest, RunAdjustsConflictingOptions) {
  Click("MosaCkBox", true);
  Click("SingleBox", true);
  Change("MethodBox", 3);
  Click("RotMaskBox", true);
  Start();
  EXPECT_FALSE(C().special.MosaCkBox.checked);
  EXPECT_EQ(C().quality.MethodBox.itemIndex, 0);  // tiles from the source use "Random tiles"
  EXPECT_FLOAT_EQ(P().settings.cellAspect, 1.0f);
  EXPECT_EQ(P().settings.snapshot[2], G().cellW);  // square cells
}

TEST_F(BuildPipelineTest, LowResolutionCopyHoldsTheResult) {
  Click("CBLoRes", true);
  Start();
  std::filesystem::path file = folders.macroPath;
  file += "_LowRes.bmp";
  Result<DecodedPicture> saved = ReadPicture(file);
  ASSERT_TRUE(saved.ok()) << saved.error().Describe();
  EXPECT_EQ(saved->picture, P().status.resultView);
}

// A source far wider than high rounds the rows to none: Start says so and runs nothing (it once
// ran a grid of 24 x 0 cells and logged a coverage of "-nan%").
TEST_F(BuildPipelineTest, ASourceThatGivesNoCellIsRefusedWithAMessage) {
  SetSource(P(), PrepareSourcePicture(Bitmap32(800, 1, Pixel32{1, 2, 3, 255}), false), "flat.png");
  ASSERT_EQ(G().rows, 0);
  const Bitmap32 view = P().status.resultView;
  host.ClearRecords();
  Start();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(host.messages[0].text.rfind("The source picture gives no cell: its 800 x 1 pixels make a grid of 24 x 0 cells", 0), 0u)
      << host.messages[0].text;
  EXPECT_TRUE(host.progressTexts.empty());
  EXPECT_FALSE(P().status.busy);
  EXPECT_FALSE(P().job.mosaicComplete);
  EXPECT_EQ(P().status.resultView, view);
}

// A run over a library without tiles keeps the source as its result; it says so for its callers
// (the command line writes nothing then). Tiles cut from the source are tiles.
TEST_F(BuildPipelineTest, ARunWithoutTilesSaysSo) {
  ASSERT_EQ(P().library.TileCount, 0);
  Start();
  EXPECT_TRUE(P().job.noTiles);
  Click("MosaCkBox", true);
  Start();
  EXPECT_FALSE(P().job.noTiles);
  EXPECT_TRUE(P().job.mosaicComplete);
}

TEST_F(BuildPipelineTest, WorkingSourceIsTrimmedToWholeCells) {
  struct Case { int w, h, cellW, cellH; int expectedW, expectedH; };
  const Case cases[] = {{100, 100, 36, 24, 72, 96}, {72, 48, 36, 24, 72, 48}, {30, 20, 36, 24, 36, 24}};
  for (const Case& c : cases) {
    P().job.workingSource = Bitmap32(c.w, c.h, Pixel32{1, 2, 3, 255});
    P().settings.grid.cellW = c.cellW;
    P().settings.grid.cellH = c.cellH;
    MatchCropWithCellSize(P());
    EXPECT_EQ(P().job.workingSource.Width(), c.expectedW);
    EXPECT_EQ(P().job.workingSource.Height(), c.expectedH);
    EXPECT_EQ(G().srcW, c.expectedW);
    EXPECT_EQ(G().srcH, c.expectedH);
  }
}

// What the preparation alone gives (the command line's `settings`) is what the run then uses and
// makes: cell size, grid and the result picture's size, for masks, rotation and resizing, the
// random grid, adaptive patterns, shadows, circles, spirals and hexagons.
TEST_F(BuildPipelineTest, ThePreparationGivesTheFiguresOfTheRun) {
  MakeFlatLibrary(24, 24);
  ASSERT_FALSE(HasFailure());
  ASSERT_FALSE(C().masks.MskCombo.items.empty());
  const SettingsSnapshot designed = TakeSnapshot(P());
  struct Case {
    const char* pattern;
    std::vector<std::pair<const char*, int>> changes;
  };
  const Case cases[] = {
      {"Radio1", {}},
      {"Radio1", {{"CellsizeBar", 48}, {"RotMaskBox", 1}}},
      {"Radio1", {{"CellsizeBar", 44}, {"MaskSizeBar", 72}, {"RotMaskBox", 1}, {"MaskBox", 1}}},
      {"Radio1", {{"MaskSizeBar", 30}, {"ResMaskBox", 1}, {"OverBox", 1}, {"ShapeBar", 60}}},
      {"Radio1", {{"RandBox", 1}, {"DensityBar", 40}, {"RandomBar", 15}, {"CellsizeBar", 30}}},
      {"Radio1", {{"ShadBox", 1}, {"ShadeSizeBar", 6}, {"ShadeDepthBar", -4}, {"AmountBar", 20}}},
      {"Radio1", {{"SmartRB", 1}, {"NestBar", 3}, {"AmountBar", 24}, {"CellsizeBar", 40}}},
      {"Radio1", {{"SmartRB", 1}, {"NestBar", 2}, {"AmountBar", 30}, {"CellsizeBar", 32}, {"ShadBox", 1}}},
      {"Radio2", {{"CircAmountBar", 15}}},
      {"Radio3", {{"MaskSizeBar", 70}}},
      {"Radio4", {{"CircAmountBar", 20}}},
  };
  for (const Case& c : cases) {
    std::string name = c.pattern;
    for (const auto& [control, value] : c.changes) name += Format(" %s=%d", control, value);
    SCOPED_TRACE(name);
    ApplySnapshot(P(), designed);
    Click(c.pattern, true);
    for (const auto& [control, value] : c.changes) {
      if (P().registry.Find(control)->Kind() == ControlKind::ScrollBar) {
        Change(control, value);
      } else {
        Click(control, value == 1);
      }
    }
    PrepareMosaic(P());
    ASSERT_FALSE(P().status.busy);
    const GridQuantities prepared = G();
    Start();
    ASSERT_TRUE(P().job.mosaicComplete);
    EXPECT_EQ(G().cellW, prepared.cellW);
    EXPECT_EQ(G().cellH, prepared.cellH);
    EXPECT_EQ(G().cols, prepared.cols);
    EXPECT_EQ(G().rows, prepared.rows);
    EXPECT_EQ(G().mosW, prepared.mosW);
    EXPECT_EQ(G().mosH, prepared.mosH);
    EXPECT_EQ(P().status.resultView.Width(), prepared.resultW);
    EXPECT_EQ(P().status.resultView.Height(), prepared.resultH);
  }
}

TEST_F(BuildPipelineTest, EditPositionMarkerIsALimeFrame) {
  CreateEditPosImage(P());
  const Bitmap32& marker = P().job.editPosImage;
  ASSERT_EQ(marker.Width(), G().cellW + 3);
  ASSERT_EQ(marker.Height(), G().cellH + 3);
  const Pixel32 lime = ColorToPixel(MakeColor(0, 255, 0));
  EXPECT_EQ(marker.At(2, 2), lime);
  EXPECT_EQ(marker.At(1, 10), lime);
  EXPECT_EQ(marker.At(G().cellW - 3, 10), lime);
  EXPECT_EQ(marker.At(G().cellW / 2, G().cellH / 2).a, 0);
  EXPECT_EQ(marker.At(0, 0).a, 0);
}

}  // namespace
}  // namespace tessarik
