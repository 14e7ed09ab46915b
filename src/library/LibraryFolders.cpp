// The libraries of the Libraries folder: listing them, describing one, and a library made from a
// folder of pictures.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "core/FolderListing.h"
#include "core/Format.h"
#include "library/LibraryCreation.h"
#include "library/LibraryMgt.h"
#include "persistence/Folders.h"

namespace tessarik {

namespace fs = std::filesystem;

// Only forwards to ScanPictureFolder.
Result<std::vector<std::string>> FolderPictures(const fs::path& folder, bool subfolders) {
  return ScanPictureFolder(folder, subfolders);
}

std::vector<std::string> ListLibraries(const Folders& folders) {
  std::vector<std::string> names = FileNamesWithExtension(folders.libraries, {".lst"});
  // A library is opened as its name + ".lst": only that spelling names one.
  std::erase_if(names, [](const std::string& name) { return !name.ends_with(".lst"); });
  return names;
}

bool SameLibraryName(const std::string& a, const std::string& b) {
  // Both names get ".lst" first, so "Ab" and "aB.lst" match; "ab.LST" becomes "ab.LST.lst" and
  // matches neither.
  return Lower(ListFileName(a)) == Lower(ListFileName(b));
}

std::string FindLibraryIgnoringCase(const Folders& folders, const std::string& name) {
  const std::string wanted = ListFileName(name);
  const std::vector<std::string> names = ListLibraries(folders);
  // An exact spelling is preferred; otherwise the first case-insensitive match in listing order is
  // used. Gives an empty string when nothing matches.
  if (std::find(names.begin(), names.end(), wanted) != names.end()) return wanted;
  for (const std::string& list : names)
    if (SameLibraryName(list, wanted)) return list;
  return {};
}

Result<LibraryInfo> GetLibraryInfo(const Folders& folders, const std::string& name) {
  if (Status checked = CheckLibraryName(name); !checked) return checked.error();
  const std::string found = FindLibraryIgnoringCase(folders, name);
  // With no match, the name as given is used, so ReadListFile then reports the missing list file.
  const std::string listFileName = found.empty() ? ListFileName(name) : found;
  LibraryInfo info;
  info.name = LibraryName(listFileName);
  info.listFile = ListFilePath(folders, listFileName);
  info.dataFile = DataFilePath(folders, listFileName);
  Result<std::vector<std::string>> lines = ReadListFile(info.listFile);
  if (!lines) return lines.error();
  info.tileCount = static_cast<int>(lines->size());
  std::error_code ec;
  info.dataFilePresent = fs::is_regular_file(info.dataFile, ec);
  return info;
}

fs::path LockFilePath(const Folders& folders, const std::string& name) {
  // The leading "." makes the lock file hidden. Its ".lock" ending keeps it out of ListLibraries.
  return folders.libraries / ("." + LibraryName(ListFileName(name)) + ".lock");
}

LibraryLock& LibraryLock::operator=(LibraryLock&& other) noexcept {
  if (this != &other) {
    // Closing the old descriptor releases any lock it held before this object takes over the
    // other's.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

LibraryLock::~LibraryLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the flock
}

Result<LibraryLock::Attempt> LibraryLock::TryLock(const Folders& folders, const std::string& name) {
  if (Status checked = CheckLibraryName(name); !checked) return checked.error();
  // A lock already held is reported as taken without opening the file again.
  if (fd_ >= 0) return Attempt::Taken;
  std::error_code ec;
  fs::create_directories(folders.libraries, ec);
  const fs::path file = LockFilePath(folders, name);
  // O_NOFOLLOW makes the open fail when the lock path is a symbolic link.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return Error{std::string("The library's lock file cannot be opened: ") + std::strerror(errno), file.string(),
                       ErrorKind::Write};
  // Non-blocking exclusive flock. An interrupted call is retried; on any other failure the
  // descriptor is closed. EWOULDBLOCK means another descriptor holds the lock and gives Busy.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Attempt::Busy;
    return Error{std::string("The library cannot be locked: ") + std::strerror(error), file.string(), ErrorKind::Write};
  }
  // The lock lasts until this object is destroyed or assigned over.
  fd_ = fd;
  return Attempt::Taken;
}

}  // namespace tessarik
