// The zoomable web page: the cell table, the pyramid (of a picture in memory and of part files
// joined), and the folder written as a set or not at all.
#include "output/WebPage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <regex>

#include "imaging/PictureIO.h"
#include "support/TestSupport.h"

namespace tessarik {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

constexpr Pixel32 kRed{0, 0, 255, 255};  // blue, green, red, alpha
constexpr Pixel32 kBlue{255, 0, 0, 255};
constexpr Pixel32 kGreen{0, 200, 0, 255};
constexpr Pixel32 kYellow{0, 220, 220, 255};

// A stand-in for the installed viewer: the page copies whatever the folder holds.
fs::path MakeViewer(const TempDir& temp) {
  const fs::path viewer = temp / "viewer";
  fs::create_directories(viewer / "images");
  WriteFileBytes(viewer / "openseadragon.min.js", "/* viewer */");
  WriteFileBytes(viewer / "images" / "home_rest.png", "png");
  return viewer;
}

// Left half red, right half blue.
Bitmap32 Halves(int w, int h) {
  Bitmap32 picture(w, h, kRed);
  for (int y = 0; y < h; ++y) {
    for (int x = w / 2; x < w; ++x) picture.At(x, y) = kBlue;
  }
  return picture;
}

Pixel32 PixelOf(const fs::path& jpeg, int x, int y) {
  Result<DecodedPicture> read = ReadPicture(jpeg);
  EXPECT_TRUE(read.ok()) << jpeg;
  if (!read) return {};
  return read->picture.At(x, y);
}

void ExpectNear(Pixel32 got, Pixel32 want, const std::string& where) {
  EXPECT_NEAR(got.r, want.r, 12) << where;
  EXPECT_NEAR(got.g, want.g, 12) << where;
  EXPECT_NEAR(got.b, want.b, 12) << where;
}

// The deepest level of the pyramid (the picture at full size).
int DeepestLevel(const fs::path& page) {
  int deepest = -1;
  for (const auto& entry : fs::directory_iterator(page / "mosaic_files")) {
    if (entry.is_directory()) deepest = std::max(deepest, std::stoi(entry.path().filename().string()));
  }
  return deepest;
}

TEST(WebPageTest, CellTableListsEachNameOnceAndEscapesIt) {
  WebPageContent content;
  content.cells = {{0, 0, 10, 8, 3, 1, false, "a \"b\".jpg"},
                   {10, 0, 10, 8, 4, 2, true, "c\\d.jpg"},
                   {20, 0, 10, 8, 3, 1, false, "a \"b\".jpg"},
                   {30, 0, 10, 8, 0, 0, false, ""}};
  const std::string script = WebCellTableScript(content, 40, 8);
  EXPECT_EQ(script,
            "tessarikCells({\"width\":40,\"height\":8,\"names\":[\"a \\\"b\\\".jpg\",\"c\\\\d.jpg\"],\n\"cells\":[\n"
            "[0,0,10,8,3,1,0,0],\n[10,0,10,8,4,2,1,1],\n[20,0,10,8,3,1,0,0],\n[30,0,10,8,0,0,0,-1]]});\n");
}

TEST(WebPageTest, PageEscapesItsTitleAndDescribesThePyramid) {
  const std::string html = WebPageHtml("Ann & Bob <3", 1234, 567);
  EXPECT_NE(html.find("<title>Ann &amp; Bob &lt;3</title>"), std::string::npos);
  EXPECT_NE(html.find("var width = 1234, height = 567;"), std::string::npos);
  EXPECT_NE(html.find("TileSize: \"256\""), std::string::npos);
  EXPECT_NE(html.find("Overlap: \"1\""), std::string::npos);
  // Everything the page loads is a file of its folder.
  const std::regex source(R"re((src|href)="([^"]*)")re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), source); it != std::sregex_iterator(); ++it) {
    EXPECT_EQ((*it)[2].str().find(':'), std::string::npos) << (*it)[2];
  }
}

TEST(WebPageTest, PyramidOfAPictureInMemoryKeepsItsColoursAndSize) {
  TempDir temp;
  const fs::path page = temp / "page";
  WebPageContent content;
  content.cells = {{0, 0, 300, 200, 1, 1, false, "left.jpg"}, {300, 0, 300, 200, 2, 1, false, "right.jpg"}};
  const Status written = WriteWebPage(page, Halves(600, 200), content, MakeViewer(temp));
  ASSERT_TRUE(written.ok()) << written.error().Describe();

  const std::string dzi = ReadFileBytes(page / "mosaic.dzi");
  EXPECT_NE(dzi.find("TileSize=\"256\""), std::string::npos) << dzi;
  EXPECT_NE(dzi.find("Overlap=\"1\""), std::string::npos) << dzi;
  EXPECT_NE(dzi.find("Width=\"600\""), std::string::npos) << dzi;
  EXPECT_NE(dzi.find("Height=\"200\""), std::string::npos) << dzi;
  // Deep Zoom halves the picture down to one pixel: 600 wide gives levels 0..10.
  const int deepest = DeepestLevel(page);
  EXPECT_EQ(deepest, 10);
  const fs::path level = page / "mosaic_files" / std::to_string(deepest);
  // 600 pixels in 256-pixel tiles: columns 0, 1, 2; the first tile is 257 wide (1 pixel of overlap).
  EXPECT_TRUE(fs::exists(level / "2_0.jpg"));
  EXPECT_FALSE(fs::exists(level / "3_0.jpg"));
  // Red stays red and blue stays blue: the picture's blue-green-red order is turned into RGB.
  ExpectNear(PixelOf(level / "0_0.jpg", 10, 100), kRed, "left tile");
  ExpectNear(PixelOf(level / "2_0.jpg", 40, 100), kBlue, "right tile");

  EXPECT_NE(ReadFileBytes(page / "mosaic_cells.js").find("\"right.jpg\""), std::string::npos);
  EXPECT_NE(ReadFileBytes(page / "index.html").find("var width = 600, height = 200;"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(page / "openseadragon" / "openseadragon.min.js"), "/* viewer */");
  EXPECT_TRUE(fs::exists(page / "openseadragon" / "images" / "home_rest.png"));
}

TEST(WebPageTest, PartsAreJoinedRowByRow) {
  TempDir temp;
  // 2 × 2 parts of 300 × 180: red, blue above green, yellow.
  const Pixel32 colours[] = {kRed, kBlue, kGreen, kYellow};
  std::vector<fs::path> parts;
  for (int k = 0; k < 4; ++k) {
    parts.push_back(temp / ("part" + std::to_string(k) + ".jpg"));
    ASSERT_TRUE(WriteJpeg(parts.back(), Bitmap32(300, 180, colours[k]), 95, 72).ok());
  }
  const fs::path page = temp / "page";
  const Status written = WriteWebPageFromParts(page, parts, 2, WebPageContent{}, MakeViewer(temp));
  ASSERT_TRUE(written.ok()) << written.error().Describe();
  EXPECT_NE(ReadFileBytes(page / "mosaic.dzi").find("Width=\"600\""), std::string::npos);
  EXPECT_NE(ReadFileBytes(page / "mosaic.dzi").find("Height=\"360\""), std::string::npos);
  const fs::path level = page / "mosaic_files" / std::to_string(DeepestLevel(page));
  ExpectNear(PixelOf(level / "0_0.jpg", 100, 100), kRed, "part 1, 1");
  ExpectNear(PixelOf(level / "1_0.jpg", 100, 100), kBlue, "part 2, 1");    // x 256 + 100 - 1
  ExpectNear(PixelOf(level / "0_1.jpg", 100, 100), kGreen, "part 1, 2");   // y 256 + 100 - 1
  ExpectNear(PixelOf(level / "2_1.jpg", 40, 60), kYellow, "part 2, 2");
}

TEST(WebPageTest, PartsOfAnotherSizeOrMissingAreRefused) {
  TempDir temp;
  const fs::path a = temp / "a.jpg", b = temp / "b.jpg";
  ASSERT_TRUE(WriteJpeg(a, Bitmap32(64, 64, kRed), 90, 72).ok());
  ASSERT_TRUE(WriteJpeg(b, Bitmap32(64, 40, kRed), 90, 72).ok());
  const fs::path viewer = MakeViewer(temp);
  const Status differ = WriteWebPageFromParts(temp / "page", {a, b}, 2, {}, viewer);
  ASSERT_FALSE(differ.ok());
  EXPECT_NE(differ.error().message.find("differ in size"), std::string::npos) << differ.error().Describe();
  const Status missing = WriteWebPageFromParts(temp / "page", {a, temp / "none.jpg"}, 2, {}, viewer);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().path, (temp / "none.jpg").string());
  EXPECT_FALSE(fs::exists(temp / "page"));
}

// Folders that cannot take the page are refused before anything is written, and leave no trace.
TEST(WebPageTest, BadFoldersAreRefusedAndLeftAlone) {
  TempDir temp;
  const fs::path viewer = MakeViewer(temp);
  WriteFileBytes(temp / "file", "x");
  fs::create_directories(temp / "foreign");
  WriteFileBytes(temp / "foreign" / "notes.txt", "keep");
  struct Case {
    const char* name;
    fs::path dir;
    const char* message;
  };
  const Case cases[] = {
      {"no folder given", fs::path(), "No folder was given"},
      {"parent missing", temp / "missing" / "page", "does not exist"},
      {"a file", temp / "file", "is a file"},
      {"another folder's files", temp / "foreign", "holds other files"},
  };
  for (const Case& c : cases) {
    const Status written = WriteWebPage(c.dir, Halves(40, 20), {}, viewer);
    ASSERT_FALSE(written.ok()) << c.name;
    EXPECT_NE(written.error().message.find(c.message), std::string::npos) << c.name << ": " << written.error().Describe();
  }
  EXPECT_EQ(ReadFileBytes(temp / "foreign" / "notes.txt"), "keep");
  EXPECT_EQ(ReadFileBytes(temp / "file"), "x");
  // Only the folders made above: no temporary folder was left.
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(temp.Path())) entries += entry.path().filename().string()[0] == '.';
  EXPECT_EQ(entries, 0);
}

TEST(WebPageTest, AnEarlierPageIsReplacedOnlyByACompleteOne) {
  TempDir temp;
  const fs::path viewer = MakeViewer(temp);
  const fs::path page = temp / "page";
  fs::create_directories(page);  // an empty folder takes the page
  ASSERT_TRUE(WriteWebPage(page, Halves(300, 100), {}, viewer).ok());
  ASSERT_NE(ReadFileBytes(page / "mosaic.dzi").find("Width=\"300\""), std::string::npos);

  // The viewer gone: the export fails and the earlier page stays whole.
  const Status failed = WriteWebPage(page, Halves(500, 100), {}, temp / "no-viewer");
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.error().message.find("viewer"), std::string::npos);
  EXPECT_NE(ReadFileBytes(page / "mosaic.dzi").find("Width=\"300\""), std::string::npos);

  // A complete export replaces it, with nothing of the old pyramid left (its deeper levels).
  const Status replaced = WriteWebPage(page, Halves(100, 50), {}, viewer);
  ASSERT_TRUE(replaced.ok()) << replaced.error().Describe();
  EXPECT_NE(ReadFileBytes(page / "mosaic.dzi").find("Width=\"100\""), std::string::npos);
  EXPECT_EQ(DeepestLevel(page), 7);
  for (const auto& entry : fs::directory_iterator(temp.Path())) {
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }
}

// A stop asked while the pyramid is written ends the export at its next tile: the export fails
// with the stop's message, an earlier page stays as it was and no temporary folder is left. The
// first question is answered "go on", so the stop lands while tiles are being written (the
// picture has many).
TEST(WebPageTest, AStopDuringThePyramidLeavesTheEarlierPage) {
  TempDir temp;
  const fs::path viewer = MakeViewer(temp);
  const fs::path page = temp / "page";
  ASSERT_TRUE(WriteWebPage(page, Halves(300, 100), {}, viewer).ok());
  std::vector<fs::path> parts;
  for (int k = 0; k < 4; ++k) {
    parts.push_back(temp / ("part" + std::to_string(k) + ".jpg"));
    ASSERT_TRUE(WriteJpeg(parts.back(), Halves(1500, 1200), 90, 72).ok());
  }
  const Bitmap32 picture = Halves(3000, 2400);
  struct Case {
    const char* name;
    std::function<Status(const WebPageStop&)> write;
  };
  const Case cases[] = {
      {"picture in memory", [&](const WebPageStop& stop) { return WriteWebPage(page, picture, {}, viewer, stop); }},
      {"parts", [&](const WebPageStop& stop) { return WriteWebPageFromParts(page, parts, 2, {}, viewer, stop); }},
  };
  for (const Case& c : cases) {
    std::atomic<int> asked{0};
    const Status stopped = c.write([&asked] { return asked.fetch_add(1) >= 1; });
    ASSERT_FALSE(stopped.ok()) << c.name;
    EXPECT_EQ(stopped.error().message, kWebPageStopped) << c.name << ": " << stopped.error().Describe();
    EXPECT_GE(asked.load(), 2) << c.name << ": the writer never asked";
    EXPECT_NE(ReadFileBytes(page / "mosaic.dzi").find("Width=\"300\""), std::string::npos) << c.name;
    for (const auto& entry : fs::directory_iterator(temp.Path())) {
      EXPECT_NE(entry.path().filename().string()[0], '.') << c.name << ": " << entry.path();
    }
    // Never asked to stop, the same export completes.
    const Status written = c.write([] { return false; });
    ASSERT_TRUE(written.ok()) << c.name << ": " << written.error().Describe();
    EXPECT_NE(ReadFileBytes(page / "mosaic.dzi").find("Width=\"3000\""), std::string::npos) << c.name;
    ASSERT_TRUE(WriteWebPage(page, Halves(300, 100), {}, viewer).ok());
  }
}

// The parts reader module is found beside the test program (a build tree) and loads.
TEST(WebPageTest, ThePyramidModuleOfTheBuildTreeLoads) {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  EXPECT_EQ(WebPageExporterPath().parent_path(), program.parent_path());
  const Status loaded = CheckWebPageExporter();
  EXPECT_TRUE(loaded.ok()) << loaded.error().Describe();
}

}  // namespace
}  // namespace tessarik
