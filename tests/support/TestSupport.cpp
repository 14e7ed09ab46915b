/*
 * Test helpers built on POSIX calls: temporary folders, a lowered file size limit, a watchdog for
 * reads that block on a named pipe, a child process holding a file open, and whole-file reads and
 * writes. The limit and the held file are scoped objects that undo their effect in their
 * destructors.
 */
#include "support/TestSupport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace tessarik::testing {

Bitmap32 Gradient(int w, int h, int seed) {
  Bitmap32 picture(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      picture.At(x, y) = Pixel32{uint8_t(x * 7 + seed), uint8_t(y * 5 + 3 * seed), uint8_t((x * y + seed) % 251), 255};
  return picture;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessarik-test-XXXXXX").string();
  // `mkdtemp` replaces the trailing XXXXXX in place, hence the writable string.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error code keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

FileSizeLimit::FileSizeLimit(long bytes) {
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("getrlimit failed");
  savedCurrent_ = static_cast<long>(limit.rlim_cur);
  // SIGXFSZ is ignored before the limit drops, so a write past it fails instead of killing the
  // process.
  savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit changes, so the destructor can raise it back without privileges.
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
}

FileSizeLimit::~FileSizeLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(savedCurrent_);
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, savedHandler_);
}

bool EndsWithoutAWriter(const std::filesystem::path& pipe, const std::function<void()>& work, int seconds) {
  std::promise<void> done;
  std::future<void> ended = done.get_future();
  // `work` and `done` are captured by reference, so the thread must be joined before they go out
  // of scope.
  std::thread thread([&work, &done] {
    work();
    done.set_value();
  });
  // Only this first wait decides the answer; the loop below just makes a blocked `work` end.
  const bool inTime = ended.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready;
  // A writer that comes and goes gives a waiting reader the end of the file.
  while (ended.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    // A non-blocking open for writing fails while no reader waits and succeeds once one does;
    // closing it at once gives that reader end of file.
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }
  thread.join();
  return inTime;
}

FileHeldElsewhere::FileHeldElsewhere(const std::filesystem::path& path, int flags, bool lock) {
  // Opened (and locked) here, so that the child holds it from the moment it exists.
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  // On failure `child_` stays -1 and the destructor does nothing.
  if (fd < 0) return;
  // The flock belongs to the open file, which the child shares after fork, so closing the parent's
  // descriptor keeps the lock.
  if (lock) ::flock(fd, LOCK_EX);
  const pid_t child = ::fork();
  if (child == 0) {
    ::pause();
    ::_exit(0);
  }
  child_ = child;
  ::close(fd);  // the child's copy keeps the file open and the lock held
}

FileHeldElsewhere::~FileHeldElsewhere() {
  if (child_ <= 0) return;
  ::kill(child_, SIGKILL);
  ::waitpid(child_, nullptr, 0);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tessarik::testing
