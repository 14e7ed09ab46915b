// The frame of a run and of every long command: the status panel and the status bar timer. The
// progress window is job/Progress.h.
#pragma once

#include <string>

namespace tessarik {

struct Program;

// The status panel: " " + text, green while busy.
void SetStatus(Program& program, const std::string& text, bool busy);

// The status bar timer's interval.
void SetTimerInterval(Program& program, int milliseconds);

}  // namespace tessarik
