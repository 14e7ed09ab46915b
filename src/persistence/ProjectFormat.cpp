/*
 * Reads and writes section "Project" of a project file through IniFile, with keys "Var1" to
 * "Var75" built by Key. Reading fills a copy and hands it over only when at least one value parsed
 * as an integer. Writing loads the existing file, or an empty one, so that other content is kept.
 * It refuses a file that is not blank and has no Project section, then writes every value and
 * saves with Synced durability.
 */
#include "persistence/ProjectFormat.h"

#include <optional>
#include <string>

#include "persistence/IniFile.h"

namespace tessarik {

namespace fs = std::filesystem;

namespace {

// Key(7) gives "Var7".
std::string Key(int n) { return "Var" + std::to_string(n); }

}  // namespace

Status ReadProjectFile(const fs::path& path, ProjectValues& values) {
  Result<IniFile> file = IniFile::Load(path);
  if (!file) return file.error();
  if (!file->SectionExists(kProjectSection))
    return Error{"The file is not a project file: it has no [Project] section", path.string()};
  // A copy, so that a file with no usable value leaves the caller's values as they were.
  ProjectValues read = values;
  int found = 0;
  for (int n = 1; n <= kProjectValueCount; ++n) {
    if (std::optional<int> value = file->FindInteger(kProjectSection, Key(n))) {
      read[n] = *value;
      ++found;
    }
  }
  if (found == 0)
    return Error{"The project file holds no settings: none of Var1 to Var75 is a number", path.string()};
  values = read;
  return Ok();
}

Status WriteProjectFile(const fs::path& path, const ProjectValues& values, PathOrigin origin) {
  Result<IniFile> file = IniFile::LoadOrEmpty(path);
  if (!file) return file.error();
  // A picture or any other file given by mistake must not gain a section.
  if (!file->IsBlank() && !file->SectionExists(kProjectSection))
    return Error{"The file is not a project file (it has no [Project] section); it was left as it is", path.string()};
  // All 75 values are written on every save, whether they changed or not.
  for (int n = 1; n <= kProjectValueCount; ++n) file->WriteInteger(kProjectSection, Key(n), values[n]);
  return file->Save(path, Durability::Synced, origin);
}

}  // namespace tessarik
