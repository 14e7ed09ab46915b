// The built-in pictures the program falls back on or shows as backgrounds, selected by name:
//
//   "Emergency"   800 × 600  a sunset landscape: the source picture when no recent one exists
//   "aMask"       256 × 256  a black disc with a soft edge to white: the default mask
//                            (a black mask pixel shows the tile, white hides it)
//   "tMask"       512 × 512  a light canvas weave that repeats seamlessly: the default texture
//   "Chessboard"  512 × 512  32-pixel squares of grey 204 (top-left) and 153: the background
//                            behind a source picture with transparency
//
// The pictures are drawn by the program's own code on first use and kept for the rest of the
// process. Drawing is deterministic (fixed hashing, no random generator, no clock), so every load
// gives the same pixels. Every pixel is opaque (alpha 255). Safe to call from several threads.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/Result.h"
#include "imaging/Bitmap32.h"

namespace tessarik {

// A copy of the built-in picture `name` (exact, case-sensitive); an unknown name is an error that
// names it.
Result<Bitmap32> LoadArtworkPicture(const std::string& name);

// The same picture drawn afresh, bypassing the kept copy: for measuring and checking the drawing.
Result<Bitmap32> DrawArtworkPicture(const std::string& name);

// The names LoadArtworkPicture accepts, in the order of the table above.
std::vector<std::string> ArtworkNames();

// Writes the built-in picture `name` as a JPEG file (quality 90, 96 dots per inch), creating its
// folder when needed; atomically, so a failure leaves no half-written file.
Status WriteArtworkFile(const std::string& name, const std::filesystem::path& file);

}  // namespace tessarik
