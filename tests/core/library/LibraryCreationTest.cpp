// Listing a folder's pictures, the size of resized copies, writing them, and merging libraries.
#include "library/LibraryCreation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Format.h"
#include "imaging/PictureIO.h"
#include "library/LibraryMgt.h"
#include "persistence/Folders.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using namespace tessarik;
using tessarik::testing::ReadFileBytes;
using tessarik::testing::TempDir;
using tessarik::testing::WriteFileBytes;

namespace {

// A picture with a left-to-right gradient and a bright top band, so that a crop or a resize that
// goes wrong shows in the pixels.
Bitmap32 Gradient(int w, int h) {
  Bitmap32 picture(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      picture.At(x, y) = Pixel32{uint8_t(x * 255 / w), uint8_t(y < h / 4 ? 230 : 40), uint8_t(y * 255 / h), 255};
  return picture;
}

void WritePicture(const fs::path& path, int w, int h) {
  const std::string ext = Lower(path.extension().string());
  Status written = ext == ".bmp" ? WriteBmp(path, Gradient(w, h), 72) : ext == ".png" ? WritePng(path, Gradient(w, h))
                                                                                      : WriteJpeg(path, Gradient(w, h), 90, 72);
  ASSERT_TRUE(written.ok()) << written.error().Describe();
}

TEST(LibraryCreationTest, ScanKeepsNamesAsSpelledAndSkipsHiddenAndOtherFiles) {
  TempDir dir;
  const fs::path folder = dir / "Holiday";
  fs::create_directories(folder / "Sub" / ".hiddenfolder");
  fs::create_directories(folder / ".git");
  for (const char* name : {"A.JPG", "b.Jpeg", "c.bmp", "d.png", ".hidden.jpg", "e.jpg.txt"})
    WriteFileBytes(folder / name, "x");
  WriteFileBytes(folder / "Sub" / "F.BMP", "x");
  WriteFileBytes(folder / "Sub" / ".hiddenfolder" / "g.jpg", "x");
  WriteFileBytes(folder / ".git" / "h.jpg", "x");
  fs::create_directories(folder / "folder.jpg");  // a folder with a picture's name is no picture

  Result<std::vector<std::string>> flat = ScanPictureFolder(folder, false);
  ASSERT_TRUE(flat.ok());
  const std::string f = folder.string();
  EXPECT_EQ(*flat, (std::vector<std::string>{f + "/A.JPG", f + "/b.Jpeg", f + "/c.bmp"}));

  // The sub-folder's pictures come where its name comes among the folder's entries.
  Result<std::vector<std::string>> deep = ScanPictureFolder(folder, true);
  ASSERT_TRUE(deep.ok());
  EXPECT_EQ(*deep, (std::vector<std::string>{f + "/A.JPG", f + "/Sub/F.BMP", f + "/b.Jpeg", f + "/c.bmp"}));
  // Every path names a file that exists (a lower-cased "a.jpg" would not).
  for (const std::string& path : *deep) EXPECT_TRUE(fs::exists(path)) << path;

  EXPECT_FALSE(ScanPictureFolder(dir / "missing", false).ok());
}

// A folder of many empty files beside a few pictures: beyond the limit the empty files are left out
// (a small limit stands for the 65535 a library may hold); within it the list stays as it is.
TEST(LibraryCreationTest, EmptyFilesBeyondTheLimitAreLeftOut) {
  TempDir dir;
  std::vector<std::string> listed;
  for (int k = 0; k < 12; ++k) {
    const fs::path path = dir / Format("%02d.jpg", k);
    if (k % 3 == 0) {
      WritePicture(path, 40, 30);  // 4 pictures
    } else {
      WriteFileBytes(path, "");  // 8 empty files
    }
    listed.push_back(path.string());
  }
  WriteFileBytes(dir / "broken.jpg", "not a picture");  // unreadable but not empty: it stays
  listed.push_back((dir / "broken.jpg").string());

  std::vector<std::string> within = listed;
  EXPECT_EQ(LeaveOutEmptyFilesBeyond(within, 13), 0);
  EXPECT_EQ(within, listed);

  std::vector<std::string> beyond = listed;
  EXPECT_EQ(LeaveOutEmptyFilesBeyond(beyond, 5), 8);
  EXPECT_EQ(beyond, (std::vector<std::string>{listed[0], listed[3], listed[6], listed[9], listed[12]}));
}

TEST(LibraryCreationTest, CopySizeInSinglePrecision) {
  struct Case {
    int size, ratio, width, height;
    const char* label;
  } cases[] = {
      {96, 0, 96, 96, "= 96 x 96"},
      // c = (2/3)·0.04 + 0.2 + 1 = 1.2266667: 1800 · c = 2208.0, 1800 / c = 1467.39
      {1800, -20, 2208, 1467, "= 2208 x 1467"},
      // c = 0.8266667
      {1800, 20, 1488, 2177, "= 1488 x 2177"},
      {48, 0, 48, 48, "= 48 x 48"},
      {96, -20, 118, 78, "= 118 x 78"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const CopySize size = ResizedCopySize(c.size, c.ratio);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
    EXPECT_EQ(Format("= %d x %d", size.width, size.height), c.label);
  }
}

TEST(LibraryCreationTest, ShapePreviewMasksOutsideTheTargetAspect) {
  const Pixel32 face{240, 240, 240, 255};
  const Pixel32 clear{0, 0, 0, 0};
  // Wide (2208 x 1467 in a 64 x 64 preview): bands of (64 - 64 · 1467 / 2208) / 2 = 10 rows.
  const Bitmap32 wide = CopyShapePreview(64, 64, ResizedCopySize(1800, -20), face);
  EXPECT_EQ(wide.At(30, 9), face);
  EXPECT_EQ(wide.At(30, 10), clear);
  EXPECT_EQ(wide.At(30, 54), face);
  EXPECT_EQ(wide.At(30, 53), clear);
  EXPECT_EQ(wide.At(0, 30), clear);
  // High: left and right bands.
  const Bitmap32 high = CopyShapePreview(64, 64, ResizedCopySize(1800, 20), face);
  EXPECT_EQ(high.At(0, 30), face);
  EXPECT_EQ(high.At(63, 30), face);
  EXPECT_EQ(high.At(32, 0), clear);
  // Square: nothing masked.
  const Bitmap32 square = CopyShapePreview(64, 64, ResizedCopySize(96, 0), face);
  EXPECT_EQ(square.At(0, 0), clear);
  EXPECT_EQ(square.At(63, 63), clear);
}

TEST(LibraryCreationTest, CopyPathDropsTheLastFourCharacters) {
  const fs::path folder = "/copies";
  EXPECT_EQ(ResizedCopyPath(folder, "/p/a.jpeg"), "/copies/a..jpg");
  EXPECT_EQ(ResizedCopyPath(folder, "/p/B.BMP"), "/copies/B.jpg");
  EXPECT_EQ(ResizedCopyPath(folder, "/p/Sub/c.jpg"), "/copies/c.jpg");
}

TEST(LibraryCreationTest, CopiesAreTheSameOnAnyNumberOfThreadsAndExistingOnesAreKept) {
  TempDir dir;
  const fs::path pictures = dir / "pictures";
  fs::create_directories(pictures / "sub");
  std::vector<std::string> list;
  for (int i = 0; i < 12; ++i) {
    const fs::path path = pictures / Format("p%02d.%s", i, i % 3 == 0 ? "bmp" : "jpg");
    WritePicture(path, 200 + 37 * i, 150 + 11 * i);
    list.push_back(path.string());
  }
  WritePicture(pictures / "sub" / "p01.jpg", 300, 300);  // the same copy name as p01.jpg
  list.push_back((pictures / "sub" / "p01.jpg").string());
  list.push_back((pictures / "missing.jpg").string());

  const fs::path one = dir / "one", two = dir / "two";
  fs::create_directories(one);
  fs::create_directories(two);
  // An existing copy is left and used.
  WriteFileBytes(one / "p05.jpg", "kept");
  WriteFileBytes(two / "p05.jpg", "kept");

  const ResizedCopies sequential = MakeResizedCopies(list, one, 96, 64, Resampler::Nearest, 1);
  const ResizedCopies parallel = MakeResizedCopies(list, two, 96, 64, Resampler::Nearest, 4);
  EXPECT_EQ(sequential.written, 11);  // 12 pictures, one kept copy, sub/p01 uses p01's
  EXPECT_EQ(sequential.reused, 2);
  ASSERT_EQ(sequential.failed.size(), 1u);
  EXPECT_NE(sequential.failed[0].find("missing.jpg"), std::string::npos);
  EXPECT_EQ(parallel.written, sequential.written);
  EXPECT_EQ(parallel.reused, sequential.reused);
  ASSERT_EQ(sequential.paths.size(), list.size());
  ASSERT_EQ(parallel.paths.size(), list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(list[i]);
    EXPECT_EQ(fs::path(sequential.paths[i]).filename(), fs::path(parallel.paths[i]).filename());
    if (i + 1 == list.size()) {
      EXPECT_EQ(sequential.paths[i], list[i]);  // a picture not copied keeps its path
      continue;
    }
    EXPECT_EQ(ReadFileBytes(sequential.paths[i]), ReadFileBytes(parallel.paths[i]));
  }
  EXPECT_EQ(ReadFileBytes(one / "p05.jpg"), "kept");
  EXPECT_EQ(sequential.paths[12], (one / "p01.jpg").string());

  Result<DecodedPicture> copy = ReadPicture(one / "p03.jpg");
  ASSERT_TRUE(copy.ok());
  EXPECT_EQ(copy->picture.Width(), 96);
  EXPECT_EQ(copy->picture.Height(), 64);

  // A second run over the same folder writes nothing and gives the same list.
  const std::string before = ReadFileBytes(one / "p03.jpg");
  const ResizedCopies again = MakeResizedCopies(list, one, 48, 48, Resampler::Nearest, 2);
  EXPECT_EQ(again.written, 0);
  EXPECT_EQ(again.paths, sequential.paths);
  EXPECT_EQ(ReadFileBytes(one / "p03.jpg"), before);
}

// A copy is cropped and resized with the picture resize the quality setting names (nearest
// neighbour, or Mitchell), and written as the encoder writes that picture.
TEST(LibraryCreationTest, CopiesAreResizedWithTheGivenFilter) {
  TempDir dir;
  const fs::path picture = dir / "p.bmp";
  WritePicture(picture, 203, 151);
  for (const Resampler filter : {Resampler::Nearest, Resampler::Mitchell}) {
    SCOPED_TRACE(static_cast<int>(filter));
    const fs::path out = dir / Format("out%d", static_cast<int>(filter));
    fs::create_directories(out);
    const ResizedCopies copies = MakeResizedCopies({picture.string()}, out, 96, 64, filter, 1);
    ASSERT_EQ(copies.written, 1);
    Bitmap24 expected = ToBitmap24(Gradient(203, 151));
    CropToAspect(expected, 96.0f / 64.0f, filter);
    Resize(expected, 96, 64, filter);
    ASSERT_TRUE(WriteJpeg(dir / "expected.jpg", ToBitmap32(expected), 75, 72).ok());
    Result<DecodedPicture> copy = ReadPicture(out / "p.jpg");
    Result<DecodedPicture> reference = ReadPicture(dir / "expected.jpg");
    ASSERT_TRUE(copy.ok() && reference.ok());
    EXPECT_EQ(copy->picture, reference->picture);
  }
}

TEST(LibraryCreationTest, StoppingEndsTheCopiesAtThatItem) {
  TempDir dir;
  std::vector<std::string> list;
  for (int i = 0; i < 6; ++i) {
    const fs::path path = dir / Format("s%d.bmp", i);
    WritePicture(path, 64, 64);
    list.push_back(path.string());
  }
  const fs::path out = dir / "out";
  fs::create_directories(out);
  const ResizedCopies stopped = MakeResizedCopies(list, out, 32, 32, Resampler::Nearest, 2, [](int k) { return k < 3; });
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(stopped.paths.size(), 3u);
}

// ---- Merging -------------------------------------------------------------------------------------

class LibraryMergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FolderOverrides overrides;
    overrides.home = home.Path();
    folders = ResolveFolders(overrides);
    fs::create_directories(folders.libraries);
  }

  // A library of tiles with the given luminances (tile t has luminance lum[t - 1]) and block means
  // that name the library and the tile.
  void MakeLibrary(const std::string& name, const std::vector<int>& lum, int red) {
    TileLibrary library;
    library.name = name + ".lst";
    const int n = static_cast<int>(lum.size());
    library.SizeArrays(n);
    library.TilePaths.assign(1, "");
    std::vector<std::string> paths;
    std::vector<int> luminance(1, 0);
    for (int t = 1; t <= n; ++t) {
      paths.push_back(Format("/pictures/%s/%d.jpg", name.c_str(), t));
      library.TilePaths.push_back(paths.back());
      library.blocks[t].red.fill(static_cast<uint8_t>(red));
      library.blocks[t].green.fill(static_cast<uint8_t>(t));
      luminance.push_back(lum[t - 1]);
    }
    BuildLumIndex(library, luminance);
    ASSERT_TRUE(WriteListFile(ListFilePath(folders, library.name), paths).ok());
    ASSERT_TRUE(WriteLibraryData(folders, library).ok());
  }

  TempDir home;
  Folders folders;
};

TEST_F(LibraryMergeTest, MergedIndexTakesBothLibrariesPairs) {
  // Tiles 3, 1, 2 at 1000, 5000, 9000; tiles 2, 1 at 2000, 8000.
  MakeLibrary("One", {5000, 9000, 1000}, 10);
  MakeLibrary("Two", {8000, 2000}, 20);
  Result<TileLibrary> merged = MergeLibraryFiles(folders, "One.lst", "Two", "Both");
  ASSERT_TRUE(merged.ok()) << merged.error().Describe();
  EXPECT_EQ(merged->name, "Both.lst");
  EXPECT_EQ(merged->TileCount, 5);
  EXPECT_EQ(merged->SortedLum, (std::vector<int>{0, 1000, 2000, 5000, 8000, 9000}));
  EXPECT_EQ(merged->SortedTile, (std::vector<int>{0, 3, 5, 1, 4, 2}));
  EXPECT_EQ(merged->TilePaths[4], "/pictures/Two/1.jpg");
  EXPECT_EQ(merged->TileRed(4, 1, 1), 20);
  EXPECT_EQ(merged->TileGreen(5, 2, 2), 2);
  EXPECT_EQ(merged->TileRed(3, 3, 3), 10);
  // LumStart as the index builder makes it from the same luminances.
  TileLibrary expected = *merged;
  BuildLumIndex(expected, {0, 5000, 9000, 1000, 8000, 2000});
  EXPECT_EQ(merged->LumStart, expected.LumStart);
}

TEST_F(LibraryMergeTest, MergingALibraryWithItselfIsRefusedInAnyLetterCase) {
  // Merged with itself, every picture would appear twice.
  MakeLibrary("One", {5000, 9000, 1000}, 10);
  for (const char* second : {"One", "One.lst", "ONE"}) {
    Result<TileLibrary> merged = MergeLibraryFiles(folders, "One", second, "Twice");
    ASSERT_FALSE(merged.ok()) << second;
    EXPECT_NE(merged.error().message.find("merged with itself"), std::string::npos) << merged.error().message;
  }
  EXPECT_TRUE(SameLibraryName("Holiday", "HOLIDAY.lst"));
  EXPECT_FALSE(SameLibraryName("Holiday", "Holidays"));
}

TEST_F(LibraryMergeTest, AMissingOrDamagedDataFileIsAnError) {
  MakeLibrary("One", {5000}, 10);
  ASSERT_TRUE(WriteListFile(ListFilePath(folders, "Fresh"), {"/p/x.jpg"}).ok());
  Result<TileLibrary> missing = MergeLibraryFiles(folders, "One", "Fresh", "M");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find("no data file"), std::string::npos);
  WriteFileBytes(DataFilePath(folders, "Fresh"), "garbage\r\n");
  EXPECT_FALSE(MergeLibraryFiles(folders, "Fresh", "One", "M").ok());
  EXPECT_FALSE(MergeLibraryFiles(folders, "One", "Nothing", "M").ok());
}

TEST(LibraryNameTest, UnsafeNamesAreRefusedWithTheRule) {
  struct Case {
    std::string name;
    const char* rule;  // part of the message, or nullptr for an accepted name
  } cases[] = {
      {"Holiday 123", nullptr},
      {"Holiday.lst", nullptr},
      {"été", nullptr},
      {"a.b", nullptr},
      {"", "empty"},
      {".lst", "empty"},
      {".hidden", "begin with"},
      {"a/b", "\"/\""},
      {"a\\b", "\"\\\""},
      {"..", "begin with"},
      {"a..b", "\"..\""},
      {"tab\there", "control"},
      {"line\nbreak", "control"},
      {std::string("nul\0x", 5), "control"},
      // Its files' names (".NAME.lock", temporary files beside the list) must fit a file name.
      {std::string(200, 'a'), nullptr},
      {std::string(200, 'a') + ".lst", nullptr},
      {std::string(201, 'a'), "too long"},
      {std::string(250, 'n'), "too long"},
      {std::string(100, 'x') + std::string(50, 'y') + "\xc3\xa9" + std::string(49, 'z'), "too long"},  // 201 bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Status checked = CheckLibraryName(c.name);
    if (c.rule == nullptr) {
      EXPECT_TRUE(checked.ok());
      continue;
    }
    ASSERT_FALSE(checked.ok());
    EXPECT_NE(checked.error().message.find(c.rule), std::string::npos) << checked.error().message;
  }
}

}  // namespace
