// The program's language: the text table read from a language file and the captions of the main
// window and the print window set from it.
#pragma once

#include <string>

#include "core/Result.h"

namespace tessarik {

struct Program;

// Reads `name`.lan into the text table, copies the dialog texts, sets the main window's captions,
// refills MethodBox (keeping the chosen method; the first on the first load) and pads the captions.
// A file that is missing, cannot be read or holds none of the four sections (a damaged or binary
// file) changes nothing: the error names the file, and the present texts and captions stay.
Status LoadLanguage(Program& program, const std::string& name);

// Sets the captions of the print options window's controls.
void ApplyPrintWindowTexts(Program& program);

// Puts its blanks in front of each padded control's caption, unless the caption already begins
// with them, so that every padded caption carries its blanks exactly once.
void PadCaptions(Program& program);

// The Tools > Language handler: loads the language, sets the print window's texts and writes the
// name to the settings store's `Language` value. A language file that cannot be used changes
// nothing and its error is returned; the language is loaded even when the store cannot be
// written, and the returned error then names the store.
Status ChangeLanguage(Program& program, const std::string& name);

}  // namespace tessarik
