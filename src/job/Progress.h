// Opening, updating and closing the progress window of a long operation, over the program's
// state: opening sets the running flag, the stop button clears it.
#pragma once

#include <string>

#include "job/Progress.h"

namespace tessarik {

struct Program;

void ProgressOpen(Program& program, const std::string& text, int maximum);
void ProgressSetStepText(Program& program, const std::string& text);
void ProgressSetMaximum(Program& program, int maximum);
void ProgressSetPosition(Program& program, int position);
void ProgressClose(Program& program);
// The stop button: clears the running flag and closes the window.
void ProgressStopClick(Program& program);

}  // namespace tessarik
