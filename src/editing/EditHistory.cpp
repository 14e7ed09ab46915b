/*
 * Keeps edits as before/after snapshots in a deque, with done_ counting those in effect. Undo and
 * Redo only move that count and hand back the edit, and the caller writes one of its sides back
 * with ApplyPatch. SavePatch must run before an area is redrawn and CompletePatch after, on the
 * same picture.
 */
#include "editing/EditHistory.h"

#include <algorithm>
#include <utility>

#include "imaging/Functions32.h"

namespace tessarik {

int64_t MosaicEdit::Bytes() const {
  int64_t bytes = static_cast<int64_t>(cells.size() * sizeof(CellChange) + marks.size() * sizeof(MarkChange));
  for (const PixelPatch& patch : patches) bytes += static_cast<int64_t>(patch.before.ByteSize() + patch.after.ByteSize());
  return bytes;
}

PixelPatch SavePatch(const Bitmap32& picture, int left, int top, int w, int h) {
  const int x0 = std::max(0, left), y0 = std::max(0, top);
  // Clipping example: left -5 and w 20 on a 100-pixel-wide picture give x0 = 0 and x1 = 15, so the
  // patch starts at 0 and is 15 wide.
  const int x1 = std::min(picture.Width(), left + w), y1 = std::min(picture.Height(), top + h);
  PixelPatch patch;
  patch.left = x0;
  patch.top = y0;
  if (x1 > x0 && y1 > y0) patch.before = CropRect(picture, x0, y0, x1 - x0, y1 - y0);
  return patch;
}

void CompletePatch(PixelPatch& patch, const Bitmap32& picture) {
  if (patch.before.Empty()) return;
  patch.after = CropRect(picture, patch.left, patch.top, patch.before.Width(), patch.before.Height());
}

void ApplyPatch(const PixelPatch& patch, const Bitmap32& side, Bitmap32& picture) {
  if (!side.Empty()) CopyRect(picture, patch.left, patch.top, side);
}

void EditHistory::Record(MosaicEdit edit) {
  while (edits_.size() > done_) {
    bytes_ -= edits_.back().Bytes();
    edits_.pop_back();
  }
  bytes_ += edit.Bytes();
  edits_.push_back(std::move(edit));
  ++done_;
  // The oldest edits go first; the newest is kept whatever its size.
  while (bytes_ > limit_ && edits_.size() > 1) {
    bytes_ -= edits_.front().Bytes();
    edits_.pop_front();
    // Every dropped front edit was in effect, so done_ falls with it, and it stays at least 1.
    --done_;
  }
}

const MosaicEdit* EditHistory::Undo() {
  if (!CanUndo()) return nullptr;
  return &edits_[--done_];
}

const MosaicEdit* EditHistory::Redo() {
  if (!CanRedo()) return nullptr;
  return &edits_[done_++];
}

void EditHistory::Clear() {
  edits_.clear();
  bytes_ = 0;
  done_ = 0;
}

}  // namespace tessarik
