// The project file format: the settings of a mosaic as an INI file (".tpr") with one section
// "Project" holding 75 integers under the keys "Var1" .. "Var75". Other sections and keys of a file
// are kept when it is written and ignored when it is read. Files are written atomically.
#pragma once

#include <array>
#include <filesystem>

#include "core/AtomicFile.h"
#include "core/Result.h"
#include "persistence/StartLists.h"

namespace tessarik {

inline constexpr char kProjectSection[] = "Project";

// Values 1..75 (entry 0 unused).
using ProjectValues = std::array<int, kProjectValueCount + 1>;

// Reads section "Project" of a file: each value whose key is missing or not a number keeps its
// value in `values`. An error, with `values` untouched, when the file cannot be read (a missing
// file among them) or holds nothing usable: no "Project" section, or no value in it that is a
// number (a damaged or binary file).
Status ReadProjectFile(const std::filesystem::path& path, ProjectValues& values);
// Writes the 75 values into section "Project", keeping everything else the file holds, line ends
// included. A file that exists, is not blank and has no section "Project" is not a project file:
// it is refused and left as it is. `origin` says whether the user named the file (AtomicFile.h).
Status WriteProjectFile(const std::filesystem::path& path, const ProjectValues& values,
                        PathOrigin origin = PathOrigin::Program);

}  // namespace tessarik
