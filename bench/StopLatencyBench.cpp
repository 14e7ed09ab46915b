// How soon a run stops once the user presses Stop, per stage of the run.
//
// A Program over a ScriptedHost in a scratch home, a library of 300 patterned tiles and a
// photo-like source; the mosaic is TESSARIK_STOP_AMOUNT columns (default 200; the 394-column mosaic
// of 116,624 cells is TESSARIK_STOP_AMOUNT=394) of 24-pixel square cells. The host notes when each
// stage of a run begins from what the progress window is told (preparing from its opening,
// matching from its step text, the post-pass from the end of matching's gauge, drawing from its
// step text); per stage, Stop is pressed a given number of ms after that stage began. The press
// reaches the run at the host's next ProcessMessages, as the window's event loop would deliver
// it; the time reported is from the press to the return of Start.
//
//   build/tessarik_bench --benchmark_filter=StopLatency
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

#include "BenchPictures.h"
#include "core/Format.h"
#include "job/ControlRegistry.h"
#include "host/ScriptedHost.h"
#include "imaging/PictureIO.h"
#include "job/BuildPipeline.h"
#include "job/RunFrame.h"
#include "job/LibraryLoad.h"
#include "job/Program.h"
#include "job/Progress.h"
#include "job/SourceHandlers.h"
#include "persistence/Folders.h"
#include "persistence/Installation.h"
#include "ui/MainProgram.h"
#include "ui/WindowHandlers.h"

namespace tessarik::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The stages a run goes through, as its progress window shows them.
enum Stage { kNone = -1, kPreparing, kMatching, kPostPass, kDrawing, kStageCount };
const char* const kStageNames[] = {"preparing", "matching", "post-pass", "drawing"};

// A scripted host that notes when each stage begins (from what the progress window is told) and
// presses Stop at the first event pass after the chosen moment.
class StopHost : public ScriptedHost {
 public:
  std::string matchingText, renderingText;
  Clock::time_point start;
  std::array<double, kStageCount> began{};  // ms from Start, -1 when not seen
  Stage stage = kNone;
  Stage stopStage = kNone;  // the stage whose beginning the stop is timed from
  double stopDelay = 0;     // ms after that beginning
  bool requested = false;
  Clock::time_point requestedAt{};
  Stage deliveredIn = kNone;
  std::function<void()> pressStop;

  void Reset() {
    began.fill(-1.0);
    stage = kNone;
    requested = false;
    deliveredIn = kNone;
    start = Clock::now();
  }

  void ShowProgress(const ProgressWindow& window) override {
    ScriptedHost::ShowProgress(window);
    Trace(Format("progress %s %d/%d%s", window.stepText.c_str(), window.position, window.maximum,
                 window.visible ? "" : " closed"));
    if (!window.visible) return;
    Stage now = stage == kNone ? kPreparing : stage;
    if (window.stepText.rfind(renderingText, 0) == 0) {
      now = kDrawing;
    } else if (window.stepText.rfind(matchingText, 0) == 0) {
      now = window.position >= window.maximum ? kPostPass : kMatching;
    }
    if (now <= stage) return;
    stage = now;
    began[stage] = Ms(Clock::now() - start);
    if (stage == stopStage && !requested) {
      requested = true;
      requestedAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double, std::milli>(stopDelay));
    }
  }

  // With TESSARIK_STOP_TRACE set, what the run tells the host after the stop, with the ms since
  // the press, goes to standard error: where the time after a stop goes.
  void Trace(const std::string& what) {
    static const bool tracing = std::getenv("TESSARIK_STOP_TRACE") != nullptr;
    if (tracing && deliveredIn != kNone) std::fprintf(stderr, "%9.1f ms  %s\n", Ms(Clock::now() - requestedAt), what.c_str());
  }
  void SetStatus(const std::string& text, bool busy) override {
    ScriptedHost::SetStatus(text, busy);
    Trace("status " + text);
  }
  void RepaintResult() override { Trace("repaint result"); }
  void SetTimerInterval(int milliseconds) override {
    ScriptedHost::SetTimerInterval(milliseconds);
    Trace(Format("timer %d", milliseconds));
  }

  void ProcessMessages() override {
    ScriptedHost::ProcessMessages();
    if (requested && deliveredIn == kNone && Clock::now() >= requestedAt) {
      deliveredIn = stage;
      pressStop();
    }
  }
};

struct StopSetup {
  StopHost host;
  std::unique_ptr<Program> program;
  fs::path home;
  std::string problem;

  StopSetup() {
    home = fs::temp_directory_path() / Format("tessarik-stop-bench-%d", static_cast<int>(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "tiles");
    FolderOverrides overrides;
    overrides.home = home;
    const Folders folders = ResolveFolders(overrides);
    if (!Install(folders).ok()) {
      problem = "the scratch home could not be installed";
      return;
    }
    program = std::make_unique<Program>(host, folders, BindWindowHandlers);
    Program& p = *program;
    if (!FormCreate(p)) {
      problem = "the program did not start";
      return;
    }
    // 300 tiles: each a patch of the photo-like picture at its own place, so colours vary.
    const Bitmap32 sheet = PhotoLike(1200, 900, 23, 17);
    for (int t = 0; t < 300; ++t) {
      Bitmap32 tile(48, 48);
      const int x0 = (t % 20) * 60, y0 = (t / 20) * 60;
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) tile.At(x, y) = sheet.At(x0 + x, y0 + y);
      (void)WriteBmp(home / "tiles" / Format("tile-%03d.bmp", t), tile, 300);
    }
    if (!CreateLibraryFromFolder(p, home / "tiles", "StopBench").ok()) {
      problem = "the library could not be made";
      return;
    }
    const fs::path source = home / "source.png";
    if (!WritePng(source, PhotoLike(1600, 1200)).ok() || !OpenSource(p, source).ok()) {
      problem = "the source could not be opened";
      return;
    }
    const char* amount = std::getenv("TESSARIK_STOP_AMOUNT");
    Set("PaperBox", 5);
    Set("ShapeBar", 100);
    Set("CellsizeBar", 24);
    Set("AmountBar", amount != nullptr ? std::atoi(amount) : 200);
    Set("DistBar", 6);
    host.matchingText = p.Txt(237);
    host.renderingText = p.Txt(239);
    host.pressStop = [this] { ProgressStopClick(*program); };
  }
  ~StopSetup() {
    program.reset();
    std::error_code ignored;
    fs::remove_all(home, ignored);
  }

  void Set(const char* name, int value) {
    SetControlValue(*program->registry.Find(name), value);
    Dispatch(*program, name, Event::Change);
  }

  // One Start with matching method `method`; with `stage` given, Stop is pressed `delayMs` after
  // that stage began. Returns the ms from the press to Start's return, or the whole run's ms.
  double Run(int method, Stage stage, double delayMs) {
    Program& p = *program;
    Set("MethodBox", method);
    p.random.Seed(7);
    host.stopStage = stage;
    host.stopDelay = delayMs;
    host.Reset();
    CreateMosaic(p, nullptr);
    const Clock::time_point end = Clock::now();
    if (stage == kNone) return Ms(end - host.start);
    return host.requested ? Ms(end - host.requestedAt) : -1.0;
  }
};

StopSetup& Setup() {
  static StopSetup setup;
  return setup;
}

// Arguments: the stage, the ms after its beginning at which Stop is pressed, the matching method
// (0 "Random tiles", 1 "Optimized variety").
void BM_StopLatency(benchmark::State& state) {
  StopSetup& setup = Setup();
  if (!setup.problem.empty()) {
    state.SkipWithError(setup.problem.c_str());
    return;
  }
  const auto stage = static_cast<Stage>(state.range(0));
  const double delay = static_cast<double>(state.range(1));
  const int method = static_cast<int>(state.range(2));
  double latency = 0;
  for (auto _ : state) {
    latency = setup.Run(method, stage, delay);
    if (latency < 0) {
      state.SkipWithError("the run ended before the stop was due");
      return;
    }
    state.SetIterationTime(latency / 1000.0);
  }
  const StopHost& host = setup.host;
  state.counters["latency_ms"] = latency;
  state.counters["stage_began_ms"] = host.began[stage];
  state.counters["cells"] = setup.program->settings.grid.cols * setup.program->settings.grid.rows;
  state.SetLabel(std::string(kStageNames[stage]) + ", delivered in " +
                 (host.deliveredIn == kNone ? "none" : kStageNames[host.deliveredIn]) +
                 (setup.program->job.mosaicComplete ? ", COMPLETE" : ""));
}
BENCHMARK(BM_StopLatency)
    ->Args({kPreparing, 5, 0})
    ->Args({kMatching, 300, 0})
    ->Args({kPostPass, 0, 0})
    ->Args({kPostPass, 0, 1})
    ->Args({kDrawing, 100, 0})
    ->ArgNames({"stage", "after_ms", "method"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The whole run without a stop, for scale: when each stage began.
void BM_StopLatencyFullRun(benchmark::State& state) {
  StopSetup& setup = Setup();
  if (!setup.problem.empty()) {
    state.SkipWithError(setup.problem.c_str());
    return;
  }
  const int method = static_cast<int>(state.range(0));
  double length = 0;
  for (auto _ : state) {
    length = setup.Run(method, kNone, 0);
    state.SetIterationTime(length / 1000.0);
  }
  for (int s = 0; s < kStageCount; ++s) {
    state.counters[std::string(kStageNames[s]) + "_began_ms"] = setup.host.began[static_cast<size_t>(s)];
  }
}
BENCHMARK(BM_StopLatencyFullRun)->Arg(0)->Arg(1)->ArgName("method")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessarik::bench
