// The history of edits to a finished mosaic, for undo and redo.
//
// An edit is recorded as what it changed: the cells whose tile changed (their recorded rank and
// tile before and after) and, for every area of the picture it redrew, that area's pixels before
// and after. Undo puts the "before" side back, redo the "after" side; neither runs the edit
// again. Memory is bounded: only the redrawn areas are kept, and the oldest edits are dropped
// once the history holds more than its limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "imaging/Bitmap32.h"

namespace tessarik {

struct CellChange {
  int cell = 0;  // the cell's number in the layout
  int rankBefore = 0, rankAfter = 0;
  int tileBefore = 0, tileAfter = 0;
};

struct PixelPatch {
  int left = 0, top = 0;  // where the area lies in the picture
  Bitmap32 before, after;
};

// A cell of the paintbrush canvas painted (1) or erased (0).
struct MarkChange {
  int cell = 0;
  uint8_t before = 0, after = 0;
};

struct MosaicEdit {
  std::vector<CellChange> cells;
  std::vector<PixelPatch> patches;  // in the order they were taken; they may overlap
  bool painter = false;             // the patches are the paintbrush canvas's, not the result's
  std::vector<MarkChange> marks;

  int64_t Bytes() const;
};

// Copies the area (left, top, w × h) of `picture`, clipped to it, as the "before" side of a patch.
PixelPatch SavePatch(const Bitmap32& picture, int left, int top, int w, int h);
// Takes the same area of `picture` as the patch's "after" side.
void CompletePatch(PixelPatch& patch, const Bitmap32& picture);
// Writes one side of the patch back into `picture`.
void ApplyPatch(const PixelPatch& patch, const Bitmap32& side, Bitmap32& picture);

class EditHistory {
 public:
  static constexpr int64_t kDefaultLimit = int64_t{256} << 20;  // bytes of pixels kept

  explicit EditHistory(int64_t limit = kDefaultLimit) : limit_(limit) {}

  // A new edit; the edits undone before it can no longer be redone.
  void Record(MosaicEdit edit);
  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < edits_.size(); }
  // The edit to undo (and steps back over it); nullptr when there is none.
  const MosaicEdit* Undo();
  // The edit to redo (and steps forward over it); nullptr when there is none.
  const MosaicEdit* Redo();
  void Clear();
  size_t Size() const { return edits_.size(); }

 private:
  int64_t limit_;
  int64_t bytes_ = 0;
  std::deque<MosaicEdit> edits_;
  size_t done_ = 0;  // edits_[0 .. done_ - 1] are in effect
};

}  // namespace tessarik
