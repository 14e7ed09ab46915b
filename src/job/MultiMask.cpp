/*
 * Keeps the multi-mask window's lists and turns entries of the mask set into the current mask.
 * MultiTypeSelect fills `left` from the Masks folder and seeds `right` and `maskSet` with its
 * first file; AddToSet and RemoveFromSet edit only `right`. AdvanceMultiMask walks `maskSet` in a
 * cycle through `nextIndex` and hands each index to MultiMaskChange. MultiMaskChange reloads that
 * file and rebuilds the job's mask, overlay and shadow pictures and their variant caches from the
 * current mask and quality controls.
 */
#include "job/MultiMask.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/FolderListing.h"
#include "imaging/Functions32.h"
#include "imaging/MaskPictures.h"
#include "job/MaskHandlers.h"
#include "job/Program.h"

namespace tessarik {

namespace fs = std::filesystem;

namespace {

// The paths of the mask folder's files with the extension, in byte order of their names.
std::vector<std::string> MaskFilesWithExtension(const fs::path& folder, std::string_view extension) {
  // Each name is joined onto the folder, so the result holds full paths in the order
  // FileNamesWithExtension returns the names.
  std::vector<std::string> paths;
  for (const std::string& name : FileNamesWithExtension(folder, {extension})) paths.push_back((folder / name).string());
  return paths;
}


}  // namespace

// The three angle bars give the start angle, end angle and smallest percent; HighQBox picks the
// resize filter.
VariantSettings CurrentVariantSettings(const Program& p) {
  const MasksTab& m = p.controls.masks;
  VariantSettings settings;
  settings.startAngle = m.AngBar1.position;
  settings.endAngle = m.AngBar2.position;
  settings.smallestPercent = m.AngBar3.position;
  settings.resize = m.ResMaskBox.checked;
  settings.rotate = m.RotMaskBox.checked;
  settings.filter = ResizeFilter(p.controls.quality.HighQBox.checked);
  return settings;
}

std::vector<std::string> MultiMaskFiles(const Program& program, bool overlays) {
  if (!overlays) return MaskFilesWithExtension(program.folders.masks, ".jpg");
  // For overlays the ".bmp" files come first and the ".png" files follow, each group in its own
  // order; the two groups are not sorted together.
  std::vector<std::string> files = MaskFilesWithExtension(program.folders.masks, ".bmp");
  for (std::string& png : MaskFilesWithExtension(program.folders.masks, ".png")) files.push_back(std::move(png));
  return files;
}

void MultiMaskChange(Program& program, int index) {
  const MultiMaskState& state = program.window.multiMask;
  // The index is checked against `maskSet`, the renderer's set, not against the right list being
  // edited.
  if (index < 0 || index >= static_cast<int>(state.maskSet.size())) return;
  const fs::path file = state.maskSet[static_cast<size_t>(index)];
  std::error_code error;
  // The error_code overload makes a missing or unreadable path return false instead of throwing,
  // so a file that has gone changes nothing.
  if (!fs::is_regular_file(file, error)) return;
  std::optional<Bitmap32> picture = LoadMaskFile(file);
  if (!picture) return;

  JobState& job = program.job;
  const MasksTab& m = program.controls.masks;
  const GridQuantities& g = program.settings.grid;
  // The overlay flag is set before the split because SplitMaskPicture is given it to decide how to
  // divide the picture.
  job.overlayFlag = program.controls.window.Multi32Box.checked;
  job.blankTile = BlankTileWanted(program);
  // The preview must be taken here, before the next call moves the picture away.
  program.window.maskPreview = MaskPreviewOf(*picture);
  SplitMaskPicture(std::move(*picture), job.overlayFlag, g.cellW, g.cellH, program.controls.quality.HighQBox.checked,
                   job.maskPicture, job.overlayPicture);

  // The shadow follows the mask's outline only while MaskBox is checked; otherwise it gets no
  // mask.
  if (m.ShadBox.checked) {
    MakeShadowPicture(job.shadowPicture, g.cellW, g.cellH, g.shadowSize, m.MaskBox.checked ? &job.maskPicture : nullptr);
  }
  // With neither resize nor rotate checked the variant caches are not touched here.
  if (m.ResMaskBox.checked || m.RotMaskBox.checked) {
    const VariantSettings settings = CurrentVariantSettings(program);
    if (m.MaskBox.checked) BuildVariantCache(job.maskPicture, job.maskVariants, VariantKind::Mask, settings);
    if (m.OverBox.checked) BuildVariantCache(job.overlayPicture, job.overlayVariants, VariantKind::Overlay, settings);
    // An empty shadow picture gets no variant cache.
    if (m.ShadBox.checked && !job.shadowPicture.Empty()) {
      BuildVariantCache(job.shadowPicture, job.shadowVariants, VariantKind::Shadow, settings);
    }
  }
}

void AdvanceMultiMask(Program& program) {
  MultiMaskState& state = program.window.multiMask;
  const int count = static_cast<int>(state.maskSet.size());
  if (count == 0) return;
  // A `nextIndex` left outside the set, for example after the set shrank, starts the cycle again
  // at 0.
  if (state.nextIndex < 0 || state.nextIndex >= count) state.nextIndex = 0;
  const int index = state.nextIndex;
  // With 3 entries and `nextIndex` 2, entry 2 is used and `nextIndex` becomes 0.
  state.nextIndex = (index + 1) % count;
  MultiMaskChange(program, index);
}

void EnableMultiChk(Program& program) {
  CheckBox& multiChk = program.controls.masks.MultiChk;
  multiChk.enabled = program.window.multiMask.maskSet.size() >= 2;
  if (!multiChk.enabled) multiChk.checked = false;
}

void MultiTypeSelect(Program& program, Control* /*sender*/) {
  MultiMaskState& state = program.window.multiMask;
  state.overlays = program.controls.window.Multi32Box.checked;
  state.left = MultiMaskFiles(program, state.overlays);
  state.right.clear();
  if (!state.left.empty()) state.right.push_back(state.left.front());
  // The set takes the new right list at once, and the cycle restarts at its first entry.
  state.maskSet = state.right;
  state.nextIndex = 0;
}

bool AddToSet(Program& program, int leftIndex) {
  MultiMaskState& state = program.window.multiMask;
  if (leftIndex < 0 || leftIndex >= static_cast<int>(state.left.size())) return false;
  // A file already in the right list is appended again, so a set may hold duplicates.
  state.right.push_back(state.left[static_cast<size_t>(leftIndex)]);
  return true;
}

bool RemoveFromSet(Program& program, int rightIndex) {
  MultiMaskState& state = program.window.multiMask;
  // A right list of one entry is kept as it is, whatever the index.
  if (state.right.size() <= 1 || rightIndex < 0 || rightIndex >= static_cast<int>(state.right.size())) return false;
  state.right.erase(state.right.begin() + rightIndex);
  return true;
}

}  // namespace tessarik
