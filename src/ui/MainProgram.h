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

// Loads the library the store names (or, when that one is gone, the first of the Libraries folder;
// the store's value is written only when it had none). No library file at all leaves the library
// empty. A library that fails to load has been reported through the host.
void LoadCurrentLibrary(Program& program);

// Everything the main window does when it is created that exists so far: the install check, the
// default source picture, the option handlers. False when the program must end.
bool FormCreate(Program& program);

}  // namespace tessarik
