// The libraries of the Libraries folder: listing them, describing one, and a library made from a
// folder of pictures.
#include <algorithm>
#include <cctype>

#include "core/Format.h"
#include "library/LibraryMgt.h"
#include "persistence/Folders.h"

namespace tessarik {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool IsLibraryPicture(const fs::path& path) {
  const std::string extension = Lower(path.extension().string());
  return extension == ".jpg" || extension == ".jpeg" || extension == ".bmp";
}

// The path as a library list names it: the file name in lower case, unless on this file system the
// lower-case name is another file or none (names differing only in case are different files here).
std::string ListedPath(const fs::path& file) {
  const fs::path lowered = file.parent_path() / Lower(file.filename().string());
  if (lowered == file) return file.string();
  std::error_code ec;
  if (fs::equivalent(file, lowered, ec)) return lowered.string();
  return file.string();
}

}  // namespace

Result<std::vector<std::string>> FolderPictures(const fs::path& folder, bool subfolders) {
  std::vector<std::string> paths;
  std::error_code ec;
  const fs::path absolute = fs::absolute(folder, ec);
  if (ec || !fs::is_directory(absolute, ec)) return Error{"The folder does not exist", folder.string()};
  auto consider = [&](const fs::directory_entry& entry) {
    std::error_code statusError;
    if (entry.is_regular_file(statusError) && IsLibraryPicture(entry.path())) paths.push_back(ListedPath(entry.path()));
  };
  const auto options = fs::directory_options::skip_permission_denied;
  if (subfolders) {
    for (fs::recursive_directory_iterator it(absolute, options, ec), end; !ec && it != end; it.increment(ec))
      consider(*it);
  } else {
    for (fs::directory_iterator it(absolute, options, ec), end; !ec && it != end; it.increment(ec)) consider(*it);
  }
  if (ec) return Error{"The folder cannot be read: " + ec.message(), folder.string()};
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::vector<std::string> ListLibraries(const Folders& folders) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folders.libraries, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code statusError;
    const std::string name = it->path().filename().string();
    if (it->is_regular_file(statusError) && name.size() > 4 && name.ends_with(".lst")) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

Result<LibraryInfo> GetLibraryInfo(const Folders& folders, const std::string& name) {
  LibraryInfo info;
  info.name = LibraryName(ListFileName(name));
  info.listFile = ListFilePath(folders, name);
  info.dataFile = DataFilePath(folders, name);
  Result<std::vector<std::string>> lines = ReadListFile(info.listFile);
  if (!lines) return lines.error();
  info.tileCount = static_cast<int>(lines->size());
  std::error_code ec;
  info.dataFilePresent = fs::is_regular_file(info.dataFile, ec);
  return info;
}

}  // namespace tessarik
