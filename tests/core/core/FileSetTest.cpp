// Files written together: all of them, or on any failure none, and no temporary file left over.
#include "core/FileSet.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/TestSupport.h"

namespace tessarik {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeLimit;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Every entry of `folder` by name, with a file's contents ("<folder>" for a folder).
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder))
    entries[entry.path().filename().string()] =
        entry.is_directory() ? std::string("<folder>") : ReadFileBytes(entry.path());
  return entries;
}

TEST(FileSetTest, AllMembersAppearTogetherAndReplacedFilesKeepTheirPermissions) {
  TempDir dir;
  WriteFileBytes(dir / "old.txt", "old contents");
  ::chmod((dir / "old.txt").c_str(), 0640);
  FileSet files;
  files.Add(dir / "new.txt", "new", "Could not save");
  AtomicFileWriter& piecewise = files.Add(dir / "old.txt", "Could not save");
  piecewise.Write("re");
  piecewise.Write("placed");
  // Nothing shows under the targets' names before the commit.
  EXPECT_FALSE(fs::exists(dir / "new.txt"));
  EXPECT_EQ(ReadFileBytes(dir / "old.txt"), "old contents");
  ASSERT_TRUE(files.Commit().ok());
  EXPECT_EQ(Contents(dir.Path()), (std::map<std::string, std::string>{{"new.txt", "new"}, {"old.txt", "replaced"}}));
  struct stat info {};
  ASSERT_EQ(::stat((dir / "old.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// Three members, the first two replacing files, the third new; a failure at any step leaves the
// folder exactly as it was and says why in the system's words.
TEST(FileSetTest, AFailureAnywhereLeavesEveryTargetAsItWas) {
  struct Case {
    const char* name;
    const char* reason;  // the system's text in the error
  } cases[] = {
      // A full disk: the second member's write fails after the first member was written whole.
      {"a write fails", "File too large"},
      // The third member's temporary file cannot be made (its folder is a file).
      {"a temporary file cannot be made", "Not a directory"},
      // Every member is whole, but the third cannot be renamed (a folder is in its way): the two
      // renamed before it are put back.
      {"a rename fails", "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFileBytes(dir / "a.csv", "old a");
    WriteFileBytes(dir / "b.jpg", "old b");
    fs::path third = dir / "c.jpg";
    const std::string reason = c.reason;
    if (reason == "Not a directory") {
      WriteFileBytes(dir / "file", "in the way");
      third = dir / "file" / "c.jpg";
    } else if (reason == "Is a directory") {
      fs::create_directories(dir / "c.jpg" / "inside");
    }
    const std::map<std::string, std::string> before = Contents(dir.Path());

    Status committed = Ok();
    {
      FileSet files;
      files.Add(dir / "a.csv", "new a", "The table could not be saved");
      files.Add(dir / "b.jpg", std::string(5000, 'b'), "The picture could not be saved");
      files.Add(third, "new c", "The picture could not be saved");
      if (reason == "File too large") {
        FileSizeLimit limit(1000);
        committed = files.Commit();
      } else {
        committed = files.Commit();
      }
    }
    ASSERT_FALSE(committed.ok());
    EXPECT_NE(committed.error().message.find(c.reason), std::string::npos) << committed.error().Describe();
    EXPECT_EQ(Contents(dir.Path()), before);  // no target changed, no temporary file left
  }
}

}  // namespace
}  // namespace tessarik
