// Editing a finished mosaic: selecting a cell in the result view, its best substitutes, changing
// its tile (or that tile everywhere), rebuilding from the recorded choices, undo and redo.
//
// Everything reads the candidate table, the chosen tiles and the cell layout the run left behind,
// and redraws cells through the engine's RenderCells with the settings the mosaic was built with.
// Cells are the layout's: for a grid, column by column; for an adaptive mosaic, the drawn cells,
// each with its own box and level.
#pragma once

#include <optional>
#include <vector>

#include "editing/EditHistory.h"
#include "engine/RunSettings.h"
#include "imaging/Bitmap32.h"

namespace tessarik {

struct Program;
struct Control;

// The size of the substitute thumbnail grid for a Variety V: min(5, Round(2V / 3)) columns,
// min(4, Round(2V / 4)) rows.
struct SubstituteGridSize {
  int cols = 0, rows = 0;
};
SubstituteGridSize SubstituteGrid(int variety);

struct EditingState {
  std::optional<RunSettings> builtWith;  // the settings of the finished mosaic being edited
  bool adaptive = false;                 // it is an adaptive mosaic
  int finestSide = 0;                    // its level-1 cell size (adaptive)
  int selected = 0;                      // the selected cell, 0 for none
  int previous = 0;                      // the cell whose pictures are shown
  int column = 0, row = 0, level = 0;    // the selected cell's place (1-based) and level
  int pickedRank = 0;                    // the substitute picked in the grid, 0 for none
  SubstituteGridSize grid;
  int thumbSize = 0;                     // t, the side of a thumbnail
  Bitmap32 oldImage, editImage, newImage;  // "Old", the substitutes, "New"
  EditHistory history;
  bool unsaved = false;                  // edits since the mosaic was built or saved
  // Per cell (from 1) the rank matching gave it: a cell whose recorded rank differs was changed by
  // hand. Rebuilding from the recorded choices keeps it, as the run repeats those choices.
  std::vector<int> matchedRanks;
};

// After a complete run: the mosaic may now be edited with the settings it was built with; the
// previous mosaic's selection and history are gone.
void RecordBuiltMosaic(Program& program, const RunSettings& settings);
// Whether cell `cell` shows another tile than matching chose for it (an edit changed it).
bool ChangedByHand(const Program& program, int cell);
// The mosaic can no longer be edited (a stopped or failed run, a new picture in the view).
void ForgetBuiltMosaic(Program& program);

// The cell under result picture pixel (x, y) and its place; nullopt when there is none. The strip
// just left of or above the mosaic area counts as the first column or row.
struct CellPlace {
  int cell = 0, column = 0, row = 0, level = 0;
};
std::optional<CellPlace> LocateCell(const Program& program, int x, int y);
// The cell at grid column and row (1-based; for adaptive mosaics the finest grid's), 0 for none.
int CellAt(const Program& program, int column, int row);

// Shift held over the result view at view pixel (x, y): selects the cell there and shows its tile
// and substitutes. Needs a complete rectangular mosaic and the view at scale 1.
void SelectCellAt(Program& program, int viewX, int viewY);
// Selects cell `cell` as SelectCellAt does once it has found it. False when it shows no tile.
bool SelectCell(Program& program, int cell);
// Shift held over the substitute grid at (x, y) of its 128 × 96 box: picks that substitute.
void PickSubstituteAt(Program& program, int x, int y);
// Picks the substitute of rank `rank` of the selected cell; false when there is none.
bool PickSubstitute(Program& program, int rank);

// "Change selected" / "Change all": the selected cell (or every cell of its level showing its tile)
// takes the picked substitute. Each change is one edit of the history.
void SubstituteCell(Program& program, Control* sender);
bool ApplySubstitute(Program& program, bool all);
// "Rebuild full mosaic": the whole run again with every cell at its recorded rank.
void RebuildFullMosaic(Program& program, Control* sender);
// Edit > Undo and Edit > Redo.
void UndoEdit(Program& program, Control* sender);
void RedoEdit(Program& program, Control* sender);
// The Edit menu's items enabled as the history allows.
void UpdateEditMenu(Program& program);

}  // namespace tessarik
