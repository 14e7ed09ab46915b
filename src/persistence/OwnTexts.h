// Texts the language files do not hold: words of this program's own (the stopped-run messages,
// captions of controls the language files leave unnamed). Each has an English and a German form;
// any other language reads the English one.
#pragma once

#include <string>
#include <string_view>

namespace tessarik {

enum class OwnText {
  RunStopped,           // status text after a run the user stopped
  SaveStoppedQuestion,  // Save mosaic after a stopped run
  // Computing a library's data when most of its pictures are not found (a format: the number not
  // found, the number listed, the library's name, one missing path)
  MissingPicturesQuestion,
  UnsavedEditsQuestion,  // an edited mosaic not saved is about to be replaced
  ReportsSaved,          // status after a run wrote its reports (a format: the files' names, the folder)
  CurrentLibraryDeleted,  // status after deleting the library in use (a format: its name)
  MergeWithItself,        // the merge window was given the same library twice
  CopyFolderMissing,      // the folder chooser gave no existing folder for resized copies (a format: the path)
  CopyFolderHoldsPictures,  // resized copies would go beside the pictures they are made of (a format: the path)
  CopiesQuestion,         // before writing resized copies (a format: their number, the folder)
  OwnTilesQuestion,       // the first Start with the built-in library: where the tiles come from
  OwnTilesFolderTitle,    // the folder chooser of that question
  Count
};

// The text `id` in `language` (a language file's name: "English", "Deutsch", ...).
const std::string& OwnTextIn(std::string_view language, OwnText id);

// A caption or tooltip of the window that the language files do not name (group titles without a
// control of their own, the colour buttons' tooltip, ...), given in English, in `language`. A
// text the table does not hold comes back as given.
std::string OwnWordIn(std::string_view language, std::string_view english);

// The name of month 0..11 in `language` (the date panel's long date).
std::string_view MonthNameIn(std::string_view language, int month);

}  // namespace tessarik
