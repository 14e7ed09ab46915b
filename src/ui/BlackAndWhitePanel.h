#pragma once

namespace tessarik {

struct Program;
struct Control;

// Special functions > Show black and white analysis, RefreshBtn, RBTrueRatio and AutoBlend: with
// the method "Black and white optimized" runs the analysis and opens its window unless it is open
// (the Start button only runs the analysis); with another method does nothing.
void ShowBWAnalysis(Program& program, Control* sender);

// Binds the menu item and the window's controls.
void RegisterBlackAndWhiteHandlers(Program& program);

}  // namespace tessarik
