// Start-up of the program: the installation check, the values remembered between runs, the
// working pictures and the first pass of the option handlers.
#pragma once

#include "persistence/SettingsStore.h"

namespace tessarik {

struct Program;

// The message shown when the settings store's main key is missing; the program then ends.
inline constexpr const char* kNotInstalledMessage =
    "Fatal error: the application is not properly installed.\r\n"
    "Tessarik Pro will now exit. Please reinstall the software.";

// The install check and the start-up reads. False when the program must end: the store's main key
// is missing (the fatal message has been shown) or the store cannot be read or written (its error
// has been shown).
bool CheckInstallation(Program& program);

// Everything the main window does when it is created: the install check, the language, the start
// lists, the current library, the first recent source picture, the option handlers and the
// default project. False when the program must end.
bool FormCreate(Program& program);

}  // namespace tessarik
