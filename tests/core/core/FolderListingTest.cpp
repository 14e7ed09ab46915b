/*
 * A fixture builds the same folder before each test: files with matching, differently cased and
 * other extensions, a hidden name, a subfolder, a folder named like a match and a link. The tests
 * then list that folder by extension, as names and as paths.
 */
#include "core/FolderListing.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace tessarik {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteFileBytes;

class FolderListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "sub");
    for (const char* name : {"b.JPG", "a.jpg", "a b.jpg", ".jpg", "c.png", "notes.txt", "jpg", "sub/d.jpg", "sub/e.png"})
      WriteFileBytes(dir / name, "x");
    // A folder whose name ends in .jpg, which must never be listed.
    fs::create_directories(dir / "folder.jpg");
    fs::create_symlink(dir / "a.jpg", dir / "link.jpg");
  }
  TempDir dir;
};

TEST_F(FolderListingTest, NamesByExtensionWithoutCaseInByteOrder) {
  struct Case { std::initializer_list<std::string_view> extensions; std::vector<std::string> names; } cases[] = {
      // A link to a file counts; the hidden ".jpg" has no extension; a folder is no file.
      {{".jpg"}, {"a b.jpg", "a.jpg", "b.JPG", "link.jpg"}},
      {{".png", ".jpg"}, {"a b.jpg", "a.jpg", "b.JPG", "c.png", "link.jpg"}},
      {{".bmp"}, {}},
  };
  // Byte order puts "a b.jpg" before "a.jpg", because a space sorts below a dot.
  for (const Case& c : cases) EXPECT_EQ(FileNamesWithExtension(dir.Path(), c.extensions), c.names);
  EXPECT_TRUE(FileNamesWithExtension(dir / "missing", {".jpg"}).empty());
}

TEST_F(FolderListingTest, SubfoldersAreListedOnRequestAndAMissingFolderIsAnError) {
  Result<std::vector<fs::path>> flat = FilesWithExtension(dir.Path(), {".jpg"});
  ASSERT_TRUE(flat.ok());
  // Without the third argument sub/d.jpg stays out, leaving the four top-level matches.
  EXPECT_EQ(flat->size(), 4u);
  Result<std::vector<fs::path>> deep = FilesWithExtension(dir.Path(), {".jpg"}, true);
  ASSERT_TRUE(deep.ok());
  EXPECT_EQ(*deep, (std::vector<fs::path>{dir / "a b.jpg", dir / "a.jpg", dir / "b.JPG", dir / "link.jpg",
                                          dir / "sub" / "d.jpg"}));
  Result<std::vector<fs::path>> missing = FilesWithExtension(dir / "missing", {".jpg"}, true);
  ASSERT_FALSE(missing.ok());
  // Unlike the name list, a missing folder is an error that names the folder.
  EXPECT_EQ(missing.error().path, (dir / "missing").string());
}

}  // namespace
}  // namespace tessarik
