/*
 * Turns the current positions of the option controls into a run's settings values, and gives the
 * engine a feedback channel over the program. ResolveRunSettings reads each control once.
 * ProgramRun keeps its own const copy of the result, so later changes to the controls do not
 * change the settings it holds. ProgramFeedback forwards each feedback call to the progress
 * window, the run log or the host. ProgramRun's members are initialized in declaration order
 * (settings, feedback, engine), so the engine receives references to settings and feedback that
 * are already built.
 */
#include "job/ProgramRun.h"

#include "core/Arith.h"
#include "engine/Matching.h"
#include "job/MultiMask.h"
#include "job/Program.h"
#include "job/Progress.h"
#include "job/RunLog.h"

namespace tessarik {

PatternSettings ResolvePatternSettings(const Program& program) {
  const PatternTab& pattern = program.controls.pattern;
  const bool random = pattern.RandBox.checked;
  PatternSettings s;
  // With RandBox unchecked, jitter and density are 0 whatever the bars show.
  s.jitter = random ? pattern.RandomBar.position : 0;
  // Density is three times the bar position, rounded; for example, position 7 gives 21.
  s.density = random ? Round(pattern.DensityBar.position * 3.0) : 0;
  const ScrollBar& shiftBar = pattern.ShiftBar;
  // The shift is position / max / 2, from 0 to 0.5; for example, position 10 of max 40 gives
  // 0.125. A max of 0 gives 0 instead of dividing by zero.
  s.shift = shiftBar.max > 0 ? static_cast<double>(shiftBar.position) / shiftBar.max / 2 : 0.0;
  return s;
}

RunSettings ResolveRunSettings(const Program& program) {
  const MainControls& c = program.controls;
  RunSettings s;
  s.grid = program.settings.grid;

  s.pattern = ResolvePatternSettings(program);
  const PatternTab& pattern = c.pattern;

  s.match.method = c.quality.MethodBox.itemIndex;
  s.match.distBar = c.quality.DistBar.position;
  // Stays empty unless a seed was given for this run.
  s.match.seed = program.seed;

  RenderSettings& r = s.render;
  r.cellAspect = program.settings.cellAspect;
  r.filter = ResizeFilter(c.quality.HighQBox.checked);
  r.paintbrush = c.info.PaintBox.checked;
  r.background = c.color.BackgroundBox.checked;
  r.backgroundColor = program.settings.backgroundColor;
  r.gridLines = c.color.GridBox.checked;
  r.gridColor = program.settings.gridColor;
  r.colorize = c.color.ColBox.checked;
  r.keepLightness = c.color.LumBox.checked;
  r.autoColorize = c.editing.AutoBlend.checked;
  // True only when the matching method is kMethodBlackAndWhite.
  r.autoColorizeMethod = s.match.method == kMethodBlackAndWhite;
  const MasksTab& m = c.masks;
  r.mask = m.MaskBox.checked;
  r.overlay = m.OverBox.checked;
  r.shadow = m.ShadBox.checked;
  r.alsoTile = m.AlsoBox.checked;
  r.alternate = m.AltBox.checked;
  r.quarterTurn = m.QuartBox.checked;
  r.multipleMasks = m.MultiChk.checked;
  r.variants = CurrentVariantSettings(program);
  r.randomSequence = pattern.RandSeqBox.checked;
  r.sourceMask = c.special.SourceBox.checked;
  r.singleCell = c.special.SingleBox.checked;
  r.tilesFromSource = c.special.MosaCkBox.checked;
  r.tileSheetSize = c.special.MosBar.position;

  ReportSettings& reports = s.reports;
  reports.mosaicData = c.menu.Savemosaicdata1.checked;
  reports.stoneData = c.menu.Savestonedata1.checked;
  // The stone size in the reports is the CellsizeBar position.
  reports.stoneMillimetres = c.quality.CellsizeBar.position;
  reports.folder = program.folders.pictures;
  return s;
}

// Each feedback call forwards to the matching program-level function or host call.
void ProgramFeedback::ProcessMessages() { program_.host.ProcessMessages(); }
void ProgramFeedback::SetStepText(const std::string& text) { ProgressSetStepText(program_, text); }
void ProgramFeedback::SetProgressMaximum(int maximum) { ProgressSetMaximum(program_, maximum); }
void ProgramFeedback::SetProgressPosition(int position) { ProgressSetPosition(program_, position); }
void ProgramFeedback::Log(const std::string& line) { AddLogLine(program_, line); }
const std::string& ProgramFeedback::Text(int entry) const { return program_.Txt(entry); }
std::chrono::system_clock::time_point ProgramFeedback::Now() const { return program_.host.Now(); }
// Reports the host's available memory at the moment of the call, not a stored value.
int64_t ProgramFeedback::AvailableMemory() const { return program_.host.Memory().availableBytes; }

ProgramRun::ProgramRun(Program& program) : ProgramRun(program, ResolveRunSettings(program)) {}

// Inside the initializer list, settings names the member rather than the parameter resolved. The
// engine is therefore bound to the copy that lives as long as this ProgramRun. It also receives
// status.running, the flag that ProgressStopClick clears. The lambda captures program by
// reference, so the Program must outlive the run.
ProgramRun::ProgramRun(Program& program, const RunSettings& resolved)
    : settings(resolved),
      feedback(program),
      engine{settings, program.job, program.plan, program.layout, program.library, program.source, program.random, feedback,
             program.status.running,
             [&program] { AdvanceMultiMask(program); }} {}

}  // namespace tessarik
