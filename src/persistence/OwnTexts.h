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
