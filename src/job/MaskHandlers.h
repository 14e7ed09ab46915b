#pragma once

#include <filesystem>

namespace tessarik {

struct Program;
struct Control;

// Makes MskCombo's chosen entry the current mask: the current mask index, the preview MaskImage,
// the mask and overlay pictures at the current cell size, the overlay flag and the blank-tile
// flag. A chosen file that does not exist (or cannot be read) leaves the pictures and the overlay
// flag as they were. Every run begins with it, so it also makes the mask set start again from its
// first entry.
void MaskChange(Program& program);

// Clicks on OverBox, MaskBox and MultiChk: with MaskBox or OverBox checked and MultiChk not,
// MasksGroup is kMasksGroupOpenHeight high and shows the rotation and resize options; otherwise it
// is kMasksGroupClosedHeight high and RotMaskBox, ResMaskBox and AltBox are unchecked.
void MaskGroupShow(Program& program, Control* sender);

// Binds the handlers of the masks tab, the multi-mask window and the texture (all but MskCombo's,
// which the main controls bind) and brings MasksGroup and MultiChk into line with the settings.
void RegisterMaskHandlers(Program& program);

// The file of MskCombo's chosen entry in the Masks folder, or an empty path when nothing is chosen
// or no such file exists. The combo shows names without their extension; the k-th entry showing a
// name is the k-th existing file of that name in ".bmp", ".jpg", ".png" order (the order of the
// sorted mask list).
std::filesystem::path CurrentMaskFile(const Program& program);

// Colorizing on at full strength without keeping lightness: every tile would become the flat
// cell colour, so the renderer reads no tile files.
bool BlankTileWanted(const Program& program);

}  // namespace tessarik
