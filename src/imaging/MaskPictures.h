// The current mask or overlay as the two cell-sized pictures the renderer composes with.
//
//  - Mask picture (used with MaskBox): grey, one cell (cellW × cellH). A black pixel shows the
//    tile, white hides it. From a mask file it is the file's picture; from an overlay file the
//    overlay's alpha as grey (R = G = B = alpha, opaque).
//  - Overlay picture (used with OverBox): one cell with alpha. From an overlay file the file's
//    picture; from a mask file fully transparent white, so that multiplying it changes nothing.
//
// Files live in the Masks folder. A name beginning with a lower-case "o" is an overlay; every
// other name (a capital "O" included) is a mask. PNG files are read with their alpha, the colour
// flattened onto white; other files are read as they are.
//
// The mask set of the multi-mask window (MultiMask.h) and the texture (Textures.h) have units of
// their own; RegisterMaskHandlers binds the handlers of all three.
#pragma once

#include <filesystem>
#include <optional>

#include "imaging/Bitmap32.h"

namespace tessarik {

struct Program;
struct Control;

inline constexpr int kMasksGroupOpenHeight = 190;    // MasksGroup with the rotation and resize options
inline constexpr int kMasksGroupClosedHeight = 86;   // MasksGroup without them

// Makes MskCombo's chosen entry the current mask: the current mask index, the preview MaskImage,
// the mask and overlay pictures at the current cell size, the overlay flag and the blank-tile
// flag. A chosen file that does not exist (or cannot be read) leaves the pictures and the overlay
// flag as they were. Every run begins with it, so it also makes the mask set start again from its
// first entry.
void MaskChange(Program& program);

// A mask or overlay file as the program uses it: PNG colour flattened onto white with its alpha
// kept, other formats as read. Nothing when the file is missing or unreadable.
std::optional<Bitmap32> LoadMaskFile(const std::filesystem::path& file);

// The preview MaskImage of a loaded mask file: its colour flattened onto white, opaque.
Bitmap32 MaskPreviewOf(const Bitmap32& loaded);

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

// A mask file's picture as read (PNG colour flattened onto white, alpha kept) and resized to
// w × h, split into the mask and the overlay picture as described above.
void SplitMaskPicture(Bitmap32 picture, bool overlay, int w, int h, bool highQuality, Bitmap32& mask,
                      Bitmap32& overlayPicture);

}  // namespace tessarik
