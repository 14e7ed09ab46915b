/*
 * Tests the settings report and the run log file. Report captures only the lines
 * WriteSettingsReport adds to the job's runLog, and ConditionalLines checks which optional lines
 * appear for each setting. The file tests run CreateMosaic: the log file gains each run's lines,
 * and a log that cannot be written still lets the run finish.
 */
#include "job/RunLog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "job/BuildPipeline.h"
#include "support/ProgramFixture.h"

namespace tessarik {
namespace {

class RunLogTest : public testing::ProgramFixture {
 protected:
  std::vector<std::string> Report() {
    // Taking the size first means only the lines this call appends are returned, not any already
    // in the log.
    const size_t before = P().job.runLog.size();
    WriteSettingsReport(P());
    return {P().job.runLog.begin() + static_cast<long>(before), P().job.runLog.end()};
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

TEST_F(RunLogTest, DesignedSettingsReport) {
  const std::vector<std::string> expected = {
      "T92: 8", "T35: 6", "T277", "T43: Random tiles", "T266", "T33: 36 x 24; T258: 1.50",
      "T270: 24 x 27 = 648", "T274: 864 x 648 =  1.7 Mb",
  };
  std::vector<std::string> lines = Report();
  // The two extra lines are a "T228: " line, checked only by its prefix, and the closing rule of
  // 45 dashes.
  ASSERT_EQ(lines.size(), expected.size() + 2);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), lines.begin()));
  EXPECT_EQ(lines[expected.size()].rfind("T228: ", 0), 0u);
  EXPECT_EQ(lines.back(), std::string(45, '-'));
  EXPECT_NE(C().info.RenderLbl.caption.find(" sec"), std::string::npos);
}

TEST_F(RunLogTest, ConditionalLines) {
  struct Case { const char* name; std::function<void(RunLogTest&)> set; std::vector<std::string> present, absent; };
  const Case cases[] = {
      {"tile size 1.50", [](RunLogTest& t) { t.Change("MaskSizeBar", 75); }, {"T82: 1.50"}, {}},
      {"tile size 1.00 leaves no line", [](RunLogTest&) {}, {}, {"T82: 1.00"}},
      {"colorize 20%", [](RunLogTest& t) { t.Click("ColBox", true); }, {"T41: 20%"}, {}},
      {"texture at 100 with TxtBox", [](RunLogTest& t) { t.Click("TxtBox", true); }, {}, {"T282:  10"}},
      {"texture at 80 without TxtBox", [](RunLogTest& t) { t.Change("TransBar3", 80); },
       {"T284: t_Brushed metal", "T282:  10", "T283:  80"}, {}},  // the first texture is chosen
      {"shadow", [](RunLogTest& t) { t.Click("ShadBox", true); }, {"T278: 2 dx: 3 dy: 3"}, {}},
      {"rotated masks", [](RunLogTest& t) { t.Click("RotMaskBox", true); }, {"T267: -30 T288 30 T289"}, {}},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh fixture, so one case's changed settings never reach the next.
    ProgramFixture::TearDown();
    SetUp();
    c.set(*this);
    const std::vector<std::string> lines = Report();
    for (const std::string& line : c.present) EXPECT_TRUE(Has(lines, line)) << c.name << ": " << line;
    for (const std::string& line : c.absent) EXPECT_FALSE(Has(lines, line)) << c.name << ": " << line;
  }
}

TEST_F(RunLogTest, TheFileHoldsEveryRunSinceTheStart) {
  CreateMosaic(P(), nullptr);
  const std::string first = testing::ReadFileBytes(RunLogFile(P()));
  // rfind(x, 0) == 0 checks for a prefix: a header, a rule of 46 '=', then the source path, each
  // line ending in "\r\n".
  EXPECT_EQ(first.rfind("Log data\r\n" + std::string(46, '=') + "\r\nT280: " + P().source.path.string() + "\r\n", 0), 0u);
  // 47 bytes are the 45 dashes plus "\r\n".
  EXPECT_EQ(first.substr(first.size() - 47), std::string(45, '-') + "\r\n");

  CreateMosaic(P(), nullptr);
  const std::string second = testing::ReadFileBytes(RunLogFile(P()));
  EXPECT_EQ(second.rfind(first, 0), 0u);  // the first run's lines come first
  EXPECT_GT(second.size(), first.size());
}

TEST_F(RunLogTest, ALogThatCannotBeWrittenStillFinishesTheRun) {
  // A plain file where the sources folder should be makes writing the log fail.
  std::filesystem::remove_all(folders.sources);
  testing::WriteFileBytes(folders.sources, "a file where the folder should be");
  CreateMosaic(P(), nullptr);
  EXPECT_FALSE(P().status.busy);
  EXPECT_TRUE(P().job.mosaicComplete);
  EXPECT_NE(host.statuses.back().text.find("run log could not be written"), std::string::npos);
  // The lines in memory still end with the closing rule even though the file was not written.
  EXPECT_EQ(P().job.runLog.back(), std::string(45, '-'));
}

}  // namespace
}  // namespace tessarik
