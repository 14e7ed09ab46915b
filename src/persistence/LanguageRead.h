// Language files and the captions they feed.
//
// A language file is "<name>.lan" in the Languages folder: an INI text in UTF-8 (no byte order
// mark needed; one is accepted), read with the INI rules of IniFile.h: section and key names match
// without regard to case, a value is the text after the first "=" without surrounding blanks, and
// no escape sequences are interpreted. Four sections fill the text table:
//
//   [interface]  keys 1..179     [dynamic]  keys 180..217
//   [messages]   keys 218..321   [temporary] keys 350..400
//
// A key is the entry number in decimal without leading zeros ("0180" fills nothing). A key that is
// missing leaves its entry empty, whatever the previous language held; entries 322..349 are never
// read. Language files are only read, never written.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/Result.h"
#include "persistence/Folders.h"

namespace tessarik {

class TextTable;
class IniFile;

// One line of the caption table: the controls that show entry `entry`, written as
// prefix + entry + suffix.
struct CaptionLine {
  int entry;
  std::vector<std::string> controls;
  std::string prefix;
  std::string suffix;
};

// The main window's caption table, in the order it is applied.
const std::vector<CaptionLine>& MainCaptionTable();
// The print options window's caption table.
const std::vector<CaptionLine>& PrintCaptionTable();

// The controls PadCaptions pads, in order, with their number of leading blanks.
struct PaddedControl {
  std::string name;
  int blanks;
};
const std::vector<PaddedControl>& PaddedControls();

// The entries of the matching method list, in list order.
inline constexpr int kMethodEntries[] = {153, 154, 155, 166, 214, 215};

// Fills the whole table from a parsed language file: every entry 1..400 is set (empty where the
// file has no key), then the dialog texts are copied.
void ReadLanguageTexts(const IniFile& file, TextTable& texts);

// Whether a parsed file is a language file at all: it has one of the four sections. A damaged or
// binary file has none.
bool HoldsLanguageTexts(const IniFile& file);

// The language file of a language name.
std::filesystem::path LanguageFile(const Folders& folders, const std::string& name);





// The language names (file names without ".lan") of the Languages folder, sorted by byte value.
// A missing folder gives an empty list.
std::vector<std::string> BuildLanguageList(const Folders& folders);

}  // namespace tessarik
