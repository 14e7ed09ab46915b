#include "job/Progress.h"

#include "job/Program.h"

namespace tessarik {

namespace {
constexpr int kTxtStop = 350;
constexpr int kTxtProgressCaption = 352;
}  // namespace

void ProgressOpen(Program& program, const std::string& text, int maximum) {
  ProgressWindow& window = program.job.progress;
  window.visible = true;
  window.caption = program.Txt(kTxtProgressCaption);
  window.stopCaption = program.Txt(kTxtStop);
  window.firstLine = text;
  window.stepText.clear();
  window.maximum = maximum;
  window.position = 0;
  program.job.running = true;
  program.host.ShowProgress(window);
}

void ProgressSetStepText(Program& program, const std::string& text) {
  program.job.progress.stepText = text;
  program.host.ShowProgress(program.job.progress);
}

void ProgressSetMaximum(Program& program, int maximum) {
  program.job.progress.maximum = maximum;
  program.host.ShowProgress(program.job.progress);
}

void ProgressSetPosition(Program& program, int position) {
  program.job.progress.position = position;
  program.host.ShowProgress(program.job.progress);
}

void ProgressClose(Program& program) {
  if (!program.job.progress.visible) return;
  program.job.progress.visible = false;
  program.host.ShowProgress(program.job.progress);
}

void ProgressStopClick(Program& program) {
  program.job.running = false;
  ProgressClose(program);
}

}  // namespace tessarik
