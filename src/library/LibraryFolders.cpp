// The libraries of the Libraries folder: listing them, describing one, and a library made from a
// folder of pictures.
#include <algorithm>
#include <cctype>

#include "core/FolderListing.h"
#include "core/Format.h"
#include "library/LibraryMgt.h"
#include "persistence/Folders.h"
#include "ui/Program.h"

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

}  // namespace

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

Result<LibraryInfo> CreateLibraryFromFolder(Program& program, const fs::path& folder, const std::string& name,
                                            const CreateOptions& options) {
  const std::string libraryName = LibraryName(name);
  if (libraryName.empty() || libraryName == "." || libraryName == ".." ||
      libraryName.find('/') != std::string::npos || libraryName.find('\0') != std::string::npos)
    return Error{"A library name must not be empty nor hold \"/\"", name};
  const std::string listFileName = ListFileName(libraryName);
  const fs::path listFile = ListFilePath(program.folders, listFileName);
  std::error_code ec;
  if (fs::exists(listFile, ec) && !options.replace)
    return Error{"A library of that name exists already", libraryName};

  Result<std::vector<std::string>> pictures = FolderPictures(folder, options.subfolders);
  if (!pictures) return pictures.error();
  if (pictures->empty()) return Error{"The folder holds no JPEG or BMP pictures", folder.string()};
  if (static_cast<int>(pictures->size()) > kMaxLibraryTiles)
    return Error{Format("The folder holds %d pictures, more than a library may hold (%d)",
                        static_cast<int>(pictures->size()), kMaxLibraryTiles),
                 folder.string()};

  fs::create_directories(program.folders.libraries, ec);
  // The data file of an earlier library of that name belongs to its old list.
  const fs::path dataFile = DataFilePath(program.folders, listFileName);
  if (fs::exists(dataFile, ec) && !fs::remove(dataFile, ec))
    return Error{"The old data file of the library cannot be deleted: " + ec.message(), dataFile.string()};
  Status written = WriteListFile(listFile, *pictures);
  if (!written) return written.error();

  Result<TileLibrary> list = LoadLibraryList(program, listFileName);
  if (!list) return list.error();
  Result<LibraryLoad> loaded = LoadLibraryData(program, std::move(*list), options.compute);
  if (!loaded) return loaded.error();
  if (*loaded == LibraryLoad::Cancelled)
    return Error{"Computing the library data was cancelled; it is computed when the library is next loaded",
                 listFile.string()};
  return GetLibraryInfo(program.folders, listFileName);
}

}  // namespace tessarik
