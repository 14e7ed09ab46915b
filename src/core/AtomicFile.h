// Writing a file so that it is never half-written: the bytes go to a temporary file beside the
// target, are flushed to disk, and the temporary file is renamed over the target. A replaced file
// keeps its permissions; writing through a symbolic link replaces the file it points to.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/Result.h"

namespace tessarik {

// On failure nothing is left behind and the error reads "<what>: <the system's reason>" with the
// path, e.g. "The picture could not be saved: No space left on device".
Status WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                          const std::string& what = "The file could not be saved");

}  // namespace tessarik
