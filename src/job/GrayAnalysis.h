// The black-and-white analysis as the program runs it: for the method "Black and white
// optimized" only, on the working source and the current library, with the window's pictures
// and its quality label (the analysis itself: engine/GrayEngine.h).
#pragma once

#include "engine/GrayEngine.h"

namespace tessarik {

struct Program;

// The options the analysis reads: the pre-processing bars, DistBar and QBar.
GraySettings CurrentGraySettings(const Program& program);

// Runs the analysis into the job state when the method is "Black and white optimized" and the
// program is not starting up, then draws the window's pictures and sets GrayQLbl. False when it
// did not run.
bool RunGrayAnalysis(Program& program);

// "Gray quality: 87%": entry 69 (its own trailing colon dropped), ": ", the quality and "%".
std::string GrayQualityCaption(const Program& program, int quality);

}  // namespace tessarik
