// Helpers shared by the test suites.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "imaging/Bitmap32.h"

namespace tessarik::testing {

// A picture whose every pixel differs, so a crop or resize off by one pixel shows.
Bitmap32 Gradient(int w, int h, int seed);

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// While it lives, no file of this process may grow beyond `bytes`, as on a full disk: a write past
// the limit fails with EFBIG (SIGXFSZ is ignored meanwhile). Root is bound by it too, unlike folder
// permissions.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(long bytes = 0);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  long savedCurrent_ = 0;
  void (*savedHandler_)(int) = nullptr;
};

// Runs `work` on a thread of its own and waits up to `seconds` for it to end. Opening a named pipe
// for reading waits for a writer: when `work` has not ended by then, a writer opens `pipe` and
// closes it again until `work` ends, and the answer is false (it blocked).
bool EndsWithoutAWriter(const std::filesystem::path& pipe, const std::function<void()>& work, int seconds = 10);

// While it lives, another process holds `path` open with the open(2) `flags` (and, with `lock`, an
// exclusive flock on it), as an editor or spreadsheet that has the file open does.
class FileHeldElsewhere {
 public:
  FileHeldElsewhere(const std::filesystem::path& path, int flags, bool lock = false);
  ~FileHeldElsewhere();
  FileHeldElsewhere(const FileHeldElsewhere&) = delete;
  FileHeldElsewhere& operator=(const FileHeldElsewhere&) = delete;

 private:
  int child_ = -1;
};

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace tessarik::testing
