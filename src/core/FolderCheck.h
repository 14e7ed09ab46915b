// Whether a folder a user named (the command line's --home, a reports folder) can be used, checked
// before anything runs, so that an empty or unusable name is refused with a reason instead of
// failing half way (or, empty, quietly meaning the working folder or the default folders).
#pragma once

#include <filesystem>
#include <string>

#include "core/Result.h"

namespace tessarik {

enum class MissingFolder {
  Allowed,  // a folder that does not exist yet is fine (a later step makes it)
  Made,     // it is made now, with its parents
};

// Ok when `folder` is not empty, can be made absolute, and is a folder this process may write in
// (or, missing, may be made: `missing`). The error reads "<what> ...: <reason>" with the path.
Status CheckUsableFolder(const std::filesystem::path& folder, const std::string& what,
                         MissingFolder missing = MissingFolder::Allowed);

}  // namespace tessarik
