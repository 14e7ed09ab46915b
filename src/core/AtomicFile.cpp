#include "core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace tessarik {

namespace {

// Large enough that a picture's rows go out in few system calls, small beside any picture.
constexpr size_t kBufferSize = size_t{256} * 1024;

// Writes everything, retrying after interruptions; returns 0 or the errno of the failure.
int WriteAll(int fd, const char* data, size_t size) {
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

AtomicFileWriter::AtomicFileWriter(const std::filesystem::path& path, std::string what, Durability durability)
    : path_(path), target_(path), what_(std::move(what)), durability_(durability) {
  std::error_code ec;
  if (std::filesystem::is_symlink(target_, ec)) {
    const std::filesystem::path linked = std::filesystem::read_symlink(target_, ec);
    if (!ec) target_ = linked.is_absolute() ? linked : target_.parent_path() / linked;
  }
  const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : std::filesystem::path(".");

  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temporary_ = folder / ("." + target_.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                           std::to_string(counter.fetch_add(1)));
    // 0666 before the umask: the permissions of any newly created file.
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    failure_ = errno == 0 ? EEXIST : errno;
    temporary_.clear();
    return;
  }
  struct stat existing {};
  if (::stat(target_.c_str(), &existing) == 0) ::fchmod(fd_, existing.st_mode & 07777);
  buffer_ = std::make_unique<char[]>(kBufferSize);
}

AtomicFileWriter::~AtomicFileWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

bool AtomicFileWriter::Flush() {
  if (failure_ == 0 && buffered_ > 0) failure_ = WriteAll(fd_, buffer_.get(), buffered_);
  buffered_ = 0;
  return failure_ == 0;
}

bool AtomicFileWriter::Write(const void* data, size_t size) {
  if (failure_ != 0) return false;
  const auto* bytes = static_cast<const char*>(data);
  if (buffered_ + size > kBufferSize) {
    if (!Flush()) return false;
    // A piece larger than the buffer goes out directly.
    if (size >= kBufferSize) {
      failure_ = WriteAll(fd_, bytes, size);
      return failure_ == 0;
    }
  }
  std::memcpy(buffer_.get() + buffered_, bytes, size);
  buffered_ += size;
  return true;
}

Status AtomicFileWriter::Commit() {
  auto failed = [&](int errorNumber) { return Error{what_ + ": " + std::strerror(errorNumber), path_.string()}; };
  if (committed_) return Ok();
  if (fd_ < 0) return failed(failure_);

  Flush();
  if (failure_ == 0 && durability_ == Durability::Synced && ::fsync(fd_) != 0) failure_ = errno;
  if (::close(fd_) != 0 && failure_ == 0) failure_ = errno;
  fd_ = -1;
  if (failure_ == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) failure_ = errno;
  if (failure_ != 0) return failed(failure_);  // the destructor removes the temporary
  committed_ = true;
  if (durability_ == Durability::Synced) {
    // Make the rename itself durable.
    const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : std::filesystem::path(".");
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  return Ok();
}

Status WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, const std::string& what,
                           Durability durability) {
  AtomicFileWriter file(path, what, durability);
  file.Write(bytes);
  return file.Commit();
}

}  // namespace tessarik
