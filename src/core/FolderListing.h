// Listing a folder's files by extension.
//
// A file's extension is the part of its name from the last dot, as std::filesystem takes it: a
// name that is only a dot and letters (".jpg") is a hidden file without one. Extensions are given
// in lower case with their dot (".jpg") and compared without regard to case, so "Sea.JPG" is
// listed with ".jpg". Only regular files count (links to them included); a missing or unreadable
// folder holds none.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"

namespace tessarik {

// The names of the files directly in `folder` with one of the extensions, in byte order.
std::vector<std::string> FileNamesWithExtension(const std::filesystem::path& folder,
                                                std::initializer_list<std::string_view> extensions);

// The paths (folder / name) of the files with one of the extensions, in `folder` and, with
// `subfolders`, in every folder below it (those that cannot be read are passed over), in byte
// order of the paths. An error with the reason when `folder` itself cannot be read.
Result<std::vector<std::filesystem::path>> FilesWithExtension(const std::filesystem::path& folder,
                                                              std::initializer_list<std::string_view> extensions,
                                                              bool subfolders = false);

}  // namespace tessarik
