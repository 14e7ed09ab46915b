// Saving the result view's picture (File > Save mosaic) or the paintbrush view's picture (File >
// Save paintbrush) through one save dialog. The file's format follows the filter chosen in the
// dialog (2 = Bitmaps: BMP; 1 = All and 3 = Jpeg: JPEG) and its name's extension is made to
// match. Written pictures are 24-bit with the print density (300 dots per inch); JPEG files have
// quality 95. Files are written atomically: a failed write leaves nothing behind.
#pragma once

#include <filesystem>
#include <string>

#include "core/AtomicFile.h"
#include "core/Result.h"
#include "imaging/Bitmap32.h"

namespace tessarik {

struct Program;
struct Control;

// The save dialog's filter; positions 1 All, 2 Bitmaps, 3 Jpeg.
inline constexpr char kSavePictureFilter[] =
    "All (*.jpg;*.bmp)|*.jpg;*.bmp|Bitmaps (*.bmp)|*.bmp|Jpeg (*.jpg)|*.jpg";
constexpr int kSaveFilterBitmaps = 2;
constexpr int kSaveJpegQuality = 95;

enum class MosaicFileType { Jpeg, Bmp };

// Writes a mosaic as the program saves it, for the window and the command line alike: JPEG at
// quality 95 or 24-bit BMP, with `dotsPerInch`, alpha dropped. The rows are encoded straight from
// the picture into a temporary file beside `file` that replaces it only when complete: no copy of
// the picture and no buffer of the whole file are made. A file the user named is written through a
// symbolic link; one the program names replaces a link there.
Status SaveMosaicPicture(const std::filesystem::path& file, const Bitmap32& picture, MosaicFileType type,
                         int dotsPerInch, PathOrigin origin = PathOrigin::User);

// Replaces the name's extension (the text from the last period of its last path component on, if
// any) by ".bmp" for filter position 2, else ".jpg". False, and the name untouched, when it is
// empty.
bool ApplyPictureExtension(std::string& name, int filterIndex);

// File > Save mosaic (`Savemosaic1`) or File > Save paintbrush (`Savepaintbrush1`). Cancelling the
// dialog writes nothing; a write failure is shown with its reason. The chosen filter position is
// kept for the next save.
void SaveResult(Program& program, Control* sender);

// Before a new run, another picture or the end of the program replaces a mosaic with edits that
// were not saved: asks whether to save them (the save dialog), discard them, or cancel. True when
// the caller may go on. Hosts that ask nobody go on at once.
bool KeepEditsOrGoOn(Program& program);

// " Activate paintbrush" (PaintBox) clicked: switching it on replaces the mosaic by a matching-only
// run, so unsaved edits are first saved or given up as for Start; cancelling leaves the box
// unchecked and the mosaic as it was. Then PaintBoxClick.
void PaintBoxToggle(Program& program, Control* sender);

// The Start button: CreateMosaic, once unsaved edits are saved or given up and, with the built-in
// library, the user has said where the tiles come from (OfferOwnTiles).
void StartClick(Program& program, Control* sender);

}  // namespace tessarik
