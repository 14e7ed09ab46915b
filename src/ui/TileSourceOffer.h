// Where a new user's tiles come from. A fresh installation has only the built-in library, the three
// textures written at the first start, and a mosaic of them is a checkerboard that has nothing to do
// with the picture. Before such a run the Start button (and so the wizard, which has no library
// step) asks once where the tiles should come from: a library made of a folder of the user's
// pictures, tiles cut from the picture itself (as the command line's demo does), or the textures.
// The answer is remembered in the settings store (`TilesOffered`), so the question comes once.
#pragma once

namespace tessarik {

struct Program;

// The buttons of the question, in order.
enum class TileSourceChoice { LibraryOfFolder = 0, TilesFromPicture = 1, BuiltInTextures = 2 };

// Whether the library in use is the built-in one (EmergencyLib).
bool BuiltInLibraryInUse(const Program& program);

// Asks, when the built-in library is in use, the tiles are not cut from the picture already and
// the question has not been answered before; then does what was chosen: a library of the chosen
// folder (and its subfolders) is made, made current and stored as the library of the next start;
// or the Specials tab's "Make tiles from the source picture" is ticked. True when the run may go
// on; false when the user cancelled the question or the folder chooser, or no library could be
// made of the folder (the error was shown): the question then comes again at the next Start.
bool OfferOwnTiles(Program& program);

}  // namespace tessarik
