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
// TODO(masks): still to come here: MultiMaskChange (a mask set entry as the current mask, with the
// shadow picture and the variant caches rebuilt), MaskGroupShow, the multi-mask window with its
// two thumbnail lists, the mask preview MaskImage, and the texture (TxtComboChange, TxtBarChange
// and laying the texture over the finished mosaic).
#pragma once

#include <filesystem>

#include "imaging/Bitmap32.h"

namespace tessarik {

struct Program;

// Makes MskCombo's chosen entry the current mask: the current mask index, the mask and overlay
// pictures at the current cell size, the overlay flag and the blank-tile flag. A chosen file that
// does not exist (or cannot be read) leaves the two pictures and the overlay flag as they were.
void MaskChange(Program& program);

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
