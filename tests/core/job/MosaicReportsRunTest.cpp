// The reports as a run writes them: switched on in the menu, after a complete grid run, into the
// pictures folder.
#include <fcntl.h>

#include <gtest/gtest.h>

#include "engine/MosaicReports.h"
#include "job/BuildPipeline.h"
#include "job/Progress.h"
#include "support/ProgramFixture.h"

namespace tessarik {
namespace {

namespace fs = std::filesystem;

class MosaicReportsRunTest : public testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    MakeFlatLibrary(32, 32);
    ASSERT_FALSE(HasFailure());
    P().folders.pictures = home / "Pictures";
  }
  void Start() { CreateMosaic(P(), &C().info.StartBtn); }
  fs::path Report(const char* name) { return P().folders.pictures / name; }
  static constexpr const char* kAll[] = {"TileDetails.csv", "TileDetails.jpg", "Mosaic_Layout.jpg",
                                         "MosaicDetails.csv"};
};

TEST_F(MosaicReportsRunTest, NothingIsWrittenUnlessSwitchedOn) {
  Start();
  ASSERT_TRUE(P().job.mosaicComplete);
  EXPECT_FALSE(fs::exists(P().folders.pictures));
}

TEST_F(MosaicReportsRunTest, BothReportsAfterACompleteRun) {
  Dispatch(P(), "Savestonedata1", Event::Click);
  Dispatch(P(), "Savemosaicdata1", Event::Click);
  Start();
  ASSERT_TRUE(P().job.mosaicComplete);
  EXPECT_TRUE(P().job.reportProblems.empty());
  for (const char* name : kAll) EXPECT_TRUE(fs::is_regular_file(Report(name))) << name;

  // The mosaic data lists all 27 tiles, and its counts add up to the cells.
  const GridQuantities& g = G();
  const std::string csv = testing::ReadFileBytes(Report("MosaicDetails.csv"));
  EXPECT_EQ(csv.rfind("Tile ID,Used,File name\r\n1,", 0), 0u);
  EXPECT_NE(csv.find("\r\n27,"), std::string::npos);
  EXPECT_NE(csv.find(Format("Mosaic size (HxV): %d x %d\r\n", g.cols, g.rows)), std::string::npos);
  const std::vector<int> use = CountTileUse(P().plan.chosenTile, g.cols * g.rows, 27);
  int total = 0;
  for (size_t t = 1; t < use.size(); ++t) total += use[t];
  EXPECT_EQ(total, g.cols * g.rows);

  Result<DecodedPicture> plan = ReadPicture(Report("Mosaic_Layout.jpg"));
  ASSERT_TRUE(plan.ok());
  EXPECT_EQ(plan->picture.Width(), (g.cols + 5) * 24);
  EXPECT_EQ(plan->picture.Height(), (g.rows + 5) * 24);
  // The progress window named the step.
  EXPECT_NE(std::find(host.progressTexts.begin(), host.progressTexts.end(), "T227..."), host.progressTexts.end());
}

// What the run wrote, and where, is said in the status line.
TEST_F(MosaicReportsRunTest, TheStatusLineNamesTheWrittenReportsAndTheirFolder) {
  struct Case { const char* name; std::vector<const char*> switches; std::string files; } cases[] = {
      {"mosaic data", {"Savemosaicdata1"}, "MosaicDetails.csv"},
      {"stone data", {"Savestonedata1"}, "TileDetails.csv, TileDetails.jpg, Mosaic_Layout.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* item : c.switches) Dispatch(P(), item, Event::Click);
    host.ClearRecords();
    Start();
    ASSERT_TRUE(P().job.mosaicComplete);
    ASSERT_FALSE(host.statuses.empty());
    EXPECT_EQ(host.statuses.back().text, "Saved " + c.files + " in " + P().folders.pictures.string());
    for (const char* item : c.switches) Dispatch(P(), item, Event::Click);  // off again
  }
}

TEST_F(MosaicReportsRunTest, AStoppedRunWritesNoReport) {
  Dispatch(P(), "Savestonedata1", Event::Click);
  Dispatch(P(), "Savemosaicdata1", Event::Click);
  host.onProcessMessages = [&] { ProgressStopClick(P()); };
  Start();
  EXPECT_TRUE(P().job.runStopped);
  for (const char* name : kAll) EXPECT_FALSE(fs::exists(Report(name))) << name;
}

// A spreadsheet holds the stone data open: that file stays as it is, the pictures are written, and
// the status line says why the file was not replaced.
TEST_F(MosaicReportsRunTest, AFileOpenElsewhereIsLeftAloneAndNamed) {
  Dispatch(P(), "Savestonedata1", Event::Click);
  fs::create_directories(P().folders.pictures);
  testing::WriteFileBytes(Report("TileDetails.csv"), "the user's edits");
  testing::FileHeldElsewhere spreadsheet(Report("TileDetails.csv"), O_RDWR);
  Start();
  ASSERT_TRUE(P().job.mosaicComplete);
  EXPECT_EQ(testing::ReadFileBytes(Report("TileDetails.csv")), "the user's edits");
  EXPECT_TRUE(fs::is_regular_file(Report("TileDetails.jpg")));
  EXPECT_TRUE(fs::is_regular_file(Report("Mosaic_Layout.jpg")));
  ASSERT_EQ(P().job.reportProblems.size(), 1u);
  EXPECT_NE(P().job.reportProblems[0].find("TileDetails.csv"), std::string::npos);
  EXPECT_EQ(host.statuses.back().text, P().job.reportProblems[0]);
}

}  // namespace
}  // namespace tessarik
