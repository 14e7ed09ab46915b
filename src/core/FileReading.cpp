#include "core/FileReading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tessarik {

std::string FileRead::Message() const {
  switch (problem) {
    case ReadProblem::None: break;
    case ReadProblem::Missing: return "The file does not exist";
    case ReadProblem::Folder: return "The path is a folder, not a file";
    case ReadProblem::NotAFile: return "The path is a named pipe or a device, not a file";
    case ReadProblem::Unreadable:
      return "The file cannot be read (" + std::system_category().message(errorNumber) + ")";
  }
  return {};
}

FileRead ReadRegularFile(const std::filesystem::path& path, std::string& bytes) {
  bytes.clear();
  // Devices are not even opened: opening some (a serial line, a tape) acts on the device.
  struct stat before {};
  if (::stat(path.c_str(), &before) == 0) {
    if (S_ISDIR(before.st_mode)) return {ReadProblem::Folder, 0};
    if (!S_ISREG(before.st_mode)) return {ReadProblem::NotAFile, 0};
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT || e == ENOTDIR) return {ReadProblem::Missing, e};
    // Opening a folder read-only succeeds on Linux; EISDIR comes only from odd file systems.
    if (e == EISDIR) return {ReadProblem::Folder, e};
    // A device without a driver, or a socket.
    if (e == ENXIO || e == ENODEV || e == EOPNOTSUPP) return {ReadProblem::NotAFile, e};
    return {ReadProblem::Unreadable, e};
  }
  struct CloseOnExit {
    int fd;
    ~CloseOnExit() { ::close(fd); }
  } closer{fd};

  struct stat info {};
  if (::fstat(fd, &info) != 0) return {ReadProblem::Unreadable, errno};
  if (S_ISDIR(info.st_mode)) return {ReadProblem::Folder, 0};
  if (!S_ISREG(info.st_mode)) return {ReadProblem::NotAFile, 0};

  // The size is a hint: a file that grows or shrinks while it is read is read to its end.
  bytes.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      bytes.clear();
      return {ReadProblem::Unreadable, e};
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return {};
}

}  // namespace tessarik
