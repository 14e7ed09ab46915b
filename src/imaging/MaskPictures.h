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


inline constexpr int kMasksGroupOpenHeight = 190;    // MasksGroup with the rotation and resize options
inline constexpr int kMasksGroupClosedHeight = 86;   // MasksGroup without them

// A mask or overlay file as the program uses it: PNG colour flattened onto white with its alpha
// kept, other formats as read. Nothing when the file is missing or unreadable.
std::optional<Bitmap32> LoadMaskFile(const std::filesystem::path& file);

// The preview MaskImage of a loaded mask file: its colour flattened onto white, opaque.
Bitmap32 MaskPreviewOf(const Bitmap32& loaded);

// A mask file's picture as read (PNG colour flattened onto white, alpha kept) and resized to
// w × h, split into the mask and the overlay picture as described above.
void SplitMaskPicture(Bitmap32 picture, bool overlay, int w, int h, bool highQuality, Bitmap32& mask,
                      Bitmap32& overlayPicture);

}  // namespace tessarik
