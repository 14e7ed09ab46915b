#include "core/FolderCheck.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tessarik {

namespace fs = std::filesystem;

Status CheckUsableFolder(const fs::path& folder, const std::string& what, MissingFolder missing) {
  if (folder.empty()) return Error{what + " must not be empty", ""};
  std::error_code error;
  const fs::path absolute = fs::absolute(folder, error);
  if (error) return Error{what + " cannot be used (" + error.message() + ")", folder.string()};
  const fs::file_status status = fs::status(absolute, error);
  if (!fs::exists(status)) {
    if (missing == MissingFolder::Allowed) {
      // It can be made later only below a folder: the nearest part of the path that exists.
      fs::path existing = absolute.parent_path();
      while (!existing.empty() && !fs::exists(fs::status(existing, error)) && existing != existing.parent_path())
        existing = existing.parent_path();
      if (!fs::is_directory(fs::status(existing, error)))
        return Error{what + " cannot be made (" + existing.string() + " is not a folder)", folder.string()};
      return Ok();
    }
    fs::create_directories(absolute, error);
    if (error) return Error{what + " cannot be made (" + error.message() + ")", folder.string()};
  } else if (!fs::is_directory(status)) {
    return Error{what + " is not a folder", folder.string()};
  }
  // Writing a file there needs the right to write and to enter the folder; a read-only file
  // system says so here too.
  if (::access(absolute.c_str(), W_OK | X_OK) != 0)
    return Error{what + " cannot be written in (" + std::strerror(errno) + ")", folder.string()};
  return Ok();
}

}  // namespace tessarik
