#include "job/MaskHandlers.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include "core/Arith.h"
#include "imaging/MaskPictures.h"
#include "job/MultiMask.h"
#include "job/Program.h"
#include "job/TextureHandlers.h"

namespace tessarik {

std::filesystem::path CurrentMaskFile(const Program& program) {
  // TODO(start lists): once the mask list is built at start, take the file name (with its
  // extension) from that list at the combo's index instead of finding it again here.
  const ComboBox& combo = program.controls.masks.MskCombo;
  if (combo.itemIndex < 0) return {};
  const std::string name = combo.Text();
  const int occurrence =
      static_cast<int>(std::count(combo.items.begin(), combo.items.begin() + combo.itemIndex, name));
  int found = 0;
  for (const char* extension : {".bmp", ".jpg", ".png"}) {
    const std::filesystem::path file = program.folders.masks / (name + extension);
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) continue;
    if (found++ == occurrence) return file;
  }
  return {};
}

bool BlankTileWanted(const Program& program) {
  const ColorTab& c = program.controls.color;
  return c.ColBox.checked && Round(255 - c.ColzBar.position * 12.75) == 0 && !c.LumBox.checked;
}

void MaskChange(Program& program) {
  JobState& job = program.job;
  const MasksTab& m = program.controls.masks;
  job.currentMask = m.MskCombo.itemIndex + 1;
  program.window.multiMask.nextIndex = 0;
  // The flag depends on the colour options alone; it is kept current even when the mask file has
  // gone, so that flat colorizing never reads tile files.
  job.blankTile = BlankTileWanted(program);

  const std::filesystem::path file = CurrentMaskFile(program);
  if (file.empty()) return;
  std::optional<Bitmap32> picture = LoadMaskFile(file);
  if (!picture) return;  // an unreadable file counts as a vanished one: the pictures stay
  job.overlayFlag = file.filename().string().starts_with('o');
  if (program.host.ShowsViews()) program.window.maskPreview = MaskPreviewOf(*picture);
  const GridQuantities& g = program.settings.grid;
  SplitMaskPicture(std::move(*picture), job.overlayFlag, g.cellW, g.cellH, program.controls.quality.HighQBox.checked,
                   job.maskPicture, job.overlayPicture);
}

void MaskGroupShow(Program& program, Control* /*sender*/) {
  MasksTab& m = program.controls.masks;
  if ((m.MaskBox.checked || m.OverBox.checked) && !m.MultiChk.checked) {
    m.MasksGroup.height = kMasksGroupOpenHeight;
    return;
  }
  m.MasksGroup.height = kMasksGroupClosedHeight;
  m.RotMaskBox.checked = false;
  m.ResMaskBox.checked = false;
  m.AltBox.checked = false;
}

void RegisterMaskHandlers(Program& program) {
  ControlRegistry& r = program.registry;
  for (const char* name : {"OverBox", "MaskBox", "MultiChk"}) r.Bind(name, Event::Click, &MaskGroupShow);
  for (const char* name : {"MultiAlphaBox", "Multi32Box"}) r.Bind(name, Event::Click, &MultiTypeSelect);
  r.Bind("TxtCombo", Event::Change, &TxtComboChange);
  for (const char* name : {"TransBar3", "SizeBar3"}) r.Bind(name, Event::Change, &TxtBarChange);
  r.Bind("TxtBox", Event::Click, &TxtBoxClick);

  MasksTab& m = program.controls.masks;
  m.MasksGroup.height = (m.MaskBox.checked || m.OverBox.checked) && !m.MultiChk.checked ? kMasksGroupOpenHeight
                                                                                          : kMasksGroupClosedHeight;
  EnableMultiChk(program);
}

}  // namespace tessarik
