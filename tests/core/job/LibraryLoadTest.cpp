// Loading libraries into a program: reading the list and data files, computing the data from
// generated pictures, failures and cancelling that keep the previous library, creating a library
// from a folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "job/Progress.h"
#include "imaging/PictureIO.h"
#include "job/LibraryLoad.h"
#include "library/LibraryMgt.h"
#include "support/ProgramFixture.h"

namespace tessarik {
namespace {

namespace fs = std::filesystem;

TEST(TileMeanColoursTest, EachTileIsTheRoundedMeanOfItsNineBlocks) {
  TileLibrary library;
  library.SizeArrays(2);
  library.blocks[1].red.fill(10);
  library.blocks[1].red[4] = 15;  // 95 / 9 = 10.56 -> 11
  library.blocks[1].green.fill(200);
  library.blocks[1].blue.fill(0);
  library.blocks[2].red.fill(128);
  library.blocks[2].green.fill(128);
  library.blocks[2].blue.fill(128);
  library.blocks[2].blue[0] = 132;  // 1156 / 9 = 128.44 -> 128
  const Bitmap32 colours = TileMeanColours(library);
  ASSERT_EQ(colours.Width(), 2);
  ASSERT_EQ(colours.Height(), 1);
  EXPECT_EQ(colours.At(0, 0), (Pixel32{0, 200, 11, 255}));
  EXPECT_EQ(colours.At(1, 0), (Pixel32{128, 128, 128, 255}));
  EXPECT_TRUE(TileMeanColours(TileLibrary{}).Empty());
}
using testing::FileSizeLimit;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

Bitmap32 Flat(int w, int h, int r, int g, int b) { return Bitmap32(w, h, Pixel32{uint8_t(b), uint8_t(g), uint8_t(r), 255}); }

// A photo-like picture whose colours depend on `seed`, for the JPEG folders.
Bitmap32 Varied(int w, int h, int seed) {
  Bitmap32 p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.At(x, y) = Pixel32{uint8_t((x * 3 + seed * 41) % 256), uint8_t((y * 5 + seed * 17) % 256),
                           uint8_t(((x / 9 + y / 7) % 2) * 90 + seed % 120), 255};
  return p;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

std::vector<std::string> Paths(const TileLibrary& library) {
  return std::vector<std::string>(library.TilePaths.begin() + 1, library.TilePaths.end());
}

class LibraryLoadTest : public testing::ProgramFixture {
 protected:
  fs::path Pictures() {
    const fs::path folder = home.Path() / "pictures";
    fs::create_directories(folder);
    return folder;
  }
  std::string Picture(const std::string& name) { return (Pictures() / name).string(); }
  void WriteList(const std::string& name, const std::vector<std::string>& paths) {
    WriteFileBytes(folders.libraries / (name + ".lst"), Lines(paths));
  }
  std::string ListBytes(const std::string& name) { return ReadFileBytes(folders.libraries / (name + ".lst")); }
  fs::path DataFile(const std::string& name) { return folders.libraries / (name + ".dat"); }

  // A library "Good" of two flat pictures, loaded: the "previous library" of the failure tests.
  void LoadGoodLibrary() {
    ASSERT_TRUE(WriteBmp(Picture("good1.bmp"), Flat(32, 32, 10, 20, 30), 72).ok());
    ASSERT_TRUE(WriteBmp(Picture("good2.bmp"), Flat(32, 32, 40, 50, 60), 72).ok());
    WriteList("Good", {Picture("good1.bmp"), Picture("good2.bmp")});
    Result<LibraryLoad> loaded = LoadLibrary(P(), "Good.lst");
    ASSERT_TRUE(loaded.ok()) << loaded.error().Describe();
    ASSERT_EQ(P().library.TileCount, 2);
  }
};

// Five pictures: a flat BMP, a file that is no picture, a 10 × 200 PNG, a flat PNG and a flat BMP.
// The second and third leave; tiles 1..3 are the others in list order.
TEST_F(LibraryLoadTest, ComputingDropsUnreadableAndSmallPicturesAndRewritesTheList) {
  ASSERT_TRUE(WriteBmp(Picture("a.bmp"), Flat(40, 30, 10, 20, 30), 72).ok());
  WriteFileBytes(Picture("b.jpg"), "not a picture at all");
  ASSERT_TRUE(WritePng(Picture("c.png"), Flat(10, 200, 1, 2, 3)).ok());
  ASSERT_TRUE(WritePng(Picture("d.png"), Flat(20, 20, 50, 60, 70)).ok());
  ASSERT_TRUE(WriteBmp(Picture("e.bmp"), Flat(300, 300, 90, 100, 110), 72).ok());
  WriteList("Five", {Picture("a.bmp"), Picture("b.jpg"), Picture("c.png"), Picture("d.png"), Picture("e.bmp")});

  // On a full disk the data file cannot be written: the list is not rewritten without it either.
  const std::string listBefore = ListBytes("Five");
  {
    FileSizeLimit full(400);  // the shorter list fits, the data file does not
    Result<LibraryLoad> failed = LoadLibrary(P(), "Five.lst");
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.error().message.find("File too large"), std::string::npos) << failed.error().Describe();
  }
  EXPECT_EQ(ListBytes("Five"), listBefore);
  EXPECT_FALSE(fs::exists(DataFile("Five")));
  host.ClearRecords();
  host.processMessagesCalls = 0;
  host.progressTexts.clear();

  Result<LibraryLoad> loaded = LoadLibrary(P(), "Five.lst");
  ASSERT_TRUE(loaded.ok()) << loaded.error().Describe();
  EXPECT_EQ(*loaded, LibraryLoad::Loaded);

  const TileLibrary& lib = P().library;
  const std::vector<std::string> kept = {Picture("a.bmp"), Picture("d.png"), Picture("e.bmp")};
  EXPECT_EQ(ListBytes("Five"), Lines(kept));
  EXPECT_EQ(lib.name, "Five.lst");
  ASSERT_EQ(lib.TileCount, 3);
  EXPECT_EQ(Paths(lib), kept);
  const int colours[3][3] = {{10, 20, 30}, {50, 60, 70}, {90, 100, 110}};
  for (int t = 1; t <= 3; ++t) {
    for (int x = 1; x <= 3; ++x) {
      for (int y = 1; y <= 3; ++y) {
        EXPECT_EQ(lib.TileRed(t, x, y), colours[t - 1][0]) << t;
        EXPECT_EQ(lib.TileGreen(t, x, y), colours[t - 1][1]) << t;
        EXPECT_EQ(lib.TileBlue(t, x, y), colours[t - 1][2]) << t;
      }
    }
  }
  EXPECT_EQ(lib.SortedLum, (std::vector<int>{0, 2000, 6000, 10000}));
  EXPECT_EQ(lib.SortedTile, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(ReadFileBytes(DataFile("Five")), FormatLibraryData(lib));

  // What the user saw: the load's and the computation's status texts, the progress window.
  std::vector<std::pair<std::string, bool>> statuses;
  for (const auto& s : host.statuses) statuses.emplace_back(s.text, s.busy);
  const std::vector<std::pair<std::string, bool>> expectedTail = {
      {"T185", true}, {"T186", false}, {"T184", true}, {"T186", false}};
  ASSERT_GE(statuses.size(), expectedTail.size());
  EXPECT_TRUE(std::equal(expectedTail.begin(), expectedTail.end(), statuses.end() - expectedTail.size()));
  EXPECT_EQ(C().info.LibPanel.caption, " T115: Five");
  EXPECT_EQ(host.progressTexts, (std::vector<std::string>{"T232", "T235..."}));
  EXPECT_EQ(host.progressMaximum, 5);
  EXPECT_FALSE(host.progressVisible);
  EXPECT_EQ(host.processMessagesCalls, 3);  // once after each accepted picture
  EXPECT_TRUE(host.messages.empty());
  // The run log names each picture left out and why.
  ASSERT_GE(P().job.runLog.size(), 2u);
  EXPECT_EQ(P().job.runLog[P().job.runLog.size() - 2],
            "Left out of library Five: \"" + Picture("b.jpg") + "\" (the file is not a picture in a known format)");
  EXPECT_EQ(P().job.runLog.back(),
            "Left out of library Five: \"" + Picture("c.png") + "\" (10 x 200 pixels, smaller than 16 x 16)");
}

// The size rule judges the picture's own size, also for JPEG pictures that are decoded smaller.
TEST_F(LibraryLoadTest, PicturesBelow16PixelsOnASideAreLeftOut) {
  struct Case {
    const char* name;
    int w, h;
    bool accepted;
  };
  const Case cases[] = {{"s16x16.bmp", 16, 16, true},  {"s15x16.bmp", 15, 16, false},
                        {"s16x15.png", 16, 15, false}, {"s2000x16.jpg", 2000, 16, true},
                        {"s1000x15.jpg", 1000, 15, false}, {"s1600x1200.jpg", 1600, 1200, true}};
  std::vector<std::string> list, expected;
  for (const Case& c : cases) {
    const std::string path = Picture(c.name);
    const Bitmap32 picture = Flat(c.w, c.h, 120, 130, 140);
    const std::string extension = fs::path(c.name).extension().string();
    const Status written = extension == ".bmp"   ? WriteBmp(path, picture, 72)
                           : extension == ".png" ? WritePng(path, picture)
                                                 : WriteJpeg(path, picture, 95, 72);
    ASSERT_TRUE(written.ok()) << c.name;
    list.push_back(path);
    if (c.accepted) expected.push_back(path);
  }
  WriteList("Sizes", list);
  ASSERT_TRUE(LoadLibrary(P(), "Sizes").ok());
  EXPECT_EQ(Paths(P().library), expected);
}

// The picture is cut to the cell's shape around its centre before it is measured.
TEST_F(LibraryLoadTest, PicturesAreCroppedToTheCellAspect) {
  // Three vertical bands, red | green | blue, 30 pixels each; a square cell keeps the green middle.
  Bitmap32 bands(90, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 90; ++x)
      bands.At(x, y) = x < 30 ? Pixel32{0, 0, 255, 255} : x < 60 ? Pixel32{0, 255, 0, 255} : Pixel32{255, 0, 0, 255};
  ASSERT_TRUE(WritePng(Picture("bands.png"), bands).ok());
  WriteList("Bands", {Picture("bands.png")});
  P().settings.cellAspect = 1.0f;
  ASSERT_TRUE(LoadLibrary(P(), "Bands").ok());
  for (int x = 1; x <= 3; ++x) {
    for (int y = 1; y <= 3; ++y) {
      EXPECT_EQ(P().library.TileGreen(1, x, y), 255);
      EXPECT_EQ(P().library.TileRed(1, x, y), 0);
      EXPECT_EQ(P().library.TileBlue(1, x, y), 0);
    }
  }
}

// A 16 × 16 picture cropped to a cell four times wider than high is 16 × 4: too low for a block.
// The run log says so and the tile stays, with empty measurements.
TEST_F(LibraryLoadTest, PictureThatCannotBeMeasuredIsLoggedAndKept) {
  ASSERT_TRUE(WriteBmp(Picture("tiny.bmp"), Flat(16, 16, 200, 200, 200), 72).ok());
  ASSERT_TRUE(WriteBmp(Picture("fine.bmp"), Flat(64, 16, 100, 100, 100), 72).ok());
  WriteList("Wide", {Picture("tiny.bmp"), Picture("fine.bmp")});
  P().settings.cellAspect = 4.0f;
  const size_t logBefore = P().job.runLog.size();
  ASSERT_TRUE(LoadLibrary(P(), "Wide").ok());

  ASSERT_EQ(P().job.runLog.size(), logBefore + 1);
  EXPECT_EQ(P().job.runLog.back(), "ERROR: corrupt picture \"" + Picture("tiny.bmp") + "\"");
  ASSERT_EQ(P().library.TileCount, 2);
  EXPECT_EQ(P().library.TileRed(1, 2, 2), 0);
  EXPECT_EQ(P().library.TileRed(2, 2, 2), 100);
  EXPECT_EQ(P().library.SortedTile, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(P().library.SortedLum, (std::vector<int>{0, 0, 10000}));
}

// With a data file the pictures are never opened: this list names files that do not exist, which a
// computation would drop.
TEST_F(LibraryLoadTest, DataFileIsReadWithoutOpeningAnyPicture) {
  const std::vector<std::string> missing = {"/nowhere/x.jpg", "/nowhere/y.jpg"};
  WriteList("Stored", missing);
  TileLibrary stored;
  stored.name = "Stored.lst";
  stored.TilePaths = {"", missing[0], missing[1]};
  stored.SizeArrays(2);
  stored.blocks[1].green.fill(250);
  stored.blocks[2].red.fill(3);
  BuildLumIndex(stored, {0, 25000, 0});
  const std::string data = FormatLibraryData(stored);
  WriteFileBytes(DataFile("Stored"), data);
  host.processMessagesCalls = 0;
  host.progressTexts.clear();

  Result<LibraryLoad> loaded = LoadLibrary(P(), "Stored.lst");
  ASSERT_TRUE(loaded.ok()) << loaded.error().Describe();
  EXPECT_EQ(P().library, stored);
  EXPECT_EQ(ListBytes("Stored"), Lines(missing));
  EXPECT_EQ(ReadFileBytes(DataFile("Stored")), data);
  EXPECT_EQ(host.processMessagesCalls, 0);
  EXPECT_TRUE(host.progressTexts.empty());
}

TEST_F(LibraryLoadTest, SecondLoadKeepsTheDataFileWhateverThePicturesBecame) {
  ASSERT_TRUE(WriteBmp(Picture("p.bmp"), Flat(30, 30, 10, 10, 10), 72).ok());
  WriteList("Again", {Picture("p.bmp")});
  ASSERT_TRUE(LoadLibrary(P(), "Again").ok());
  const TileLibrary first = P().library;
  const std::string data = ReadFileBytes(DataFile("Again"));

  ASSERT_TRUE(WriteBmp(Picture("p.bmp"), Flat(30, 30, 250, 250, 250), 72).ok());
  ASSERT_TRUE(LoadLibrary(P(), "Again").ok());
  EXPECT_EQ(ReadFileBytes(DataFile("Again")), data);
  EXPECT_EQ(P().library, first);

  // WriteLibraryData itself never replaces an existing file.
  TileLibrary other = first;
  other.blocks[1].red.fill(99);
  ASSERT_TRUE(WriteLibraryData(folders, other).ok());
  EXPECT_EQ(ReadFileBytes(DataFile("Again")), data);
}

// A failed load reports why and leaves the previous library current, untouched and named.
TEST_F(LibraryLoadTest, FailedLoadKeepsThePreviousLibrary) {
  LoadGoodLibrary();
  const TileLibrary previous = P().library;
  const std::string good = FormatLibraryData(previous);

  struct Case {
    const char* name;
    std::function<void()> prepare;  // makes library "Bad"
    const char* messagePart;
  };
  const std::vector<std::string> two = {Picture("good1.bmp"), Picture("good2.bmp")};
  const Case cases[] = {
      {"no list file", [&] {}, "cannot be opened"},
      {"list file is a folder", [&] { fs::create_directories(folders.libraries / "Bad.lst"); }, "is a folder"},
      {"data file ends early",
       [&] {
         WriteList("Bad", two);
         WriteFileBytes(DataFile("Bad"), good.substr(0, good.size() / 2));
       },
       "ends early"},
      {"data file holds a word",
       [&] {
         WriteList("Bad", two);
         std::string text = good;
         WriteFileBytes(DataFile("Bad"), text.replace(text.size() - 10, 5, "  abc"));
       },
       "not a number"},
      {"data file value out of range",
       [&] {
         WriteList("Bad", two);
         std::string text = good;
         WriteFileBytes(DataFile("Bad"), text.replace(text.size() - 7, 5, "  300"));
       },
       "outside 0..255"},
      {"data file of a longer list",
       [&] {
         WriteList("Bad", {two[0]});
         WriteFileBytes(DataFile("Bad"), good);
       },
       "outside"},
      {"more pictures than a library may hold",
       [&] {
         std::vector<std::string> many(kMaxLibraryTiles + 1, two[0]);
         WriteList("Bad", many);
       },
       "more than a library may hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folders.libraries / "Bad.lst");
    fs::remove(DataFile("Bad"));
    c.prepare();
    host.messages.clear();

    Result<LibraryLoad> loaded = LoadLibrary(P(), "Bad.lst");
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().message.find(c.messagePart), std::string::npos) << loaded.error().Describe();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(host.messages[0].text, loaded.error().Describe());
    EXPECT_EQ(P().library, previous);
    EXPECT_EQ(C().info.LibPanel.caption, " T115: Good");
    EXPECT_EQ(host.statuses.back().text, "T186");
    EXPECT_FALSE(host.statuses.back().busy);
  }
}

// The stop button during the computation: nothing is written, the list stays as it was (with its
// unreadable picture), the previous library stays current; the next load computes again.
TEST_F(LibraryLoadTest, CancelWritesNothingAndKeepsThePreviousLibrary) {
  LoadGoodLibrary();
  const TileLibrary previous = P().library;
  std::vector<std::string> list = {Picture("missing.jpg")};
  for (int i = 1; i <= 12; ++i) {
    const std::string path = Picture("c" + std::to_string(i) + ".jpg");
    ASSERT_TRUE(WriteJpeg(path, Varied(64, 48, i), 90, 72).ok());
    list.push_back(path);
  }
  WriteList("Stopped", list);
  const std::string listBefore = ListBytes("Stopped");

  for (int threads : {1, 2}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    host.processMessagesCalls = 0;
    host.onProcessMessages = [&] {
      if (host.processMessagesCalls == 3) ProgressStopClick(P());
    };
    Result<LibraryLoad> loaded = LoadLibrary(P(), "Stopped", ComputeOptions{threads});
    host.onProcessMessages = nullptr;
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(*loaded, LibraryLoad::Cancelled);
    EXPECT_EQ(host.processMessagesCalls, 3);
    EXPECT_FALSE(fs::exists(DataFile("Stopped")));
    EXPECT_EQ(ListBytes("Stopped"), listBefore);
    EXPECT_EQ(P().library, previous);
    EXPECT_EQ(C().info.LibPanel.caption, " T115: Good");
    EXPECT_FALSE(host.progressVisible);
    EXPECT_FALSE(host.statuses.back().busy);
    EXPECT_TRUE(host.messages.empty());
  }
  // No temporary file was left behind either.
  for (const auto& entry : fs::directory_iterator(folders.libraries))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();

  Result<LibraryLoad> again = LoadLibrary(P(), "Stopped");
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, LibraryLoad::Loaded);
  EXPECT_EQ(P().library.TileCount, 12);
  EXPECT_TRUE(fs::exists(DataFile("Stopped")));
}

// The files of the Libraries folder by name with their contents; the lock files, which a create
// leaves for the next one, are left out.
std::map<std::string, std::string> LibraryFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".lock")) files[name] = ReadFileBytes(entry.path());
  }
  return files;
}

// Creating a library that is stopped half way, or whose files do not fit on the disk, leaves the
// Libraries folder exactly as it was: an old library of that name keeps its list and data file,
// a new name leaves no file (not even a temporary one), and the current library stays. Once a
// stop replaced the old list and deleted its data before the new data existed.
TEST_F(LibraryLoadTest, StoppedOrFailedCreateLeavesTheLibrariesAsTheyWere) {
  LoadGoodLibrary();
  const fs::path folder = Pictures() / "many";
  fs::create_directories(folder);
  for (int i = 1; i <= 12; ++i)
    ASSERT_TRUE(WriteJpeg(folder / ("p" + std::to_string(i) + ".jpg"), Varied(64, 48, i), 90, 72).ok());
  const std::map<std::string, std::string> before = LibraryFiles(folders.libraries);
  ASSERT_EQ(before.size(), 4u);  // EmergencyLib and Good, each with its data
  const TileLibrary previous = P().library;

  struct Case {
    const char* name;
    const char* library;
    bool stop;  // stopped from the progress window; otherwise the disk is full
  } cases[] = {
      {"stopped, replacing", "good", true},
      {"stopped, a new name", "Fresh", true},
      {"full disk, replacing", "Good", false},
      {"full disk, a new name", "Fresh", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CreateOptions options;
    options.replace = true;
    options.compute.threads = 2;
    auto create = [&]() -> Result<LibraryInfo> {
      if (c.stop) {
        host.processMessagesCalls = 0;
        host.onProcessMessages = [&] {
          if (host.processMessagesCalls == 4) ProgressStopClick(P());
        };
        Result<LibraryInfo> created = CreateLibraryFromFolder(P(), folder, c.library, options);
        host.onProcessMessages = nullptr;
        return created;
      }
      // The 12 pictures' list (under 1000 bytes) fits; their data file (3772 bytes) does not.
      FileSizeLimit full(2000);
      return CreateLibraryFromFolder(P(), folder, c.library, options);
    };
    Result<LibraryInfo> created = create();
    ASSERT_FALSE(created.ok());
    EXPECT_NE(created.error().message.find(c.stop ? "stopped; nothing was written" : "File too large"),
              std::string::npos)
        << created.error().Describe();
    EXPECT_EQ(LibraryFiles(folders.libraries), before);
    EXPECT_EQ(P().library, previous);
    EXPECT_EQ(C().info.LibPanel.caption, " T115: Good");
    EXPECT_FALSE(host.progressVisible);
  }

  // Undisturbed, the same create replaces the library.
  CreateOptions replace;
  replace.replace = true;
  Result<LibraryInfo> created = CreateLibraryFromFolder(P(), folder, "Good", replace);
  ASSERT_TRUE(created.ok()) << created.error().Describe();
  EXPECT_EQ(created->tileCount, 12);
  EXPECT_EQ(P().library.TileCount, 12);
  EXPECT_EQ(LibraryFiles(folders.libraries).size(), 4u);
}

// Worker threads give the files and the log the sequential order gives.
TEST_F(LibraryLoadTest, ParallelComputingGivesTheSequentialFiles) {
  std::vector<std::string> list;
  for (int i = 1; i <= 40; ++i) {
    const std::string stem = Picture("m" + std::to_string(i));
    std::string path;
    Status written = Ok();
    if (i % 13 == 0) {
      path = stem + ".jpg";
      WriteFileBytes(path, "broken");
    } else if (i % 11 == 0) {
      path = stem + ".png";
      written = WritePng(path, Varied(12, 40, i));  // too narrow
    } else if (i % 7 == 0) {
      path = stem + ".bmp";
      written = WriteBmp(path, Varied(80 + i, 60, i), 72);
    } else {
      path = stem + ".jpg";
      // Some large enough to be decoded at a reduced scale.
      written = i % 3 == 0 ? WriteJpeg(path, Varied(900 + i, 600, i), 85, 72) : WriteJpeg(path, Varied(120, 90 + i, i), 85, 72);
    }
    ASSERT_TRUE(written.ok());
    list.push_back(path);
  }
  // One picture that cannot be measured at this aspect, so the log is compared too.
  ASSERT_TRUE(WriteBmp(Picture("low.bmp"), Flat(16, 16, 5, 5, 5), 72).ok());
  list.insert(list.begin() + 5, Picture("low.bmp"));
  P().settings.cellAspect = 4.0f;
  WriteList("Sequential", list);
  WriteList("Parallel", list);

  P().job.runLog.clear();
  ASSERT_TRUE(LoadLibrary(P(), "Sequential", ComputeOptions{1}).ok());
  const std::vector<std::string> sequentialLog = P().job.runLog;
  P().job.runLog.clear();
  ASSERT_TRUE(LoadLibrary(P(), "Parallel", ComputeOptions{4}).ok());

  EXPECT_EQ(P().library.TileCount, 41 - 3 - 3);
  EXPECT_EQ(ListBytes("Parallel"), ListBytes("Sequential"));
  EXPECT_EQ(ReadFileBytes(DataFile("Parallel")), ReadFileBytes(DataFile("Sequential")));
  std::vector<std::string> parallelLog = P().job.runLog;
  // The same lines but for the library's name.
  for (std::string& line : parallelLog)
    if (line.starts_with("Left out of library Parallel")) line.replace(20, 8, "Sequential");
  EXPECT_EQ(parallelLog, sequentialLog);
  EXPECT_EQ(sequentialLog.size(), 1u + 6u);  // the corrupt picture, six left out
}

TEST_F(LibraryLoadTest, CreateFromFolderListsAndLoadsItsPictures) {
  const fs::path folder = Pictures() / "source";
  fs::create_directories(folder / "sub");
  ASSERT_TRUE(WriteJpeg(folder / "b.jpg", Flat(40, 40, 10, 200, 10), 95, 72).ok());
  ASSERT_TRUE(WriteBmp(folder / "A.BMP", Flat(40, 40, 200, 10, 10), 72).ok());
  ASSERT_TRUE(WriteJpeg(folder / "c.jpeg", Flat(40, 40, 10, 10, 200), 95, 72).ok());
  ASSERT_TRUE(WritePng(folder / "skipped.png", Flat(40, 40, 0, 0, 0)).ok());
  ASSERT_TRUE(WriteBmp(folder / "sub" / "d.bmp", Flat(40, 40, 50, 50, 50), 72).ok());

  Result<LibraryInfo> created = CreateLibraryFromFolder(P(), folder, "Made");
  ASSERT_TRUE(created.ok()) << created.error().Describe();
  // "A.BMP" keeps its case: here "a.bmp" would name no file.
  const std::vector<std::string> expected = {(folder / "A.BMP").string(), (folder / "b.jpg").string(),
                                             (folder / "c.jpeg").string()};
  EXPECT_EQ(ListBytes("Made"), Lines(expected));
  EXPECT_EQ(created->name, "Made");
  EXPECT_EQ(created->tileCount, 3);
  EXPECT_TRUE(created->dataFilePresent);
  EXPECT_EQ(P().library.name, "Made.lst");
  EXPECT_EQ(Paths(P().library), expected);

  CreateOptions again;
  again.subfolders = true;
  Result<LibraryInfo> refused = CreateLibraryFromFolder(P(), folder, "Made", again);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().message.find("exists already"), std::string::npos);

  const std::string oldData = ReadFileBytes(DataFile("Made"));
  CreateOptions replace;
  replace.subfolders = true;
  replace.replace = true;
  Result<LibraryInfo> replaced = CreateLibraryFromFolder(P(), folder, "Made", replace);
  ASSERT_TRUE(replaced.ok()) << replaced.error().Describe();
  EXPECT_EQ(replaced->tileCount, 4);
  EXPECT_EQ(Paths(P().library).back(), (folder / "sub" / "d.bmp").string());
  EXPECT_NE(ReadFileBytes(DataFile("Made")), oldData);

  for (const char* bad : {"", "a/b", ".."}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(CreateLibraryFromFolder(P(), folder, bad).ok());
  }
  EXPECT_FALSE(CreateLibraryFromFolder(P(), Pictures() / "none", "Nothing").ok());
  EXPECT_FALSE(fs::exists(folders.libraries / "Nothing.lst"));
}

// What went wrong is told apart for the front ends: a list that could not be written is a failed
// write (the command line's status 1), a name or folder it cannot use is not (status 2).
TEST_F(LibraryLoadTest, AFailedWriteIsToldApartFromInputThatCannotBeUsed) {
  const fs::path folder = Pictures() / "source";
  fs::create_directories(folder);
  ASSERT_TRUE(WriteJpeg(folder / "a.jpg", Flat(40, 40, 10, 200, 10), 95, 72).ok());
  {
    testing::FileSizeLimit full;  // as on a full disk
    Result<LibraryInfo> unwritten = CreateLibraryFromFolder(P(), folder, "Full");
    ASSERT_FALSE(unwritten.ok());
    EXPECT_EQ(unwritten.error().kind, ErrorKind::Write) << unwritten.error().Describe();
  }
  for (const char* name : {"a/b", ".hidden"}) {
    Result<LibraryInfo> refused = CreateLibraryFromFolder(P(), folder, name);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, ErrorKind::Other) << refused.error().Describe();
  }
  Result<LibraryInfo> none = CreateLibraryFromFolder(P(), Pictures() / "none", "Nothing");
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().kind, ErrorKind::Other);
}

TEST_F(LibraryLoadTest, LibrariesAreListedSortedAndDescribed) {
  WriteList("Zeta", {"/p/1.jpg", "/p/2.jpg"});
  WriteList("Alpha", {});
  WriteFileBytes(folders.libraries / "Alpha.dat", "");
  WriteFileBytes(folders.libraries / "notes.txt", "x");
  std::vector<std::string> names = ListLibraries(folders);
  names.erase(std::remove(names.begin(), names.end(), "EmergencyLib.lst"), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha.lst", "Zeta.lst"}));

  Result<LibraryInfo> zeta = GetLibraryInfo(folders, "Zeta");
  ASSERT_TRUE(zeta.ok());
  EXPECT_EQ(zeta->tileCount, 2);
  EXPECT_FALSE(zeta->dataFilePresent);
  EXPECT_EQ(zeta->listFile, folders.libraries / "Zeta.lst");
  Result<LibraryInfo> alpha = GetLibraryInfo(folders, "Alpha.lst");
  ASSERT_TRUE(alpha.ok());
  EXPECT_EQ(alpha->tileCount, 0);
  EXPECT_TRUE(alpha->dataFilePresent);
  EXPECT_FALSE(GetLibraryInfo(folders, "Missing").ok());
  // In any letter case, as every other command finds a library, with the library's own spelling.
  for (const char* name : {"zeta", "ZETA.lst", "zEtA"}) {
    Result<LibraryInfo> found = GetLibraryInfo(folders, name);
    ASSERT_TRUE(found.ok()) << name;
    EXPECT_EQ(found->name, "Zeta");
    EXPECT_EQ(found->tileCount, 2);
    EXPECT_EQ(found->listFile, folders.libraries / "Zeta.lst");
  }
}

// A list whose pictures cannot be used at all (a disk that is not mounted, say) is refused: the list
// stays as it was, no data file is written, the previous library stays current, and the run log
// names each picture and why.
TEST_F(LibraryLoadTest, LibraryWithNoUsablePictureIsRefusedAndKeepsItsList) {
  LoadGoodLibrary();
  const TileLibrary previous = P().library;
  WriteFileBytes(Picture("broken.jpg"), "broken");
  ASSERT_TRUE(WriteBmp(Picture("small.bmp"), Flat(8, 8, 1, 2, 3), 72).ok());
  struct Case {
    const char* name;
    std::vector<std::string> list;
    const char* messagePart;
    std::vector<std::string> logged;
  } cases[] = {
      {"pictures on a disk that is not mounted",
       {"/media/holiday/a.jpg", "/media/holiday/b.jpg", "/media/holiday/c.jpg"},
       "None of the 3 pictures of the library can be used (the first, \"/media/holiday/a.jpg\": not found)",
       {"Left out of library Gone: \"/media/holiday/a.jpg\" (not found)",
        "Left out of library Gone: \"/media/holiday/b.jpg\" (not found)",
        "Left out of library Gone: \"/media/holiday/c.jpg\" (not found)"}},
      {"unreadable pictures",
       {Picture("broken.jpg"), Picture("small.bmp"), Pictures().string()},
       "None of the 3 pictures of the library can be used",
       {"Left out of library Gone: \"" + Picture("broken.jpg") + "\" (the file is not a picture in a known format)",
        "Left out of library Gone: \"" + Picture("small.bmp") + "\" (8 x 8 pixels, smaller than 16 x 16)",
        "Left out of library Gone: \"" + Pictures().string() + "\" (not a file)"}},
      {"an empty list", {}, "The library names no pictures", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteList("Gone", c.list);
    const std::string listBefore = ListBytes("Gone");
    const size_t logBefore = P().job.runLog.size();
    host.messages.clear();

    Result<LibraryLoad> loaded = LoadLibrary(P(), "Gone");
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().message.find(c.messagePart), std::string::npos) << loaded.error().Describe();
    EXPECT_EQ(loaded.error().path, (folders.libraries / "Gone.lst").string());
    EXPECT_EQ(ListBytes("Gone"), listBefore);
    EXPECT_FALSE(fs::exists(DataFile("Gone")));
    EXPECT_EQ(P().library, previous);
    EXPECT_EQ(C().info.LibPanel.caption, " T115: Good");
    EXPECT_EQ(std::vector<std::string>(P().job.runLog.begin() + logBefore, P().job.runLog.end()), c.logged);
    ASSERT_EQ(host.messages.size(), 1u);  // the error, no question
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
    EXPECT_FALSE(host.progressVisible);
  }
}

// More than half of the pictures not found looks like a disk that is not there rather than pictures
// gone for good: the user is asked before they leave the list (No by default, and the list
// stays); pictures that are there but unreadable do not count.
TEST_F(LibraryLoadTest, MostPicturesNotFoundAskBeforeTheListIsRewritten) {
  LoadGoodLibrary();
  const TileLibrary previous = P().library;
  WriteFileBytes(Picture("broken.jpg"), "broken");
  const std::string good1 = Picture("good1.bmp"), good2 = Picture("good2.bmp"), broken = Picture("broken.jpg");
  struct Case {
    const char* name;
    std::vector<std::string> list;
    std::optional<MessageAnswer> answer;  // nullopt: no question is asked
    int tiles;                            // 0: not loaded, the list kept
  } cases[] = {
      {"3 of 5 missing, default answer", {good1, "/gone/a.jpg", "/gone/b.jpg", good2, "/gone/c.jpg"}, MessageAnswer::No, 0},
      {"3 of 5 missing, Yes", {good1, "/gone/a.jpg", "/gone/b.jpg", good2, "/gone/c.jpg"}, MessageAnswer::Yes, 2},
      {"2 of 4 missing", {good1, "/gone/a.jpg", good2, "/gone/b.jpg"}, std::nullopt, 2},
      {"1 missing, 2 unreadable of 4", {good1, "/gone/a.jpg", broken, broken}, std::nullopt, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteList("Trip", c.list);
    fs::remove(DataFile("Trip"));
    const std::string listBefore = ListBytes("Trip");
    host.messages.clear();
    // The scripted host answers a question with its default button unless told otherwise.
    if (c.answer == MessageAnswer::Yes) host.answers.push_back(MessageAnswer::Yes);

    Result<LibraryLoad> loaded = LoadLibrary(P(), "Trip");
    if (c.answer) {
      ASSERT_GE(host.messages.size(), 1u);
      const ScriptedHost::Message& question = host.messages[0];
      EXPECT_EQ(question.buttons, MessageButtons::YesNoDefaultNo);
      EXPECT_EQ(question.icon, MessageIcon::Warning);
      EXPECT_EQ(question.text.substr(0, 57), "3 of the 5 pictures of library Trip were not found, for e");
      EXPECT_NE(question.text.find("/gone/a.jpg"), std::string::npos) << question.text;
      EXPECT_EQ(question.answer, *c.answer);
    } else {
      EXPECT_TRUE(host.messages.empty());
    }
    if (c.tiles == 0) {
      ASSERT_FALSE(loaded.ok());
      EXPECT_NE(loaded.error().message.find("its list was left as it is: 3 of its 5 pictures were not found"),
                std::string::npos)
          << loaded.error().Describe();
      EXPECT_EQ(ListBytes("Trip"), listBefore);
      EXPECT_FALSE(fs::exists(DataFile("Trip")));
      EXPECT_EQ(P().library, previous);
    } else {
      ASSERT_TRUE(loaded.ok()) << loaded.error().Describe();
      EXPECT_EQ(P().library.TileCount, c.tiles);
      EXPECT_EQ(ListBytes("Trip"), Lines(Paths(P().library)));
      EXPECT_TRUE(fs::exists(DataFile("Trip")));
    }
  }
}

// A library name is a name in the Libraries folder, wherever it comes from: the command line, a
// menu, a project or the store. A name that would reach outside is refused before any file is read
// or written.
TEST_F(LibraryLoadTest, NamesThatLeaveTheLibrariesFolderAreRefused) {
  LoadGoodLibrary();
  const TileLibrary previous = P().library;
  // A list beside the data folder that a path like "../../x" reaches from the Libraries folder.
  const fs::path outside = home.Path() / "x.lst";
  WriteFileBytes(outside, Lines({Picture("good1.bmp"), "/gone/a.jpg", Picture("good2.bmp")}));
  const std::string listBefore = ReadFileBytes(outside);
  const fs::path folder = Pictures();
  for (const std::string name : {"../../x", "../../x.lst", "/abs/x", "sub/x", "..", ".", "", ".lst"}) {
    SCOPED_TRACE("name \"" + name + "\"");
    EXPECT_FALSE(CheckLibraryName(name).ok());
    Result<LibraryLoad> loaded = LoadLibrary(P(), name);
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().message.find("library name must not"), std::string::npos) << loaded.error().Describe();
    EXPECT_FALSE(CreateLibraryFromFolder(P(), folder, name).ok());
    EXPECT_FALSE(GetLibraryInfo(folders, name).ok());
    EXPECT_FALSE(LibraryLock().TryLock(folders, name).ok());
    EXPECT_EQ(P().library, previous);
  }
  EXPECT_EQ(ReadFileBytes(outside), listBefore);
  EXPECT_FALSE(fs::exists(home.Path() / "x.dat"));
  for (const char* name : {"Holiday 2026", "a.b", "x.", "Ünïcode"}) EXPECT_TRUE(CheckLibraryName(name).ok()) << name;
}

// Creating a library and computing its data hold its lock. While another program holds it, this
// one waits with the progress window: the stop button ends the wait with nothing written, and once
// the lock is free the work goes on, reading what the other program wrote meanwhile.
TEST_F(LibraryLoadTest, LibraryFilesAreWrittenOnlyUnderTheLibrarysLock) {
  const fs::path folder = Pictures() / "source";
  fs::create_directories(folder);
  ASSERT_TRUE(WriteBmp(folder / "a.bmp", Flat(32, 32, 10, 20, 30), 72).ok());
  ASSERT_TRUE(WriteBmp(folder / "b.bmp", Flat(32, 32, 40, 50, 60), 72).ok());

  LibraryLock other;  // the other program's
  ASSERT_TRUE(other.TryLock(folders, "Shared").ok());
  ASSERT_TRUE(other.Held());
  EXPECT_TRUE(fs::exists(LockFilePath(folders, "Shared")));
  EXPECT_EQ(LockFilePath(folders, "Shared"), folders.libraries / ".Shared.lock");
  LibraryLock second;
  Result<LibraryLock::Attempt> busy = second.TryLock(folders, "Shared.lst");
  ASSERT_TRUE(busy.ok());
  EXPECT_EQ(*busy, LibraryLock::Attempt::Busy);

  // Stopped while waiting: nothing written.
  host.processMessagesCalls = 0;
  host.onProcessMessages = [&] {
    EXPECT_TRUE(host.progressVisible);
    if (host.processMessagesCalls == 2) ProgressStopClick(P());
  };
  Result<LibraryInfo> stopped = CreateLibraryFromFolder(P(), folder, "Shared");
  ASSERT_FALSE(stopped.ok());
  EXPECT_NE(stopped.error().message.find("nothing was written"), std::string::npos) << stopped.error().Describe();
  EXPECT_FALSE(fs::exists(folders.libraries / "Shared.lst"));
  EXPECT_FALSE(host.progressVisible);
  EXPECT_NE(host.progressTexts[0].find("another program"), std::string::npos) << host.progressTexts[0];

  // The other program finishes its own library of that name and lets go: this one then finds the
  // name taken.
  host.processMessagesCalls = 0;
  host.onProcessMessages = [&] {
    if (host.processMessagesCalls == 2 && other.Held()) {
      WriteList("Shared", {(folder / "b.bmp").string()});
      other = LibraryLock();
    }
  };
  Result<LibraryInfo> taken = CreateLibraryFromFolder(P(), folder, "Shared");
  ASSERT_FALSE(taken.ok());
  EXPECT_NE(taken.error().message.find("exists already"), std::string::npos) << taken.error().Describe();
  EXPECT_EQ(ListBytes("Shared"), Lines({(folder / "b.bmp").string()}));

  // A load that must compute waits too; meanwhile the other program computes the data (and drops a
  // picture from the list): the load reads its files instead of measuring again.
  WriteList("Shared", {(folder / "a.bmp").string(), "/gone/x.jpg", (folder / "b.bmp").string()});
  ASSERT_TRUE(other.TryLock(folders, "Shared").ok());
  host.processMessagesCalls = 0;
  TileLibrary computed;
  host.onProcessMessages = [&] {
    if (host.processMessagesCalls != 2 || !other.Held()) return;
    WriteList("Shared", {(folder / "b.bmp").string()});
    computed.name = "Shared.lst";
    computed.TilePaths = {"", (folder / "b.bmp").string()};
    computed.SizeArrays(1);
    computed.blocks[1].green.fill(77);
    BuildLumIndex(computed, {0, 7700});
    WriteFileBytes(DataFile("Shared"), FormatLibraryData(computed));
    other = LibraryLock();
  };
  host.ClearRecords();
  Result<LibraryLoad> loaded = LoadLibrary(P(), "Shared");
  host.onProcessMessages = nullptr;
  ASSERT_TRUE(loaded.ok()) << loaded.error().Describe();
  EXPECT_EQ(*loaded, LibraryLoad::Loaded);
  EXPECT_EQ(P().library, computed);
  // The waiting window, and no measuring one.
  EXPECT_EQ(host.progressTexts, std::vector<std::string>{"Waiting for another program that is working on library Shared"});
}

// A named pipe in a tile list, or as a library's list or data file, once blocked the program for
// good in open(). A pipe among the pictures is a picture that cannot be read; a pipe as a library
// file fails the load with a message that names it, and the previous library stays.
TEST_F(LibraryLoadTest, NamedPipesInALibraryNeverBlock) {
  LoadGoodLibrary();
  const fs::path pipe = Pictures() / "pipe.jpg";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  WriteList("Piped", {Picture("good1.bmp"), pipe.string()});
  Result<LibraryLoad> loaded = Error{"not loaded", ""};
  ASSERT_TRUE(testing::EndsWithoutAWriter(pipe, [&] { loaded = LoadLibrary(P(), "Piped.lst"); })) << "blocked";
  ASSERT_TRUE(loaded.ok()) << loaded.error().Describe();
  EXPECT_EQ(P().library.TileCount, 1);
  EXPECT_EQ(Paths(P().library), std::vector<std::string>{Picture("good1.bmp")});

  LoadGoodLibrary();
  for (const fs::path& file : {folders.libraries / "PipedList.lst", DataFile("PipedData")}) {
    SCOPED_TRACE(file.filename().string());
    if (file.extension() == ".dat") WriteList("PipedData", {Picture("good1.bmp")});
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    host.ClearRecords();
    loaded = Error{"not loaded", ""};
    ASSERT_TRUE(testing::EndsWithoutAWriter(file, [&] { loaded = LoadLibrary(P(), file.stem().string() + ".lst"); }))
        << "blocked";
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().message.find("is a named pipe or a device, not a file"), std::string::npos)
        << loaded.error().message;
    EXPECT_EQ(loaded.error().path, file.string());
    EXPECT_EQ(P().library.name, "Good.lst");
    EXPECT_EQ(P().library.TileCount, 2);
  }
}

}  // namespace
}  // namespace tessarik
