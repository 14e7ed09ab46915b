
#include <filesystem>
#include <system_error>
#include "core/Arith.h"
#include "core/Format.h"
#include "imaging/PictureIO.h"
#include "imaging/Textures.h"
#include "job/Program.h"
#include "job/Progress.h"
#include "job/TextureHandlers.h"

namespace tessarik {

namespace {

enum : int { kTxtSize = 37, kTxtTransparency = 80, kTxtApplyingTexture = 290 };

// The texture's alpha over the result: 255 − Round(2.55 × transparency), in single precision.
int TextureAlpha(int transparencyPercent) { return 255 - Round(2.55f * static_cast<float>(transparencyPercent)); }

// The preview layer's opacity: Round(255 − 2.55 × transparency). It rounds after subtracting, so
// at an exact half (50 %: 127.5) it is one above TextureAlpha.
int LayerOpacity(int transparencyPercent) { return Round(255.0f - 2.55f * static_cast<float>(transparencyPercent)); }

}  // namespace

// The file of the current texture, or an empty path when nothing is chosen.
std::filesystem::path CurrentTextureFile(const Program& program) {
  const int position = program.lists.currentTexture;
  const auto& textures = program.lists.textures;
  if (position >= 1 && position <= static_cast<int>(textures.size())) {
    return program.folders.textures / textures[static_cast<size_t>(position - 1)];
  }
  const ComboBox& combo = program.controls.masks.TxtCombo;
  if (combo.itemIndex < 0) return {};
  return program.folders.textures / (combo.Text() + ".jpg");
}

bool LoadCurrentTexture(Program& program) {
  const std::filesystem::path file = CurrentTextureFile(program);
  if (file.empty()) return false;
  Result<DecodedPicture> read = ReadPicture(file);
  if (!read) return false;
  program.job.texturePicture = std::move(read->picture);
  return true;
}

void TxtComboChange(Program& program, Control* /*sender*/) {
  program.lists.currentTexture = program.controls.masks.TxtCombo.itemIndex + 1;
  (void)LoadCurrentTexture(program);
  TxtBarChange(program, &program.controls.masks.SizeBar3);
}

void TxtBarChange(Program& program, Control* sender) {
  MasksTab& m = program.controls.masks;
  CropViewState& crop = program.window.crop;
  m.TxtTransLbl.caption = Format("%s: %d", program.Txt(kTxtTransparency).c_str(), m.TransBar3.position);
  m.TxtSizeLbl.caption = Format("%s: %2.1f", program.Txt(kTxtSize).c_str(), m.SizeBar3.position / 10.0);
  crop.textureOpacity = LayerOpacity(m.TransBar3.position);
  if (sender != nullptr && sender != &m.SizeBar3) return;

  const Bitmap32& texture = program.job.texturePicture;
  const int w = crop.picture.Width(), h = crop.picture.Height();
  const int tw = Round(static_cast<float>(m.SizeBar3.position) * static_cast<float>(w) / 10.0f);
  const int th = Round(static_cast<float>(m.SizeBar3.position) * static_cast<float>(h) / 10.0f);
  if (texture.Empty() || tw <= 0 || th <= 0) {
    crop.textureLayer = Bitmap32();
    return;
  }
  crop.textureLayer = Tiled(Resized(texture, tw, th, ResizeFilter(program.controls.quality.HighQBox.checked)), w, h);
}

void TxtBoxClick(Program& program, Control* /*sender*/) {
  program.window.crop.textureVisible = program.controls.masks.TxtBox.checked;
}

void ApplyTextureOverlay(Program& program) {
  const MasksTab& m = program.controls.masks;
  Bitmap32& result = program.job.result;
  if (m.TransBar3.position >= 100 || result.Empty()) return;
  ProgressSetStepText(program, program.Txt(kTxtApplyingTexture) + "...");
  if (program.job.texturePicture.Empty() && !LoadCurrentTexture(program)) return;
  const Bitmap32& texture = program.job.texturePicture;

  // The crop view's width makes the texture on the result as large, relative to the picture, as
  // on the preview; without a view (the command line) the crop picture's width, else the result's.
  const CropViewState& crop = program.window.crop;
  int viewWidth = crop.clientWidth > 0 ? crop.clientWidth : crop.picture.Width();
  if (viewWidth <= 0) viewWidth = result.Width();
  const float x = static_cast<float>(result.Width()) * static_cast<float>(m.SizeBar3.position) / static_cast<float>(viewWidth);
  const int tw = Round(x * static_cast<float>(texture.Width()) / 10.0f);
  const int th = Round(static_cast<float>(texture.Height()) * x / 10.0f);
  if (tw <= 0 || th <= 0) return;
  BlendTiled(result, Resized(texture, tw, th, ResizeFilter(program.controls.quality.HighQBox.checked)),
             TextureAlpha(m.TransBar3.position));
}

}  // namespace tessarik
