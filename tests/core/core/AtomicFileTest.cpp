// The atomic writer around what others may leave in a folder: symbolic links at the target, the
// temporary files of a killed process, a private folder that is not what it should be.
#include "core/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/TestSupport.h"

namespace tessarik {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// The number of a process that has ended (and been reaped), for names of a killed writer.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

void SetAge(const fs::path& file, std::chrono::seconds age) {
  fs::last_write_time(file, fs::file_time_type::clock::now() - age);
}

// A link planted at a name the program writes must not redirect the write; a link at a file the
// user named is written through, as before.
TEST(AtomicFileTest, SymbolicLinkAtTheTargetIsFollowedOnlyForAUsersFile) {
  struct Case {
    const char* name;
    PathOrigin origin;
    bool linkTargetExists;
    bool linkStays;        // the path is still a symbolic link afterwards
    const char* victim;    // the linked file's contents afterwards (nullptr: it does not exist)
  } cases[] = {
      {"program's path, link to a file", PathOrigin::Program, true, false, "victim's own"},
      {"program's path, dangling link", PathOrigin::Program, false, false, nullptr},
      {"user's file, link to a file", PathOrigin::User, true, true, "new contents"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path victim = dir / "victim.txt";
    if (c.linkTargetExists) WriteFileBytes(victim, "victim's own");
    const fs::path path = dir / "shared.jpg";
    fs::create_symlink(victim, path);

    ASSERT_TRUE(WriteFileAtomically(path, "new contents", "Could not save", Durability::Synced, c.origin).ok());
    EXPECT_EQ(fs::is_symlink(path), c.linkStays);
    EXPECT_EQ(ReadFileBytes(path), "new contents");
    if (c.victim != nullptr) {
      EXPECT_EQ(ReadFileBytes(victim), c.victim);
    } else {
      EXPECT_FALSE(fs::exists(victim));
    }
  }
}

// The temporary files of a process that was killed while writing are removed when the folder is
// next written, and only those: not a fresh one, not one of a process that still runs, nothing
// else that looks alike.
TEST(AtomicFileTest, StaleTemporaryFilesOfEndedProcessesAreRemovedWhenTheFolderIsNextWritten) {
  const std::string ended = std::to_string(EndedProcess());
  const std::string running = std::to_string(::getppid());
  constexpr auto kOld = std::chrono::minutes(5);
  constexpr auto kFresh = std::chrono::seconds(5);
  struct Case {
    std::string name;
    std::chrono::seconds age;
    bool removed;
  } cases[] = {
      {".result.jpg.tmp-" + ended + "-3", kOld, true},
      {".registry.ini.tmp-" + ended + "-0", kOld, true},
      {".result.jpg.tmp-" + ended + "-4", kFresh, false},     // perhaps still being written
      {".result.jpg.tmp-" + running + "-1", kOld, false},     // its process still runs
      {"result.jpg.tmp-" + ended + "-1", kOld, false},        // not hidden: not a name the writer makes
      {".result.jpg.tmp-" + ended + "-", kOld, false},
      {".result.jpg.tmp-" + ended + "-2x", kOld, false},
      {".result.jpg.tmp-x-2", kOld, false},
      {".result.jpg", kOld, false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    WriteFileBytes(dir / c.name, "part of a picture");
    SetAge(dir / c.name, c.age);
  }
  // A folder of that name is none of the writer's files either.
  fs::create_directory(dir / (".album.tmp-" + ended + "-7"));
  SetAge(dir / (".album.tmp-" + ended + "-7"), kOld);

  ASSERT_TRUE(WriteFileAtomically(dir / "other.txt", "written").ok());
  for (const Case& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
  EXPECT_TRUE(fs::is_directory(dir / (".album.tmp-" + ended + "-7")));
  EXPECT_EQ(ReadFileBytes(dir / "other.txt"), "written");
}

TEST(AtomicFileTest, PrivateFolderIsMadeForThisUserAlone) {
  TempDir dir;
  auto mode = [](const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  };

  // Created with its parents, or an existing folder of this user closed to others.
  ASSERT_TRUE(MakePrivateFolder(dir / "data" / "Temp").ok());
  EXPECT_EQ(mode(dir / "data" / "Temp"), 0700u);
  fs::create_directory(dir / "open");
  ASSERT_EQ(::chmod((dir / "open").c_str(), 0777), 0);
  ASSERT_TRUE(MakePrivateFolder(dir / "open").ok());
  EXPECT_EQ(mode(dir / "open"), 0700u);

  // A link (even to a folder of this user) or a file in its place is refused and left alone.
  fs::create_directory_symlink(dir / "open", dir / "link");
  WriteFileBytes(dir / "file", "x");
  for (const char* name : {"link", "file"}) {
    SCOPED_TRACE(name);
    Status made = MakePrivateFolder(dir / name);
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error().path, (dir / name).string());
  }
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(ReadFileBytes(dir / "file"), "x");
}

}  // namespace
}  // namespace tessarik
