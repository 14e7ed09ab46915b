/*
 * Keeps the progress window's model in program.status.progress and passes each change to the host
 * through ShowProgress. ProgressOpen resets the position and step text, takes the captions from
 * the text table and sets the running flag. Each setter changes one field. Closing hides the
 * window once, and the stop button clears running before it closes the window.
 */
#include "job/Progress.h"

#include "job/Program.h"

namespace tessarik {

namespace {
constexpr int kTxtStop = 350;
constexpr int kTxtProgressCaption = 352;
}  // namespace

void ProgressOpen(Program& program, const std::string& text, int maximum) {
  ProgressWindow& window = program.status.progress;
  window.visible = true;
  window.caption = program.Txt(kTxtProgressCaption);
  window.stopCaption = program.Txt(kTxtStop);
  window.firstLine = text;
  window.stepText.clear();
  window.maximum = maximum;
  window.position = 0;
  // This is where running becomes true; only ProgressStopClick clears it in this code.
  program.status.running = true;
  program.host.ShowProgress(window);
}

void ProgressSetStepText(Program& program, const std::string& text) {
  program.status.progress.stepText = text;
  program.host.ShowProgress(program.status.progress);
}

void ProgressSetMaximum(Program& program, int maximum) {
  program.status.progress.maximum = maximum;
  program.host.ShowProgress(program.status.progress);
}

void ProgressSetPosition(Program& program, int position) {
  program.status.progress.position = position;
  program.host.ShowProgress(program.status.progress);
}

void ProgressClose(Program& program) {
  // A second close does nothing, so both CloseRunFrame and RunFrameGuard can call it without an
  // extra ShowProgress.
  if (!program.status.progress.visible) return;
  program.status.progress.visible = false;
  program.host.ShowProgress(program.status.progress);
}

void ProgressStopClick(Program& program) {
  // Cleared before closing; CloseRunFrame later reads running as false to mark the run as stopped.
  program.status.running = false;
  ProgressClose(program);
}

}  // namespace tessarik
