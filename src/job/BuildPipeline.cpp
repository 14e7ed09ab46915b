#include "job/BuildPipeline.h"

#include <algorithm>
#include <new>
#include <optional>

#include "job/AdaptivePatterns.h"

#include "core/Arith.h"
#include "core/Format.h"
#include "job/Progress.h"
#include "job/RunFrame.h"
#include "job/CircularPipeline.h"
#include "job/GrayAnalysis.h"
#include "engine/Engine.h"
#include "engine/EngineRun.h"
#include "engine/Matching.h"
#include "engine/MosaicReports.h"
#include "engine/Render.h"
#include "engine/Sampling.h"
#include "imaging/Functions32.h"
#include "imaging/PixelOps.h"
#include "job/MaskHandlers.h"
#include "imaging/PictureIO.h"
#include "job/TextureHandlers.h"
#include "job/ResultView.h"
#include "job/SourceHandlers.h"
#include "job/MosaicSettings.h"
#include "job/Processing.h"
#include "job/RunLog.h"
#include "job/LibraryLoad.h"
#include "library/LibraryMgt.h"
#include "job/Program.h"
#include "job/ProgramRun.h"
#include "job/SettingsDerived.h"

namespace tessarik {

namespace {

enum : int {
  kTxtCoverage = 52, kTxtBuilding = 233, kTxtPreparing = 236, kTxtMatching = 237,
  kTxtTrimming = 247, kTxtCuttingTiles = 244, kTxtSourceLog = 280, kTxtAllocating = 292, kTxtAllocation1 = 299,
  kTxtAllocation2 = 300, kTxtAllocation3 = 301, kTxtMemoryWarning1 = 302, kTxtMemoryWarning2 = 303
};

constexpr int kLowResDotsPerInch = 300;

std::string Ellipsis(const Program& p, int entry) { return p.Txt(entry) + "..."; }

// The grid engine's run: the tile plan and the result picture, matching every cell, the method's
// post-pass and the final sort, then rendering and the reports.
void RunGridEngine(Program& p, EngineRun& run) {
  GridQuantities& g = p.settings.grid;
  const int variety = MatchingVariety(run.settings.match, p.library.TileCount);

  ProgressSetStepText(p, Ellipsis(p, kTxtAllocating));
  p.job.allocationFailure = false;
  p.job.tileLoads = 0;
  try {
    SizeMatchingArrays(run, variety);
    const RenderSettings& r = run.settings.render;
    InitialiseResult(run.settings.grid, p.job.workingSource, p.job.sourceAlpha, r.backgroundColor, r.filter,
                     run.feedback.AvailableMemory(), p.job.result);
  } catch (const std::bad_alloc&) {
    p.job.result.SetSize(0, 0);
    p.job.result.SetSize(600, 600);
    ShrinkMatchingArrays(run);
    p.job.allocationFailure = true;
    return;
  }

  ProgressSetMaximum(p, g.cols);
  ProgressSetStepText(p, Ellipsis(p, kTxtMatching));
  // Without a single tile no cell can be matched: the result keeps the source alone.
  if (p.library.TileCount == 0) {
    p.job.noTiles = true;
    return;
  }
  MatchCells(run);
  if (!p.status.running) {
    ShowLibraryCoverage(p);
    return;
  }
  RunPostPass(run);
  FinalSort(run);
  if (!p.status.running) {  // stopped during the post-pass
    ShowLibraryCoverage(p);
    return;
  }
  if (p.job.stopAfterMatching) return;
  PrepareEffects(run);
  RenderTiles(run);
  // A stopped run leaves part of a mosaic: it is not complete and there is nothing to report on.
  if (p.status.running) {
    p.job.mosaicComplete = true;
    ReportOutcome reports = WriteMosaicReports(run);
    p.job.reportFiles = std::move(reports.written);
    p.job.reportProblems = std::move(reports.problems);
    for (const std::string& problem : p.job.reportProblems) AddLogLine(p, problem);
  }
  ShowLibraryCoverage(p);
}

}  // namespace

void MakeSourceAlphaPicture(Program& p) { p.job.sourceAlpha = AlphaAsGrey(p.job.workingSource); }

namespace {

// "Saved MosaicDetails.csv in /home/me/Pictures": the written reports by name, and their folder.
std::string ReportsSavedText(const Program& p, const std::vector<std::filesystem::path>& files) {
  std::string names;
  for (const std::filesystem::path& file : files) names += (names.empty() ? "" : ", ") + file.filename().string();
  return Format(p.texts.Own(OwnText::ReportsSaved).c_str(), names.c_str(), files.front().parent_path().string().c_str());
}

void SaveLowResolutionCopy(Program& p) {
  std::filesystem::path file = p.folders.macroPath;
  file += "_LowRes.bmp";
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  Status written = WriteBmp(file, p.status.resultView, kLowResDotsPerInch);
  if (!written) ShowError(p.host, written.error());
}


}  // namespace

void GenerateGrid(Program& program) {
  GenerateGrid(program.settings.grid, ResolvePatternSettings(program), program.settings.cellAspect > 1, program.random,
               program.layout);
}

void ComputeCellColours(Program& program) {
  ComputeCellColours(program.settings.grid, program.job.workingSource, program.job.lowRes, program.layout);
}

void CreateSingleCell(Program& program) {
  MainControls& c = program.controls;
  MakeSingleCell(program.source.picture, program.settings.grid, program.settings.cellAspect,
                 ResizeFilter(c.quality.HighQBox.checked), program.job.singleCell);

  const bool singleOn = c.special.SingleBox.checked;
  if (singleOn && c.special.AutoBox.checked) {
    c.quality.MethodBox.SetItemIndex(0);
    c.color.ColBox.checked = true;
    c.color.BlendBox.checked = true;
    c.color.ColzBar.SetPosition(16);
    c.color.BlendBar.SetPosition(10);
    c.processing.ContrastBar.SetPosition(5);
    c.processing.BrightBar.SetPosition(10);
    c.processing.ContrastBar2.SetPosition(5);
  }
  c.processing.ApplyPostBtn.visible = !singleOn;
  c.processing.Label40.visible = singleOn;
  c.processing.ContrastLbl2.visible = singleOn;
  c.processing.ContrastBar2.visible = singleOn;
}

void CreateMosatiles(Program& program) {
  const int s = program.controls.special.MosBar.position;
  const Bitmap32& source = program.job.workingSource;
  MosaSizeChange(program, nullptr);
  if ((source.Width() / s) * (source.Height() / s) == 0) {
    // Matching needs at least one tile: keep the library rather than run with none.
    program.host.ShowMessage(
        Format("The tiles cut from the source picture would be %d pixels wide, more than the picture "
               "holds. The current library is used instead.",
               s),
        MessageIcon::Information, MessageButtons::Ok);
    return;
  }
  program.job.libraryReload = true;
  ProgressSetStepText(program, program.Txt(kTxtCuttingTiles) + "...");
  ProgramFeedback feedback(program);
  CutTilesFromSource(source, s, program.library, feedback);
}

void MatchCropWithCellSize(Program& program) {
  GridQuantities& g = program.settings.grid;
  const PictureSize size = MatchCropWithCellSize(program.job.workingSource, g.cellW, g.cellH,
                                                 ResizeFilter(program.controls.quality.HighQBox.checked));
  g.srcW = size.width;
  g.srcH = size.height;
}

void ShowLibraryCoverage(Program& program) {
  const std::string line =
      LibraryCoverageLine(program.Txt(kTxtCoverage), program.job.tileLoads, program.library.TileCount);
  program.controls.info.Label17.caption = line;
  AddLogLine(program, line);
}

void RestoreOriginalValues(Program& program) {
  if (program.controls.pattern.SmartRB.checked) return;
  TakeCrop(program);
  program.settings.grid.srcW = program.job.workingSource.Width();
  program.settings.grid.srcH = program.job.workingSource.Height();
}

void CreateEditPosImage(Program& program) {
  const GridQuantities& g = program.settings.grid;
  Bitmap32& marker = program.job.editPosImage;
  marker.SetSize(g.cellW + 3, g.cellH + 3);
  const Pixel32 lime = ColorToPixel(MakeColor(0, 255, 0));
  // A pen of width 3 centred on the rectangle (2, 2) - (cellW - 2, cellH - 2), right and bottom
  // edges excluded as the rectangle's own are.
  const int left = 2, top = 2, right = g.cellW - 3, bottom = g.cellH - 3;
  if (right < left || bottom < top) return;
  auto band = [&](int x0, int y0, int x1, int y1) {
    for (int y = std::max(0, y0); y <= std::min(marker.Height() - 1, y1); ++y) {
      for (int x = std::max(0, x0); x <= std::min(marker.Width() - 1, x1); ++x) marker.At(x, y) = lime;
    }
  };
  band(left - 1, top - 1, right + 1, top + 1);
  band(left - 1, bottom - 1, right + 1, bottom + 1);
  band(left - 1, top - 1, left + 1, bottom + 1);
  band(right - 1, top - 1, right + 1, bottom + 1);
}

void AllocationError(Program& program) {
  const GridQuantities& g = program.settings.grid;
  const int failedKilobytes = Round(g.mosW / 1000.0 * g.mosH * 3);
  std::string storeProblem;
  if (program.store.OpenKey(kMainKey)) {
    Status written = program.store.WriteInteger("Maxmem", failedKilobytes);
    if (!written) storeProblem = written.error().Describe();
    program.store.CloseKey();
  } else if (program.store.LastError()) {
    storeProblem = program.store.LastError()->Describe();
  }
  program.host.ShowMessage(program.Txt(kTxtAllocation1) + "\r\n" + program.Txt(kTxtAllocation2) + "\r\n" +
                               program.Txt(kTxtAllocation3),
                           MessageIcon::Error, MessageButtons::Ok);
  // The limit could not be recorded: say so rather than let the next start repeat the failure
  // without a warning.
  if (!storeProblem.empty()) program.host.ShowMessage(storeProblem, MessageIcon::Error, MessageButtons::Ok);
}

void CreateMosaic(Program& program, Control* /*sender*/) {
  JobState& job = program.job;
  MainControls& c = program.controls;
  if (program.status.busy) return;

  // A source far wider than high (or a flat selection) can round the rows, or the columns, to
  // none: there is nothing to run.
  const GridQuantities& g = program.settings.grid;
  if (c.pattern.Radio1.checked && (g.cols < 1 || g.rows < 1)) {
    program.host.ShowMessage(Format("The source picture gives no cell: its %d x %d pixels make a grid of %d x %d "
                                    "cells. Choose more cells, or a picture or part of it that is less flat.",
                                    g.srcW, g.srcH, g.cols, g.rows),
                             MessageIcon::Error, MessageButtons::Ok);
    job.mosaicComplete = false;
    return;
  }

  if (!job.prepareOnly && job.memoryLimit / 1000.0 < program.settings.grid.estimate) {
    const MessageAnswer answer = program.host.ShowMessage(
        program.Txt(kTxtMemoryWarning1) + "\r\n" + program.Txt(kTxtMemoryWarning2), MessageIcon::Warning,
        MessageButtons::YesNo);
    if (answer != MessageAnswer::Yes) return;
  }

  if (job.previousCols != program.settings.grid.cols) job.candidatesValid = false;
  program.status.busy = true;
  job.mosaicComplete = false;
  job.previousCols = program.settings.grid.cols;
  RunFrameGuard guard(program);

  if (c.special.MosaCkBox.checked) c.quality.MethodBox.SetItemIndex(0);
  if (c.quality.MethodBox.itemIndex == kMethodBlackAndWhite && !job.prepareOnly) RunGrayAnalysis(program);
  const StartPattern pattern = ChosenPattern(program);
  if (pattern == StartPattern::Adaptive) CreateAdaptiveGrid(program, nullptr);
  if (!job.prepareOnly && !PatternHasGridCells(pattern) && (c.menu.Savemosaicdata1.checked || c.menu.Savestonedata1.checked)) {
    // Said before the run, in the log and the status line, rather than writing nothing silently.
    AddLogLine(program, Format("No mosaic or stone data is written for the %s pattern: the reports describe the cells "
                               "of the rectangular grid",
                               PatternName(pattern)));
  }

  switch (pattern) {
    case StartPattern::Grid:
    case StartPattern::Adaptive: BuildMosaic(program); break;
    case StartPattern::Circle: CircularMosaic(program, CircularKind::Circle); break;
    case StartPattern::Spiral: CircularMosaic(program, CircularKind::Spiral); break;
    case StartPattern::Hexagons: CircularMosaic(program, CircularKind::Hexagons); break;
  }
  if (!job.prepareOnly) program.activeWorkPage = "TabResult";
}

void PrepareMosaic(Program& program) {
  JobState& job = program.job;
  job.prepareOnly = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{job.prepareOnly};
  CreateMosaic(program, &program.controls.info.StartBtn);
}

// Where a prepare-only Start ends: the run's figures are set, nothing more is done.
void EndPreparedRun(Program& program) {
  // The working source is taken again as after a run; the grid keeps the run's figures.
  const GridQuantities prepared = program.settings.grid;
  RestoreOriginalValues(program);
  program.settings.grid = prepared;
  ProgressClose(program);
  SetTimerInterval(program, 1000);
  SetStatus(program, program.Txt(kTxtReady), false);
  program.status.busy = false;
}

StartPattern ChosenPattern(const Program& program) {
  const PatternTab& c = program.controls.pattern;
  if (c.Radio1.checked) return c.SmartRB.checked ? StartPattern::Adaptive : StartPattern::Grid;
  if (c.Radio2.checked) return StartPattern::Circle;
  if (c.Radio3.checked) return StartPattern::Spiral;
  return StartPattern::Hexagons;
}

const char* PatternName(StartPattern pattern) {
  switch (pattern) {
    case StartPattern::Grid: return "rect";
    case StartPattern::Adaptive: return "adaptive";
    case StartPattern::Circle: return "circle";
    case StartPattern::Spiral: return "spiral";
    case StartPattern::Hexagons: return "hexagon";
  }
  return "";
}

bool PatternRanksCandidates(StartPattern pattern) {
  return pattern == StartPattern::Grid || pattern == StartPattern::Adaptive;
}

bool PatternHasGridCells(StartPattern pattern) { return pattern == StartPattern::Grid; }

void BuildMosaic(Program& program) {
  JobState& job = program.job;
  MainControls& c = program.controls;
  GridQuantities& g = program.settings.grid;

  ProgressOpen(program, program.Txt(kTxtBuilding), g.cols * g.rows);
  AddLogLine(program, Format("%s: %s", program.Txt(kTxtSourceLog).c_str(), program.source.path.string().c_str()));
  ProgressSetStepText(program, Ellipsis(program, kTxtPreparing));
  program.host.ProcessMessages();
  OpenRunFrame(program);

  program.status.cropAspect = 1.0f;
  if (c.masks.RotMaskBox.checked) program.settings.cellAspect = 1.0f;
  if (c.special.SingleBox.checked) c.special.MosaCkBox.checked = false;

  ReadShadeGauges(program);
  // Rebuilding an adaptive mosaic takes each drawn cell's choice: keep the cells before the grid
  // step lays out the rectangular grid.
  std::optional<CellLayout> drawnBefore;
  if (job.reuseCandidates && c.pattern.SmartRB.checked) drawnBefore = program.layout;
  UpdateSourceData(program);
  // A stop pressed meanwhile ends the run before the cell grid is laid out (a long step for a
  // large mosaic), as it does between the steps below.
  program.host.ProcessMessages();
  if (program.status.running) GenerateGrid(program);
  program.settings.snapshot = TakeSnapshot(program);
  program.status.startTime = program.status.lapTime = program.host.Now();

  ProgressSetStepText(program, Ellipsis(program, kTxtTrimming));
  // Each step of the preparation runs only while the run goes on, and lets pending events (the
  // stop button) through after it: a stop while preparing ends the run before the engine, and
  // the result view keeps the picture it had.
  auto prepare = [&](auto&& step) {
    if (!program.status.running) return;
    step();
    program.host.ProcessMessages();
  };
  prepare([&] { CreateSingleCell(program); });
  prepare([&] { MatchCropWithCellSize(program); });
  prepare([&] { MakeSourceAlphaPicture(program); });
  prepare([&] { PreProcess(program); });
  if (c.special.MosaCkBox.checked) prepare([&] { CreateMosatiles(program); });
  prepare([&] { ComputeCellColours(program); });
  prepare([&] { SetZoomBar(program); });
  prepare([&] { MaskChange(program); });

  const bool adaptive = c.pattern.SmartRB.checked;
  if (adaptive) {
    prepare([&] {
      if (program.adaptive.Empty()) GenerateAdaptivePattern(program);
      SizeAdaptiveMosaic(program);
    });
  }
  if (job.prepareOnly) {
    EndPreparedRun(program);
    return;
  }
  // From here on the run's options are fixed: the engine takes them as values. The Variety is the
  // one pre-processing chose for the library.
  RunSettings runSettings = ResolveRunSettings(program);
  runSettings.match.distBar = VarietyForLibrary(program);
  ProgramRun run(program, runSettings);
  job.reportFiles.clear();
  job.reportProblems.clear();
  const bool engineRan = program.status.running;
  if (!engineRan) {
    // Stopped while preparing.
  } else if (adaptive) {
    RunAdaptiveMosaic(program, run, drawnBefore ? &*drawnBefore : nullptr);
  } else {
    RunGridEngine(program, run.engine);
  }

  if (job.allocationFailure) {
    AllocationError(program);
  } else if (engineRan) {
    // A stopped run shows what it had drawn as it was, at once: the whole-picture blend and
    // texture and the post-processing preview, which take long on a large mosaic, are for
    // finished mosaics, and no low-resolution file is written of an unfinished one.
    const bool stopped = !program.status.running;
    if (c.color.BlendBox.checked && !stopped) BlendWithSource(program);
    if (c.masks.TxtBox.checked && !stopped) ApplyTextureOverlay(program);
    MoveResultIntoView(program);
    if (stopped) {
      ClearPostProcessView(program);
    } else {
      PostProcess(program);
    }
    if (c.processing.CBLoRes.checked && !stopped) SaveLowResolutionCopy(program);
  }

  CloseRunFrame(program);
  c.processing.ApplyPostBtn.enabled = true;
  if (program.status.running && !job.allocationFailure) job.mosaicComplete = true;
  if (job.mosaicComplete) {
    RecordBuiltMosaic(program, run.settings);
  } else {
    ForgetBuiltMosaic(program);
  }
  // A stopped run has said so in CloseRunFrame: the result view holds only part of a mosaic (or the
  // bare source).
  if (!job.reportProblems.empty()) {
    SetStatus(program, job.reportProblems.front(), false);
  } else if (!job.reportFiles.empty()) {
    SetStatus(program, ReportsSavedText(program, job.reportFiles), false);
  }
  CreateEditPosImage(program);
  PostProcessChange(program, nullptr);
  RestoreOriginalValues(program);
  program.status.busy = false;
}

}  // namespace tessarik
