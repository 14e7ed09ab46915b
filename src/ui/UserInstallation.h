// The per-user installation: the settings store, the data folders and a default project with the
// designed settings. The command line runs it as its install command; the desktop program runs it
// itself on its first start, because no installer creates a user's settings on Linux.
#pragma once

#include "core/Result.h"
#include "persistence/Folders.h"
#include "persistence/Installation.h"

namespace tessarik {

struct Program;

// Install() and, when the Projects folder holds no default project, that project written with the
// settings a new window starts with, so that the first start finds everything in place. Idempotent
// as Install() is: an existing default project is left alone.
Result<InstallReport> InstallForUser(const Folders& folders);

// The desktop program's first start: when the settings store has no main key, installs for this
// user and goes on. True when the program may start; false when the installation cannot be done:
// the message then names the folder and the reason, and the program ends.
bool InstallOnFirstStart(Program& program);

}  // namespace tessarik
