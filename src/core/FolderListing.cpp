/*
 * Walks a folder with a directory iterator, keeps the regular files whose lowered extension is
 * listed, and sorts their paths; FilesWithExtension chooses a flat or recursive walk, and
 * FileNamesWithExtension cuts its result down to bare names.
 */
#include "core/FolderListing.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace tessarik {

namespace fs = std::filesystem;

namespace {

bool HasExtension(const fs::path& path, std::initializer_list<std::string_view> extensions) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  // The lowered extension must equal a listed one exactly, so the list must be in lower case; a
  // name with no extension gives "", which matches only an empty entry.
  return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

template <typename Iterator>
Result<std::vector<fs::path>> Collect(const fs::path& folder, std::initializer_list<std::string_view> extensions) {
  std::vector<fs::path> files;
  std::error_code error;
  // skip_permission_denied passes over folders that cannot be entered; any other error ends the
  // walk and is reported below.
  for (Iterator it(folder, fs::directory_options::skip_permission_denied, error), end; !error && it != end;
       it.increment(error)) {
    std::error_code typeError;
    // typeError is not checked: an entry whose type cannot be read is simply left out.
    if (it->is_regular_file(typeError) && HasExtension(it->path(), extensions)) files.push_back(it->path());
  }
  if (error) return Error{"The folder cannot be read: " + error.message(), folder.string()};
  // Comparing the native strings gives byte order, whatever order the iterator produced.
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
  return files;
}

}  // namespace

Result<std::vector<fs::path>> FilesWithExtension(const fs::path& folder, std::initializer_list<std::string_view> extensions,
                                                 bool subfolders) {
  return subfolders ? Collect<fs::recursive_directory_iterator>(folder, extensions)
                    : Collect<fs::directory_iterator>(folder, extensions);
}

std::vector<std::string> FileNamesWithExtension(const fs::path& folder, std::initializer_list<std::string_view> extensions) {
  std::vector<std::string> names;
  Result<std::vector<fs::path>> files = FilesWithExtension(folder, extensions);
  if (!files) return names;
  for (const fs::path& file : *files) names.push_back(file.filename().string());
  return names;
}

}  // namespace tessarik
