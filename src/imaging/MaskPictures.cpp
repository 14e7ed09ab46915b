#include "imaging/MaskPictures.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <system_error>

#include "core/Arith.h"
#include "imaging/Functions32.h"
#include "imaging/MultiMask.h"
#include "imaging/PictureIO.h"
#include "imaging/Textures.h"
#include "ui/Program.h"

namespace tessarik {

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::tolower(ch); });
  return text;
}

// Flattens the colour onto white where the picture is transparent; the alpha stays.
void FlattenOntoWhite(Bitmap32& picture) {
  Pixel32* p = picture.Data();
  for (int64_t i = 0, n = picture.PixelCount(); i < n; ++i) {
    const int a = p[i].a;
    const int white = 255 * (255 - a);
    p[i].r = static_cast<uint8_t>((p[i].r * a + white + 127) / 255);
    p[i].g = static_cast<uint8_t>((p[i].g * a + white + 127) / 255);
    p[i].b = static_cast<uint8_t>((p[i].b * a + white + 127) / 255);
  }
}

}  // namespace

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

void SplitMaskPicture(Bitmap32 picture, bool overlay, int w, int h, bool highQuality, Bitmap32& mask,
                      Bitmap32& overlayPicture) {
  Resize(picture, w, h, ResizeFilter(highQuality));
  if (overlay) {
    mask.SetSize(picture.Width(), picture.Height());
    const Pixel32* in = picture.Data();
    Pixel32* out = mask.Data();
    for (int64_t i = 0, n = picture.PixelCount(); i < n; ++i) out[i] = Pixel32{in[i].a, in[i].a, in[i].a, 255};
    overlayPicture = std::move(picture);
  } else {
    mask = std::move(picture);
    overlayPicture.SetSize(w, h, Pixel32{255, 255, 255, 0});
  }
}

std::optional<Bitmap32> LoadMaskFile(const std::filesystem::path& file) {
  Result<DecodedPicture> read = ReadPicture(file);
  if (!read) return std::nullopt;
  if (Lower(file.extension().string()) == ".png") FlattenOntoWhite(read->picture);
  return std::move(read->picture);
}

Bitmap32 MaskPreviewOf(const Bitmap32& loaded) {
  Bitmap32 preview = loaded;
  Pixel32* p = preview.Data();
  for (int64_t i = 0, n = preview.PixelCount(); i < n; ++i) p[i].a = 255;  // the colour is flattened already
  return preview;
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
  program.window.maskPreview = MaskPreviewOf(*picture);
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
  for (const char* name : {"MultiMaskBtn", "MultiOKBtn", "MultiCancelBtn"}) r.Bind(name, Event::Click, &ShowMultimask);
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
