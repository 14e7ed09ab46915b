// The texture: a picture from the Textures folder, chosen with TxtCombo, previewed as the crop
// view's texture layer and laid over the finished mosaic (TxtBox).
//
// Conventions:
//  - TransBar3 is the transparency in percent (100: the texture does not show); the texture's
//    alpha is A = 255 − Round(2.55 × TransBar3).
//  - SizeBar3 is the size in tenths (2..20).
//  - Textures are repeated from the top-left corner; copies that reach past the picture's right
//    or bottom edge are cut there.
#pragma once

#include "imaging/Bitmap32.h"

namespace tessarik {


// `tile` repeated over `picture` from its top-left corner, blended with alpha `alpha` (0..255) as
// above. An empty tile changes nothing.
void BlendTiled(Bitmap32& picture, const Bitmap32& tile, int alpha);

// A w × h picture covered by copies of `tile` from its top-left corner (plain copies, alpha
// included); empty when the tile or the size is empty.
Bitmap32 Tiled(const Bitmap32& tile, int w, int h);

}  // namespace tessarik
