/*
 * Runs CheckUsableFolder over an empty path, a file, paths below a file, an existing folder and
 * missing ones, under both MissingFolder modes, then checks which missing folders exist
 * afterwards.
 */
#include "core/FolderCheck.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace tessarik {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteFileBytes;

TEST(FolderCheckTest, EmptyAndUnusableFoldersAreRefusedWithTheReason) {
  TempDir dir;
  WriteFileBytes(dir / "file", "x");
  fs::create_directories(dir / "folder");
  // A path below a file is refused even with MissingFolder::Allowed, since it could never be made.
  struct Case {
    fs::path folder;
    MissingFolder missing;
    const char* problem;  // part of the message, or nullptr when the folder can be used
  } cases[] = {
      {"", MissingFolder::Allowed, "must not be empty"},
      {"", MissingFolder::Made, "must not be empty"},
      {dir / "file", MissingFolder::Allowed, "is not a folder"},
      {dir / "file", MissingFolder::Made, "is not a folder"},
      {dir / "file" / "below", MissingFolder::Made, "cannot be made"},
      {dir / "file" / "below" / "deeper", MissingFolder::Allowed, "cannot be made"},
      {dir / "folder", MissingFolder::Allowed, nullptr},
      {dir / "missing", MissingFolder::Allowed, nullptr},
      {dir / "made" / "deep", MissingFolder::Made, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.string());
    const Status checked = CheckUsableFolder(c.folder, "The home folder", c.missing);
    if (c.problem == nullptr) {
      EXPECT_TRUE(checked.ok()) << checked.error().Describe();
      continue;
    }
    ASSERT_FALSE(checked.ok());
    // rfind from position 0 can only match at the start, so this checks that the message begins
    // with the name passed in.
    EXPECT_EQ(checked.error().message.rfind("The home folder", 0), 0u) << checked.error().message;
    EXPECT_NE(checked.error().message.find(c.problem), std::string::npos) << checked.error().message;
  }
  EXPECT_FALSE(fs::exists(dir / "missing"));  // allowed to be missing: not made
  // Made creates both missing levels, made and deep.
  EXPECT_TRUE(fs::is_directory(dir / "made" / "deep"));
}

}  // namespace
}  // namespace tessarik
