// The macro window's handlers: the preview with its part grid, the estimates and labels, and the
// Run command that renders and saves the parts of the current mosaic (output/MacroMosaic.h).
//
// H = MacroHorz, V = 25 − MacroVert (moving the bar up gives more parts), s = MacroSizeBar.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "core/Result.h"
#include "output/MacroMosaic.h"

namespace tessarik {

struct Program;
struct Control;

// The parts across (H) and down (V) the bars give.
int MacroPartsAcross(const Program& program);
int MacroPartsDown(const Program& program);
// The geometry of the current grid under the macro controls.
MacroGeometry CurrentMacroGeometry(const Program& program);

// A new source: the preview (220 × 220 narrowed or lowered to the source's aspect, resampled
// bilinearly), the places of the bars and labels around it, then MacroSizeBarChange.
void UpdateMacroData(Program& program);
// MacroSizeBar, MacroVert, MacroHorz and MacroDPI: the labels, the marks and the part grid again.
void MacroSizeBarChange(Program& program, Control* sender);
// The part grid over the preview (layer at opacity 128).
void CreateMacroGrid(Program& program);
// When the macro controls are shown: the estimates again (the grid or the source changed).
void RefreshMacroControls(Program& program);

// What a macro run writes: the files' base name, BMP or JPEG, and optionally one part alone.
struct MacroRunRequest {
  std::filesystem::path base;
  bool bmp = false;
  std::optional<std::pair<int, int>> onlyPart;  // (p, q) from 1
};

struct MacroRunOutcome {
  int partsSaved = 0;
  bool stopped = false;                    // the progress window was cancelled
  std::optional<Error> failure;            // a part that could not be written (nothing after it)
};

// Why a macro mosaic of another pattern is refused.
inline constexpr const char* kMacroNeedsGrid =
    "Macro mosaics are made from mosaics of the rectangular grid (not circles, spirals, hexagons or adaptive "
    "cells)";

// Whether the macro run makes the mosaic again first: there is no finished mosaic of the bars'
// cell grid, or CBLoRes asks for the low-resolution copy.
bool MacroNeedsRun(const Program& program);

// Renders and saves the parts of the current (finished, rectangular) mosaic with the macro
// controls as they are: steps 4 to 10 of the Run command. The colour settings are read now; the
// progress window shows the parts; a cancel keeps the parts saved so far.
MacroRunOutcome RenderMacroParts(Program& program, const MacroRunRequest& request);

// MacroRunBtn: the save dialog (filter index 2 = BMP), the question about tiles changed by hand,
// a normal run first when there is no finished mosaic, when the bars have changed the cell grid
// since it was made, or when CBLoRes is checked; then the parts.
void RunSuper(Program& program, Control* sender);

// The EXIF date and time of a part: "dd-mm-yyyy hh:nn:ss" in local time.
std::string MacroExifDate(std::chrono::system_clock::time_point when);

void RegisterMacroHandlers(Program& program);

}  // namespace tessarik
