// The web page of a finished mosaic: its cell table (boxes where the result view has its cells,
// names without folders, ranks, cells changed by hand through edits, undo and rebuilding) and
// File > Export zoomable web page...
#include "job/WebExport.h"

#include <gtest/gtest.h>

#include "imaging/PictureIO.h"
#include "job/BuildPipeline.h"
#include "job/Progress.h"
#include "job/TileEditing.h"
#include "support/ProgramFixture.h"

namespace tessarik {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

class WebExportTest : public testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    MakeFlatLibrary(48, 48);
    ASSERT_FALSE(HasFailure());
    Bitmap32 source(400, 300);
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 400; ++x) {
        source.At(x, y) = Pixel32{static_cast<uint8_t>(x * 255 / 400), static_cast<uint8_t>(y * 255 / 300), 90, 255};
      }
    }
    ASSERT_TRUE(WritePng(home / "source.png", source).ok());
    ASSERT_TRUE(OpenSource(P(), home / "source.png").ok());
    Change("AmountBar", 10);
    Change("CellsizeBar", 24);
    Change("DistBar", 6);
  }

  void Run() {
    CreateMosaic(P(), nullptr);
    ASSERT_TRUE(P().job.mosaicComplete);
  }

  // Gives cell `cell` its substitute of rank `rank`, as Edit > Change selected does.
  void Substitute(int cell, int rank) {
    ASSERT_TRUE(SelectCell(P(), cell));
    ASSERT_TRUE(PickSubstitute(P(), rank));
    ASSERT_TRUE(ApplySubstitute(P(), false));
  }

  std::vector<int> ChangedCells(const WebPageContent& content) {
    std::vector<int> changed;
    for (size_t k = 0; k < content.cells.size(); ++k) {
      if (content.cells[k].changed) changed.push_back(static_cast<int>(k) + 1);
    }
    return changed;
  }
};

TEST_F(WebExportTest, CellsLieWhereTheResultViewHasThemWithTheirTilesAndNames) {
  Run();
  const WebPageContent content = MosaicWebContent(P(), true);
  const GridQuantities& g = G();
  ASSERT_EQ(static_cast<int>(content.cells.size()), g.cols * g.rows);
  for (size_t k = 0; k < content.cells.size(); ++k) {
    const WebCell& cell = content.cells[k];
    const int n = static_cast<int>(k) + 1;
    // A click at the box's centre (and just inside its far corner) finds this very cell.
    for (const auto& [x, y] : {std::pair{cell.x + cell.w / 2, cell.y + cell.h / 2},
                               std::pair{cell.x + cell.w - 1, cell.y + cell.h - 1}}) {
      const std::optional<CellPlace> place = LocateCell(P(), x, y);
      ASSERT_TRUE(place) << n;
      EXPECT_EQ(place->cell, n) << x << "," << y;
    }
    EXPECT_LE(cell.x + cell.w, P().status.resultView.Width());
    EXPECT_LE(cell.y + cell.h, P().status.resultView.Height());
    EXPECT_EQ(cell.rank, P().plan.candidates.RecordedRank(n));
    EXPECT_EQ(cell.tile, P().plan.candidates.Tile(cell.rank, n));
    EXPECT_EQ(cell.name, fs::path(P().library.TilePaths[static_cast<size_t>(cell.tile)]).filename().string());
    EXPECT_EQ(cell.name.find('/'), std::string::npos);
    EXPECT_FALSE(cell.changed);
  }
  for (const WebCell& cell : MosaicWebContent(P(), false).cells) EXPECT_EQ(cell.name, "");
}

TEST_F(WebExportTest, CellsChangedByHandFollowEditsUndoAndRebuilding) {
  Run();
  Substitute(7, 2);
  WebPageContent content = MosaicWebContent(P(), true);
  EXPECT_EQ(ChangedCells(content), std::vector<int>{7});
  EXPECT_EQ(content.cells[6].rank, 2);

  // Rebuilding repeats the recorded choices: the cell is still the one changed by hand.
  RebuildFullMosaic(P(), nullptr);
  ASSERT_TRUE(P().job.mosaicComplete);
  EXPECT_EQ(ChangedCells(MosaicWebContent(P(), true)), std::vector<int>{7});

  // Undone, it shows the matched tile again; a new run starts with nothing changed.
  Substitute(3, 2);
  EXPECT_EQ(ChangedCells(MosaicWebContent(P(), true)), (std::vector<int>{3, 7}));
  UndoEdit(P(), nullptr);
  EXPECT_EQ(ChangedCells(MosaicWebContent(P(), true)), std::vector<int>{7});
  Run();
  EXPECT_TRUE(ChangedCells(MosaicWebContent(P(), true)).empty());
}

TEST_F(WebExportTest, TheMenuCommandAsksForTheFolderAndSaysWhereThePageIs) {
  // Before a run there is nothing to export: it says so and asks for nothing.
  Dispatch(P(), "ExportWebpage1", Event::Click);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("no finished mosaic"), std::string::npos) << host.messages[0].text;

  Run();
  // The viewer comes from the installed folder: here a stand-in.
  P().folders.viewer = home / "viewer";
  fs::create_directories(P().folders.viewer / "images");
  WriteFileBytes(P().folders.viewer / "openseadragon.min.js", "/* viewer */");
  host.ClearRecords();
  host.fileAnswers.push_back((home / "page").string());
  Dispatch(P(), "ExportWebpage1", Event::Click);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Information) << host.messages[0].text;
  EXPECT_NE(host.messages[0].text.find((home / "page").string()), std::string::npos);
  const std::string dzi = ReadFileBytes(home / "page" / "mosaic.dzi");
  EXPECT_NE(dzi.find("Width=\"" + std::to_string(P().status.resultView.Width()) + "\""), std::string::npos) << dzi;
  EXPECT_NE(ReadFileBytes(home / "page" / "mosaic_cells.js").find("tile-"), std::string::npos);

  // A folder of other files is refused with its reason, and kept.
  fs::create_directories(home / "other");
  WriteFileBytes(home / "other" / "notes.txt", "keep");
  host.ClearRecords();
  host.fileAnswers.push_back((home / "other").string());
  Dispatch(P(), "ExportWebpage1", Event::Click);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
  EXPECT_NE(host.messages[0].text.find("holds other files"), std::string::npos) << host.messages[0].text;
  EXPECT_FALSE(fs::exists(home / "other" / "index.html"));
}

// The export from the window shows the progress window; its stop button ends the export, which
// says so in the status line (no message box) and leaves the earlier page as it was. Without a
// click the same export completes and the window closes.
TEST_F(WebExportTest, TheProgressWindowsStopButtonEndsTheExport) {
  Run();
  P().folders.viewer = home / "viewer";
  fs::create_directories(P().folders.viewer / "images");
  WriteFileBytes(P().folders.viewer / "openseadragon.min.js", "/* viewer */");
  const fs::path page = home / "page";
  host.fileAnswers.push_back(page.string());
  Dispatch(P(), "ExportWebpage1", Event::Click);
  const std::string before = ReadFileBytes(page / "mosaic.dzi");
  ASSERT_FALSE(before.empty());
  fs::remove_all(page / "mosaic_files" / "0");  // a mark of the earlier page

  // The stop button is pressed the first time the export lets the window take events.
  int looks = 0;
  bool sawProgress = false;
  host.onProcessMessages = [&] {
    ++looks;
    sawProgress = sawProgress || host.progressVisible;
    if (host.progressVisible) ProgressStopClick(P());
  };
  host.ClearRecords();
  host.fileAnswers.push_back(page.string());
  Dispatch(P(), "ExportWebpage1", Event::Click);
  EXPECT_GE(looks, 1);
  EXPECT_TRUE(sawProgress);
  EXPECT_FALSE(host.progressVisible);
  EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
  ASSERT_FALSE(host.statuses.empty());
  EXPECT_EQ(host.statuses.back().text, kWebPageStopped);
  EXPECT_EQ(ReadFileBytes(page / "mosaic.dzi"), before);
  EXPECT_FALSE(fs::exists(page / "mosaic_files" / "0")) << "the earlier page was replaced";
  for (const auto& entry : fs::directory_iterator(home.Path())) {
    EXPECT_EQ(entry.path().filename().string().find(".page."), std::string::npos) << entry.path();
  }

  // Not stopped, the export completes and says where the page is.
  host.onProcessMessages = nullptr;
  host.ClearRecords();
  host.fileAnswers.push_back(page.string());
  Dispatch(P(), "ExportWebpage1", Event::Click);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Information) << host.messages[0].text;
  EXPECT_TRUE(fs::exists(page / "mosaic_files" / "0" / "0_0.jpg"));
  EXPECT_FALSE(host.progressVisible);
  EXPECT_GT(host.progressMaximum, 1);
}

}  // namespace
}  // namespace tessarik
