// The handlers of the pattern tab's controls: the pattern choice, the pattern sliders and their
// labels, the preview of the pattern over the crop view, the pattern centre, the cell shape and
// shift with their sample picture.
#pragma once

#include "imaging/Bitmap32.h"
#include "patterns/Circulars.h"

namespace tessarik {

struct Program;
struct Control;

// The pattern tab's own state.
struct PatternTabState {
  bool angleMode = false;      // the angle slider was the last pattern control moved
  bool previewing = false;     // the preview dispatcher runs: a call meanwhile returns at once
  bool shapeDragging = false;  // a mouse button is down on the shape sample
  HexLattice lattice;          // built by the hexagon preview, used as built by the run
  Bitmap32 preview;            // the crop view picture's size, white, with the pattern's lines
  Bitmap32 shapeSample;        // ShapeImg: 61 × 61
};

// The pattern kinds the preview dispatcher draws; one more kind is one more entry here and one
// more case in DrawPatternPreview.
enum class PreviewKind { Rectangular, Circle, Spiral, Hexagons };
PreviewKind CheckedPatternKind(const Program& program);

// Click on Radio1..Radio4: the controls adapted to the pattern, then the preview dispatcher.
void PatternChange(Program& program, Control* sender);
// The Specials tab's genuine paintbrush group: shown with the plain rectangular grid only (neither
// another pattern nor adaptive patterns), whichever of those controls changed last.
void UpdateGenuineBox(Program& program);
// The preview dispatcher (GaugeBarChange): change of a circular slider; draws the preview of the
// checked pattern into the crop view's pattern layer.
void GaugeBarChange(Program& program, Control* sender);
// Draws the preview of `kind` on program.patternTab.preview (already sized and white).
void DrawPatternPreview(Program& program, PreviewKind kind);
// The rectangular grid over the crop view (only with Radio1), then PatternChange.
void RectangularPreview(Program& program);
// The rectangular grid drawn again after a change of its columns (the amount, the random grid's
// density), with nothing else of PatternChange; only while the plain rectangular grid is chosen.
void RedrawRectangularGrid(Program& program);
// The circular sliders' labels; with hexagons AmountBar and CellsizeBar follow the sliders.
void UpdatePatternLabels(Program& program);
// CircTransBar or TransShow: the pattern layer's opacity and visibility.
void SetGridTransparency(Program& program, Control* sender);
// A press in the crop view at (x, y) in view pixels: the pattern centre, then the preview.
void ImgEnCropMouseDown(Program& program, int x, int y);
// Change of ShapeBar or ShiftBar: the cell aspect and its label, the shift maximum, the sample
// picture, the sizes and the rectangular preview.
void ShapeBarChange(Program& program, Control* sender);
// Mouse on the shape sample (x, y in its pixels, width × height its size).
void ShapeImgMouseDown(Program& program);
void ShapeImgMouseMove(Program& program, int x, int y, int width, int height);
void ShapeImgMouseUp(Program& program);

// The crop view as shown: its picture with the pattern layer (when visible) laid over it at the
// layer's opacity.
Bitmap32 CropViewWithPattern(const Program& program);

}  // namespace tessarik
