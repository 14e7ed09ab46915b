// The libraries of the Libraries folder: listing them, describing one, and a library made from a
// folder of pictures.
#include <algorithm>
#include <cctype>

#include "core/FolderListing.h"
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
  std::error_code ec;
  const fs::path absolute = fs::absolute(folder, ec);
  if (ec || !fs::is_directory(absolute, ec)) return Error{"The folder does not exist", folder.string()};
  Result<std::vector<fs::path>> files = FilesWithExtension(absolute, {".jpg", ".jpeg", ".bmp"}, subfolders);
  if (!files) return Error{files.error().message, folder.string()};
  std::vector<std::string> paths;
  for (const fs::path& file : *files) paths.push_back(ListedPath(file));
  std::sort(paths.begin(), paths.end());  // in the order of the names as listed
  return paths;
}

std::vector<std::string> ListLibraries(const Folders& folders) {
  std::vector<std::string> names = FileNamesWithExtension(folders.libraries, {".lst"});
  // A library is opened as its name + ".lst": only that spelling names one.
  std::erase_if(names, [](const std::string& name) { return !name.ends_with(".lst"); });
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
