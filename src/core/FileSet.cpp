#include "core/FileSet.h"

#include <sys/stat.h>
#include <unistd.h>

#include <set>

namespace tessarik {

namespace fs = std::filesystem;

FileSet::~FileSet() = default;  // each writer removes its temporary file unless it was renamed

AtomicFileWriter& FileSet::Add(const fs::path& path, std::string what, PathOrigin origin) {
  members_.push_back(std::make_unique<AtomicFileWriter>(path, std::move(what), durability_, origin));
  return *members_.back();
}

void FileSet::Add(const fs::path& path, std::string_view bytes, std::string what, PathOrigin origin) {
  Add(path, std::move(what), origin).Write(bytes);
}

Status FileSet::Failure() const {
  for (const auto& member : members_)
    if (member->Failed()) return member->Failure();
  return Ok();
}

Status FileSet::Commit() {
  if (committed_) return Ok();
  for (const auto& member : members_)
    if (Status finished = member->Finish(); !finished) return finished;

  // Every member is whole. Before the first rename, a link to each file about to be replaced keeps
  // its old contents at hand, so that a rename failing later can undo the ones before it.
  struct Undo {
    bool existed = false;
    fs::path backup;  // empty: no link could be made (a folder, a file system without links)
  };
  std::vector<Undo> undo(members_.size());
  for (size_t i = 0; i < members_.size(); ++i) {
    const fs::path& target = members_[i]->target_;
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0) continue;
    undo[i].existed = true;
    if (S_ISDIR(info.st_mode)) continue;
    const fs::path backup = TemporaryPathBeside(target);
    if (::link(target.c_str(), backup.c_str()) == 0) undo[i].backup = backup;
  }

  Status result = Ok();
  size_t renamed = 0;
  for (; renamed < members_.size(); ++renamed) {
    result = members_[renamed]->Publish();
    if (!result) break;
  }
  if (!result) {
    for (size_t i = renamed; i-- > 0;) {
      const fs::path& target = members_[i]->target_;
      if (!undo[i].backup.empty()) {
        if (::rename(undo[i].backup.c_str(), target.c_str()) == 0) undo[i].backup.clear();
      } else if (!undo[i].existed) {
        ::unlink(target.c_str());
      }
    }
  }
  for (const Undo& u : undo)
    if (!u.backup.empty()) ::unlink(u.backup.c_str());
  if (!result) return result;

  committed_ = true;
  if (durability_ == Durability::Synced) {
    std::set<fs::path> folders;
    for (const auto& member : members_)
      folders.insert(member->target_.has_parent_path() ? member->target_.parent_path() : fs::path("."));
    for (const fs::path& folder : folders) SyncFolder(folder);
  }
  return Ok();
}

}  // namespace tessarik
