// Size checks, allocation without exceptions and the atomic file write shared by the codecs.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "imaging/codecs/Codecs.h"

namespace tessarik::codecs {

bool SizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxDecodePixels;
}

bool TryAllocate(Bitmap32& picture, int width, int height) noexcept {
  try {
    picture.SetSize(width, height, Pixel32{0, 0, 0, 255});
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

namespace {

Error WriteError(const std::filesystem::path& path, int errorNumber) {
  return Error{std::string("The picture could not be saved: ") + std::strerror(errorNumber), path.string()};
}

// Writes everything, retrying after interruptions; returns 0 or the errno of the failure.
int WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace

Status WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::filesystem::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%u", static_cast<long>(::getpid()), counter.fetch_add(1));
    std::string name = ".";
    name += path.filename().string();
    name += suffix;
    temporary = folder / name;
    // 0666 before the umask: the same permissions as any newly created file.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return WriteError(path, errno);
  }
  if (fd < 0) return WriteError(path, EEXIST);

  int failure = WriteAll(fd, bytes.data(), bytes.size());
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) failure = errno;
  if (failure != 0) {
    ::unlink(temporary.c_str());
    return WriteError(path, failure);
  }
  return Ok();
}

}  // namespace tessarik::codecs
