// Writing a file so that it is never half-written: the bytes go to a temporary file beside the
// target, are flushed to disk, and the temporary file is renamed over the target. A replaced file
// keeps its permissions.
//
// A symbolic link at the target is followed only where the user named the file (PathOrigin::User);
// at a path the program made up it is replaced by the file itself, so that a link planted by
// someone else cannot redirect the write. Temporary files are named ".NAME.tmp-PID-N"; those that a
// killed process left (older than a minute, of a process that no longer runs) are removed when
// their folder is next written.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/Result.h"

namespace tessarik {

// Whether a written file is forced to the disk before it counts as written.
enum class Durability {
  // The file and its rename are flushed (fsync): the new contents survive a crash right after.
  Synced,
  // No fsync: readers still see the old or the new file whole, but a crash soon after the write
  // may bring back the old contents. Only for values whose loss does no harm.
  Unsynced,
};

// Who chose the path of a written file, which decides what happens to a symbolic link there.
enum class PathOrigin {
  // The program's own folders and file names: a symbolic link there is replaced, never followed.
  Program,
  // A file the user named (a save dialog, an output option): writing through a symbolic link
  // replaces the file it points to, as the user meant.
  User,
};

// A file written piece by piece (buffered), which replaces the target only on Commit(). A writer
// that is destroyed without a successful Commit() removes its temporary file, so an encoder that
// fails half way leaves nothing behind.
class AtomicFileWriter {
 public:
  // Creates the temporary file beside `path`; a failure to do so shows in Commit().
  explicit AtomicFileWriter(const std::filesystem::path& path, std::string what = "The file could not be saved",
                            Durability durability = Durability::Synced, PathOrigin origin = PathOrigin::Program);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Appends bytes. False once any write has failed; later writes then do nothing.
  bool Write(const void* data, size_t size);
  bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
  bool Failed() const { return failure_ != 0; }

  // Writes out the buffer, flushes the file (Synced) and renames it over the target. On failure
  // nothing is left behind and the error reads "<what>: <the system's reason>" with the path.
  Status Commit();

  // After a failed Write, or when the temporary file could not be made: the error Commit() gives,
  // "<what>: <the system's reason>" with the path. Nothing is renamed.
  Error Failure() const;

 private:
  friend class FileSet;

  // The two halves of Commit(), which a FileSet runs for all its members in turn: Finish writes
  // out the buffer, flushes (Synced) and closes the temporary file; Publish renames it over the
  // target.
  Status Finish();
  Status Publish();
  bool Flush();

  std::filesystem::path path_;     // as given, for messages
  std::filesystem::path target_;   // the file replaced (a followed symbolic link's target)
  std::filesystem::path temporary_;
  std::string what_;
  Durability durability_;
  int fd_ = -1;
  int failure_ = 0;  // errno of the first failure
  bool finished_ = false;
  bool committed_ = false;
  std::unique_ptr<char[]> buffer_;
  size_t buffered_ = 0;
};

// The whole file at once. On failure nothing is left behind and the error reads "<what>: <the
// system's reason>" with the path, e.g. "The picture could not be saved: No space left on device".
Status WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                          const std::string& what = "The file could not be saved",
                          Durability durability = Durability::Synced, PathOrigin origin = PathOrigin::Program);

// A name beside `target` for a temporary file of this process: ".NAME.tmp-PID-N", N counting up
// within the process. Such names are never listed as the program's files, and those a killed
// process left are removed by RemoveStaleTemporaryFiles.
std::filesystem::path TemporaryPathBeside(const std::filesystem::path& target);

// Makes the changes of names in `folder` (renames, removals) durable.
void SyncFolder(const std::filesystem::path& folder);

// Removes the temporary files of this writer that a killed process left in `folder`: names
// ".NAME.tmp-PID-N" of regular files older than `minimumAge` whose process PID no longer runs.
// Writers call it once per folder and process; returns how many it removed.
int RemoveStaleTemporaryFiles(const std::filesystem::path& folder,
                              std::chrono::seconds minimumAge = std::chrono::seconds(60));

// Makes sure `folder` exists as a folder of this user that nobody else may enter (mode 0700),
// creating it (and its parents) when missing. An error when the path is a symbolic link, not a
// folder, or another user's, so that nothing is written where someone else could swap files.
Status MakePrivateFolder(const std::filesystem::path& folder);

}  // namespace tessarik
