// Adaptive patterns in the program: generating the pattern from the working source (the "Generate
// pattern" button, live redraw, Start) and running the adaptive engine for the Start command.
#pragma once

#include "imaging/Bitmap32.h"
#include "patterns/AdaptivePattern.h"

namespace tessarik {

class CellLayout;
struct Program;
struct Control;
class ProgramRun;

// "Generate pattern": trims the working source to whole cells and generates the pattern.
void CreateAdaptiveGrid(Program& program, Control* sender);

// Generates the pattern of the working source with the current levels, amount and accuracy, shows
// its outlines over the crop view and over the analysed picture in the result view. A call while
// one runs returns at once.
void GenerateAdaptivePattern(Program& program);

// The pattern the next Start will generate and draw with the current settings and working source
// (Start trims the working source to whole cells first); with `outlines`, its outlines at the crop
// view's size (or its selection's). Changes nothing in the program.
AdaptivePattern PatternOfNextRun(Program& program, Bitmap32* outlines = nullptr);
// The crop view's pattern layer shows the outlines of PatternOfNextRun: with adaptive patterns on,
// the pattern preview shows the cells a Start will draw, whether or not live redraw regenerated
// the analysed picture in the result view.
void PreviewNextRunPattern(Program& program);

// Draws the outlines of the pattern last generated over the crop view again, at its current size.
void ShowAdaptiveOutlines(Program& program);

// The mosaic area of an adaptive run: as wide as the pattern's finest columns, as high as the
// crop's aspect gives (the crop of the source picture, not the working source trimmed to the
// rectangular grid's whole cells); the result adds the margins.
void SizeAdaptiveMosaic(Program& program);

// Reloads the mask pictures at a cell size other than the program's (an adaptive level's).
void ReloadMaskAtCellSize(Program& program, int cellW, int cellH);

// Step 16 of a run with adaptive patterns: matches and draws the pattern's cells level by level,
// then shows the library coverage.
// `previousCells`: the drawn cells of the mosaic being rebuilt (with the reuse flag), else nullptr.
void RunAdaptiveMosaic(Program& program, ProgramRun& run, const CellLayout* previousCells = nullptr);

}  // namespace tessarik
