/*
 * Brackets each run. OpenRunFrame shows the busy status, sets the 200 ms timer, clears the outcome
 * flags and reloads the library when required. MoveResultIntoView hands the result to the view.
 * CloseRunFrame restores the ready state and writes the settings report and the log. RunFrameGuard
 * restores the frame only when an exception leaves the run.
 */
#include "job/RunFrame.h"

#include <exception>
#include <utility>

#include "job/LibraryLoad.h"
#include "job/Program.h"
#include "job/Progress.h"
#include "job/ResultView.h"
#include "job/RunLog.h"

namespace tessarik {

namespace {
enum : int { kTxtBusy = 187 };
}  // namespace

void SetStatus(Program& program, const std::string& text, bool busy) {
  program.controls.info.StatusPanel.caption = " " + text;
  // Dark green, (0, 128, 0), while busy; black otherwise.
  program.controls.info.StatusPanel.fontColor = busy ? MakeColor(0, 128, 0) : kBlack;
  program.host.SetStatus(text, busy);
}

void SetTimerInterval(Program& program, int milliseconds) {
  program.status.timerInterval = milliseconds;
  program.host.SetTimerInterval(milliseconds);
}

void OpenRunFrame(Program& program) {
  JobState& job = program.job;
  SetStatus(program, program.Txt(kTxtBusy), true);
  SetTimerInterval(program, 200);
  job.mosaicComplete = false;
  job.runStopped = false;
  job.noTiles = false;
  if (job.libraryReload) {
    // The library arrays hold tiles cut from the source: load the library's files again.
    (void)LoadLibrary(program, program.library.name);
    // Cleared after the reload, so later runs do not reload again unless the flag is set anew.
    job.libraryReload = false;
  }
}

void MoveResultIntoView(Program& program) {
  program.status.resultView = std::move(program.job.result);
  // A moved-from bitmap's contents are not specified, so SetSize(0, 0) gives job.result a defined
  // empty state.
  program.job.result.SetSize(0, 0);
}

void CloseRunFrame(Program& program) {
  JobState& job = program.job;
  ProgressClose(program);
  job.result.SetSize(0, 0);
  SetZoomBar(program);  // the new result is shown whole
  program.host.RepaintResult();
  // The report is appended to the log before SaveRunLog writes the file, so the file includes it.
  WriteSettingsReport(program);
  SetTimerInterval(program, 1000);
  SetStatus(program, program.Txt(kTxtReady), false);
  if (Status saved = SaveRunLog(program); !saved) {
    SetStatus(program, "The run log could not be written. " + saved.error().Describe(), false);
  }
  // A run whose running flag was cleared counts as stopped, unless allocationFailure is set.
  job.runStopped = !program.status.running && !job.allocationFailure;
  // The stopped text replaces the ready status set just above.
  if (job.runStopped) SetStatus(program, program.texts.Own(OwnText::RunStopped), false);
}

RunFrameGuard::~RunFrameGuard() {
  // On a normal exit the guard does nothing; it acts only while an exception is unwinding.
  if (!std::uncaught_exceptions()) return;
  ProgressClose(program_);
  program_.job.result.SetSize(0, 0);
  SetTimerInterval(program_, 1000);
  SetStatus(program_, program_.Txt(kTxtReady), false);
  // busy is cleared, so Dispatch accepts commands again.
  program_.status.busy = false;
}

}  // namespace tessarik
