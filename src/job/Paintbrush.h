// The paintbrush: a run that only matches, then tiles painted by hand into the cells of a canvas
// of the result's size, each cell receiving the tile the matching chose for it, with effects of
// its own (the paint options of GenuineBox).
//
// The canvas is window.paintView. Cells are located with the grid the mosaic was built with
// (LocateCell). Every stroke, from pressing a button on the canvas to releasing it, is one edit of
// the editing history: the areas it painted or erased and the cells whose drawn mark changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editing/EditHistory.h"
#include "imaging/Bitmap32.h"

namespace tessarik {

struct Program;
struct Control;
struct GridQuantities;

struct PaintState {
  std::vector<uint8_t> marks;  // per cell (1-based): 1 once painted
  bool eraser = false;         // eraser (PaintBtn2) or brush (PaintBtn1)
  bool painting = false;       // a button is held on the canvas
  bool guard = false;          // a cell is being painted: moves meanwhile are ignored
  Color background = kWhite;   // the canvas's colour, what the eraser paints
  // Where the canvas lies in its view and at which scale (the front end keeps them current).
  double scale = 1.0;
  int left = 0, top = 0;
  MosaicEdit stroke;           // the stroke being painted
};

// PaintBox clicked: a Start that only matches, then an empty canvas; off hides the tab and shows
// the painting as the mosaic result (ShowPaintingAsResult). The window binds the click through
// PaintBoxToggle (ui/SaveResult.h), which first asks about unsaved edits.
void PaintBoxClick(Program& program, Control* sender);
// After a paintbrush run, the painted canvas becomes the result picture: the result view, the
// post-processing view, printing and saving show what was painted, not the bare source the
// matching-only run left. Nothing happens without a finished paintbrush run.
void ShowPaintingAsResult(Program& program);
// The canvas at the result's size in the background colour, the marks cleared, the options reset.
void SetPainter(Program& program);
// Unchecks the paint options (and with `switchOff` PaintBox, hiding the tab).
void ResetPainter(Program& program, bool switchOff);
// MaskBoxPnt, OverBoxPnt, ResizeBoxPnt, RotateBoxPnt, ShadBoxPnt clicked: the mask, shadow and
// variant pictures for painting.
void MaskPaintBoxClick(Program& program, Control* sender);
// PaintBtn1 (brush) or PaintBtn2 (eraser).
void SelectBrush(Program& program, Control* sender);
// EraserBar moved: Label30 shows its position.
void EraserBarChange(Program& program, Control* sender);
// Button2: a picture file stretched over the canvas (nearest neighbour, or Mitchell with HighQBox).
void LoadPainterPicture(Program& program, Control* sender);
// The same with a file given, false when it cannot be read.
bool LoadPainterPictureFile(Program& program, const std::string& path);

// The paintbrush's blend: the cell's part of the working source (column, row from 1; parts of
// Round(source width / cols) × Round(source height / rows)) is scaled to the tile with the
// Lanczos-3 kernel and drawn over `tile` with alpha 255 − blend weight.
void BlendCellSource(Bitmap32& tile, const Bitmap32& source, const GridQuantities& g, int column, int row);

// The mouse on the canvas view, (x, y) in view pixels.
void PainterMouseDown(Program& program);
void PainterMouseMove(Program& program, int x, int y);
void PainterMouseUp(Program& program);

// Paints or erases at view pixel (x, y) (the move handler's work while a button is held). True
// when the canvas changed.
bool PaintCells(Program& program, int x, int y);

// The eraser's half size in cell sizes for EraserBar position `position`: (7 × position − 2) / 18.
double EraserFactor(int position);

void RegisterPaintHandlers(Program& program);

}  // namespace tessarik
