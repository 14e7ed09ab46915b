#include "job/RunFrame.h"

#include "job/Program.h"

namespace tessarik {

void SetStatus(Program& program, const std::string& text, bool busy) {
  program.controls.info.StatusPanel.caption = " " + text;
  program.controls.info.StatusPanel.fontColor = busy ? MakeColor(0, 128, 0) : kBlack;
  program.host.SetStatus(text, busy);
}

void SetTimerInterval(Program& program, int milliseconds) {
  program.status.timerInterval = milliseconds;
  program.host.SetTimerInterval(milliseconds);
}

}  // namespace tessarik
