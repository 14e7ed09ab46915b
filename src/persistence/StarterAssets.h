// The masks, overlays and textures a new installation starts with, drawn by the program's own code:
//
//   masks (grey JPEG, 256 × 256; black shows the tile, white hides it)
//     "a_Circle.jpg"          the built-in "aMask": a disc with a soft edge
//     "a_Rounded square.jpg"  a square with rounded corners
//     "a_Hexagon.jpg"         a regular hexagon, flat top and bottom
//     "a_Heart.jpg"           a heart
//   overlays (PNG with alpha, 256 × 256; opaque at the border, transparent inside; the renderer
//   multiplies them onto the tile, so they tint and shade it and never brighten it)
//     "o32_Frame.png"         a gilt picture frame with a rounded moulding
//     "o32_Bevel.png"         a bevelled edge lit from the upper left
//   textures (JPEG, 512 × 512, repeating without a seam, light and low in contrast)
//     "t_Canvas.jpg"          the built-in "tMask": a canvas weave
//     "t_Paper.jpg"           rag paper with fibres
//     "t_Brushed metal.jpg"   brushed steel with fine horizontal grain
//
// Drawing is deterministic (fixed hashing, no random generator, no clock).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/Result.h"
#include "imaging/Bitmap32.h"

namespace tessarik {

// The file names above, in the order given.
std::vector<std::string> StarterMaskFiles();
std::vector<std::string> StarterTextureFiles();

// The picture of a starter file (exact name); an unknown name is an error that names it.
Result<Bitmap32> DrawStarterPicture(const std::string& file);

// Writes the starter file `file` into `folder` (created when needed): JPEG quality 90 at 96 dots per
// inch, or PNG with alpha for ".png" names; atomically.
Status WriteStarterFile(const std::string& file, const std::filesystem::path& folder);

// Whether `folder` holds a file the mask list takes ("o32_*.png", "o32_*.bmp", "a_*.jpg",
// "b_*.jpg", without regard to case), or a texture ("*.jpg").
bool FolderHoldsMask(const std::filesystem::path& folder);
bool FolderHoldsTexture(const std::filesystem::path& folder);

}  // namespace tessarik
