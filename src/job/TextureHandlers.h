#pragma once

#include <filesystem>

namespace tessarik {

struct Program;
struct Control;

// Change of TxtCombo (and after each new source): the chosen entry of the texture list becomes the
// current texture, read from the Textures folder into job.texturePicture (a file that cannot be
// read leaves the previous picture), then TxtBarChange runs as for SizeBar3.
void TxtComboChange(Program& program, Control* sender);

// Change of TransBar3 or SizeBar3: both labels and the texture layer's opacity; when SizeBar3
// changed (or `sender` is nullptr) the texture layer is made again: the texture resized to
// Round(SizeBar3 × W / 10) × Round(SizeBar3 × H / 10), W × H the crop view picture's size, and
// repeated over a W × H picture.
void TxtBarChange(Program& program, Control* sender);

// Click on TxtBox: the crop view shows its texture layer while the box is checked.
void TxtBoxClick(Program& program, Control* sender);

// Lays the texture over job.result after the blend when TransBar3 is below 100. It does not look at
// TxtBox: the rectangular pipeline calls it only when TxtBox is checked, the circular pipeline
// always (its result gets the texture whenever the transparency is below 100). The progress window's second line names the step; the texture is scaled by
// x = result width × SizeBar3 / crop view width to Round(x × texture width / 10) ×
// Round(x × texture height / 10), repeated over the whole result (margins included) and blended
// with alpha A: result = (A × texture + (255 − A) × result) / 255 per colour channel, rounded to
// nearest; the result's alpha stays.
void ApplyTextureOverlay(Program& program);

}  // namespace tessarik
