/*
 * Writes a file by filling a hidden temporary beside it and renaming that over the target, so a
 * reader finds either the old content or the whole new content. An AtomicFileWriter opens its
 * temporary in the constructor. Write gathers bytes in a 256 KiB buffer. Finish flushes,
 * optionally fsyncs and closes. Publish renames, and Commit runs both, then syncs the folder. The
 * first errno is kept in failure_, and after it every later step reports failure. The destructor
 * deletes the temporary unless it was published. Temporaries left behind by processes that have
 * died are removed once per folder per process.
 */
#include "core/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <set>

namespace tessarik {

namespace {

// Large enough that a picture's rows go out in few system calls, small beside any picture.
constexpr size_t kBufferSize = size_t{256} * 1024;

// Writes everything, retrying after interruptions; returns 0 or the errno of the failure.
int WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // A short write advances data and size and loops for the rest.
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write of zero bytes is reported as EIO rather than retried, so the loop cannot spin
    // forever.
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

constexpr std::string_view kTemporaryMark = ".tmp-";

// The process number of a temporary file's name ".NAME.tmp-PID-N", 0 when the name is not one.
pid_t TemporaryFileProcess(std::string_view name) {
  // For ".notes.txt.tmp-4211-0", rest is "4211-0", dash is 4 and the result is 4211. A name that
  // does not start with '.' gives 0.
  const size_t mark = name.rfind(kTemporaryMark);
  if (name.size() < 2 || name.front() != '.' || mark == std::string_view::npos || mark < 2) return 0;
  const std::string_view rest = name.substr(mark + kTemporaryMark.size());
  const size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return 0;
  auto allDigits = [](std::string_view digits) {
    return digits.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!allDigits(rest.substr(0, dash)) || !allDigits(rest.substr(dash + 1))) return 0;
  pid_t pid = 0;
  // A number too large for pid_t makes from_chars fail, and the name then counts as none.
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + dash, pid);
  return error == std::errc() && pid > 0 ? pid : 0;
}

// Once per folder and process: a folder written often (the store's) is not listed each time.
void RemoveStaleTemporaryFilesOnce(const std::filesystem::path& folder) {
  // The mutex and the set are shared by every writer in the process.
  static std::mutex mutex;
  static std::set<std::string> cleaned;
  std::error_code ec;
  const std::string key = std::filesystem::absolute(folder, ec).lexically_normal().string();
  {
    std::lock_guard<std::mutex> lock(mutex);
    // The folder is recorded before the sweep, so a second thread writing to the same folder
    // returns at once rather than waiting for the sweep.
    if (!cleaned.insert(key).second) return;
  }
  RemoveStaleTemporaryFiles(folder);
}

}  // namespace

std::filesystem::path TemporaryPathBeside(const std::filesystem::path& target) {
  // Atomic, so that threads writing in parallel draw different numbers. Together with the process
  // id this keeps names unique across processes too.
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  return folder / ("." + target.filename().string() + std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" +
                   std::to_string(counter.fetch_add(1)));
}

void SyncFolder(const std::filesystem::path& folder) {
  // Syncing the folder makes new or renamed entries durable. If the folder cannot be opened, this
  // is skipped without a word.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

int RemoveStaleTemporaryFiles(const std::filesystem::path& folder, std::chrono::seconds minimumAge) {
  DIR* listing = ::opendir(folder.c_str());
  // An unreadable folder removes nothing.
  if (listing == nullptr) return 0;
  const time_t now = ::time(nullptr);
  int removed = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const pid_t pid = TemporaryFileProcess(entry->d_name);
    // The process's own temporaries are skipped, since they may be in use.
    if (pid == 0 || pid == ::getpid()) continue;
    struct stat info {};
    // lstat-like with AT_SYMLINK_NOFOLLOW, so only regular files qualify and links are left alone.
    if (::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
      continue;
    if (now - info.st_mtime < minimumAge.count()) continue;
    // A process that runs (ours or, with EPERM, another user's) may still be writing it.
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    if (::unlinkat(::dirfd(listing), entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(listing);
  return removed;
}

Status MakePrivateFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  // Parents are created with default permissions and errors are ignored here; mkdir below reports
  // a folder that still cannot be made.
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
  // EEXIST is accepted; the checks below decide whether the existing entry may be used.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return Error{std::string("The folder could not be created: ") + std::strerror(errno), folder.string()};
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0)
    return Error{std::string("The folder cannot be used: ") + std::strerror(errno), folder.string()};
  if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode))
    return Error{"The program's private folder is a link or a file, not a folder of its own", folder.string()};
  if (info.st_uid != ::getuid())
    return Error{"The program's private folder belongs to another user", folder.string()};
  // Access for group and others is removed: for example, a folder with 0755 is changed to 0700.
  if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
    return Error{std::string("The folder could not be made private: ") + std::strerror(errno), folder.string()};
  return Ok();
}

AtomicFileWriter::AtomicFileWriter(const std::filesystem::path& path, std::string what, Durability durability,
                                   PathOrigin origin)
    : path_(path), target_(path), what_(std::move(what)), durability_(durability) {
  std::error_code ec;
  // Only for user-given paths is a link followed, so the rename replaces the file it points to and
  // the link stays. A relative link is resolved from the link's folder.
  if (origin == PathOrigin::User && std::filesystem::is_symlink(target_, ec)) {
    const std::filesystem::path linked = std::filesystem::read_symlink(target_, ec);
    if (!ec) target_ = linked.is_absolute() ? linked : target_.parent_path() / linked;
  }
  const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : std::filesystem::path(".");
  RemoveStaleTemporaryFilesOnce(folder);

  // A name taken by another file (EEXIST) is retried with the next counter value, up to 100 times.
  // Any other error stops at once.
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temporary_ = TemporaryPathBeside(target_);
    // 0666 before the umask: the permissions of any newly created file.
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    failure_ = errno == 0 ? EEXIST : errno;
    // Cleared so the destructor unlinks nothing when no temporary was created.
    temporary_.clear();
    return;
  }
  // The permissions of the file replaced; a link replaced by the file passes on nothing.
  struct stat existing {};
  if (::lstat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) ::fchmod(fd_, existing.st_mode & 07777);
  buffer_ = std::make_unique<char[]>(kBufferSize);
}

// An unfinished or failed writer leaves the target untouched and removes its temporary.
AtomicFileWriter::~AtomicFileWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

bool AtomicFileWriter::Flush() {
  // Keeps the first failure and discards the buffered bytes even when writing them fails.
  if (failure_ == 0 && buffered_ > 0) failure_ = WriteAll(fd_, buffer_.get(), buffered_);
  buffered_ = 0;
  return failure_ == 0;
}

bool AtomicFileWriter::Write(const void* data, size_t size) {
  if (failure_ != 0) return false;
  const auto* bytes = static_cast<const char*>(data);
  // With 200 KiB buffered, a 100 KiB piece first flushes the buffer and is then copied in. A 300
  // KiB piece is flushed for and then written directly.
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

Error AtomicFileWriter::Failure() const {
  return Error{what_ + ": " + std::strerror(failure_ != 0 ? failure_ : EIO), path_.string(), ErrorKind::Write};
}

Status AtomicFileWriter::Finish() {
  // Repeated calls report the recorded state instead of closing again.
  if (finished_ || committed_) return failure_ == 0 ? Status(Ok()) : Status(Failure());
  finished_ = true;
  // The constructor could not create a temporary.
  if (fd_ < 0) return Failure();
  Flush();
  if (failure_ == 0 && durability_ == Durability::Synced && ::fsync(fd_) != 0) failure_ = errno;
  // A failing close counts too, because delayed write errors may only appear there.
  if (::close(fd_) != 0 && failure_ == 0) failure_ = errno;
  fd_ = -1;
  if (failure_ != 0) return Failure();  // the destructor removes the temporary
  return Ok();
}

Status AtomicFileWriter::Publish() {
  if (committed_) return Ok();
  // Publish needs a successful Finish first.
  if (!finished_ || failure_ != 0) return Failure();
  // The temporary sits in the target's own folder, so the rename stays on one filesystem and
  // replaces the target in one step.
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    failure_ = errno;
    return Failure();
  }
  committed_ = true;
  return Ok();
}

Status AtomicFileWriter::Commit() {
  if (committed_) return Ok();
  if (Status finished = Finish(); !finished) return finished;
  if (Status published = Publish(); !published) return published;
  // Make the rename itself durable.
  if (durability_ == Durability::Synced)
    SyncFolder(target_.has_parent_path() ? target_.parent_path() : std::filesystem::path("."));
  return Ok();
}

Status WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, const std::string& what,
                           Durability durability, PathOrigin origin) {
  AtomicFileWriter file(path, what, durability, origin);
  // The result of Write is not checked, since the failure is kept and Commit reports it.
  file.Write(bytes);
  return file.Commit();
}

}  // namespace tessarik
