// Files that belong together, written completely or not at all: a library's list and data file,
// the pictures and table of a report, the pictures of an analysis.
//
// Every member is written into a temporary file beside its target (AtomicFileWriter). Commit()
// first finishes all of them (the last bytes, the flush to the disk); only when every member is
// whole are they renamed over their targets, in the order they were added, so a reader that looks
// for the last member sees the others in place already. Should a rename fail, the members renamed
// before it are put back as they were (a replaced file from a link to its old contents made just
// before, a new one removed). A set destroyed without a successful Commit() removes its temporary
// files: a failure, a full disk or a stop half way leaves the targets exactly as they were.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/AtomicFile.h"
#include "core/Result.h"

namespace tessarik {

class FileSet {
 public:
  explicit FileSet(Durability durability = Durability::Synced) : durability_(durability) {}
  ~FileSet();
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;

  // A new member at `path`, to be written piece by piece; the reference holds as long as the set.
  // `what` begins the member's error message ("<what>: <the system's reason>").
  AtomicFileWriter& Add(const std::filesystem::path& path, std::string what = "The file could not be saved",
                        PathOrigin origin = PathOrigin::Program);
  // A new member holding `bytes`.
  void Add(const std::filesystem::path& path, std::string_view bytes, std::string what,
           PathOrigin origin = PathOrigin::Program);

  // The first write that failed so far (its member's error), or Ok.
  Status Failure() const;

  // Finishes every member, then renames them all over their targets; the first failure (a write, a
  // flush, a rename) is returned and no target is changed. Only once: a set is not reused.
  Status Commit();

  size_t Size() const { return members_.size(); }

 private:
  Durability durability_;
  std::vector<std::unique_ptr<AtomicFileWriter>> members_;
  bool committed_ = false;
};

}  // namespace tessarik
