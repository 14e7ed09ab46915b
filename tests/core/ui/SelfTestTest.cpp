/*
 * Checks the self-test, which runs rounds that each save a JPEG under Temp in the current
 * directory. The fixture moves into a private working folder and switches on stone mode before
 * each test, then moves back afterwards. The first test takes three senders in turn: each run must
 * leave exactly ten JPEGs sized like that sender's picture and no finished job. The second shows
 * that a Button3 click sets every option inside its rules and that the dependent values follow.
 * The third shows that a failing handler gives one error message and writes no file.
 */
#include "ui/SelfTest.h"

#include <gtest/gtest.h>

#include "imaging/PictureIO.h"
#include "ui/StartLists.h"
#include "support/ProgramFixture.h"

namespace tessarik {
namespace {

namespace fs = std::filesystem;

// The self-test writes relative to the current directory: each test runs in a folder of its own
// and goes back afterwards.
class SelfTestTest : public testing::ProgramFixture {
 protected:
  // The fixture's own SetUp runs first. The current directory is then saved before it changes, so
  // TearDown can go back to it.
  void SetUp() override {
    ProgramFixture::SetUp();
    previous_ = fs::current_path();
    fs::current_path(work_.Path());
    // Stone mode: the rounds run with the wide amount range of stone data.
    ASSERT_TRUE(Dispatch(P(), "Savestonedata1", Event::Click));
    ASSERT_TRUE(StoneMode(P()));
  }
  void TearDown() override {
    // Restores the directory saved in SetUp, so later tests see the current directory they started
    // with.
    fs::current_path(previous_);
    ProgramFixture::TearDown();
  }

  // The per-test folder that stands as the current directory, so relative paths such as "Temp/..."
  // resolve inside it.
  testing::TempDir work_;

 private:
  fs::path previous_;
};

TEST_F(SelfTestTest, TenRoundsWriteTheSendersPicture) {
  // The result view (40×24) and paint view (16×32) have different sizes, so each sender's output
  // can be told apart by its width and height.
  P().status.resultView = Bitmap32(40, 24, Pixel32{10, 20, 30, 255});
  P().window.paintView = Bitmap32(16, 32, Pixel32{10, 20, 30, 255});
  struct Case {
    std::string sender;
    int width, height;
  };
  // Button3 as the sender is expected to give 1×1 pictures.
  for (const Case& c : {Case{"Savemosaic1", 40, 24}, Case{"Savepaintbrush1", 16, 32}, Case{"Button3", 1, 1}}) {
    // Clears the files left by the previous sender, so they cannot pass this sender's checks.
    fs::remove_all("Temp");
    Testing(P(), P().registry.Find(c.sender));
    // The streamed operand is only evaluated when the check fails, and then the list is not empty,
    // so index 0 exists.
    EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
    // Files 001 to 010 must exist and 011 must not: exactly ten rounds.
    for (int round = 1; round <= 11; ++round) {
      char name[32];
      std::snprintf(name, sizeof name, "Temp/Automatic_%03d.jpg", round);
      const std::string bytes = testing::ReadFileBytes(name);
      if (round == 11) {
        EXPECT_FALSE(fs::exists(name));
        continue;
      }
      // Judges the format from the file's leading bytes, not from its extension.
      ASSERT_EQ(SniffPictureFormat(bytes.data(), bytes.size()), PictureFormat::Jpeg) << c.sender << " " << name;
      Result<DecodedPicture> read = ReadPicture(name);
      ASSERT_TRUE(read.ok()) << read.error().Describe();
      EXPECT_EQ(read->picture.Width(), c.width) << c.sender;
      EXPECT_EQ(read->picture.Height(), c.height) << c.sender;
    }
  }
  // The rounds leave no completed mosaic and an empty result behind.
  EXPECT_FALSE(P().job.mosaicComplete);
  EXPECT_TRUE(P().job.result.Empty());
}

TEST_F(SelfTestTest, OptionsGetRandomValuesInsideTheirRules) {
  // Three masks and three textures, so that "except the last" means something.
  for (const std::filesystem::path& folder : {folders.masks, folders.textures}) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  ASSERT_TRUE(WriteJpeg(folders.masks / "a_Circle.jpg", Bitmap32(8, 8, Pixel32{0, 0, 0, 255}), 90, 96).ok());
  ASSERT_TRUE(WriteJpeg(folders.textures / "t_Canvas.jpg", Bitmap32(8, 8, Pixel32{0, 0, 0, 255}), 90, 96).ok());
  for (const char* name : {"a_One.jpg", "a_Two.jpg"}) {
    ASSERT_TRUE(WriteJpeg(folders.masks / name, Bitmap32(8, 8, Pixel32{0, 0, 0, 255}), 90, 96).ok());
  }
  for (const char* name : {"One.jpg", "Two.jpg"}) {
    ASSERT_TRUE(WriteJpeg(folders.textures / name, Bitmap32(8, 8, Pixel32{0, 0, 0, 255}), 90, 96).ok());
  }
  BuildMaskList(P());
  BuildTextureList(P());
  // With three entries, the 0..1 range checked below means the random choice never takes index 2,
  // the last one.
  ASSERT_EQ(C().masks.MskCombo.items.size(), 3u);
  ASSERT_EQ(C().masks.TxtCombo.items.size(), 3u);
  const SettingsSnapshot before = TakeSnapshot(P());
  ASSERT_TRUE(Dispatch(P(), "Button3", Event::Click));
  // At least one setting must differ from the snapshot taken before the click.
  EXPECT_NE(TakeSnapshot(P()), before);

  EXPECT_GE(C().quality.MethodBox.itemIndex, 0);
  EXPECT_LE(C().quality.MethodBox.itemIndex, 2);
  EXPECT_GE(C().quality.PaperBox.itemIndex, 0);
  EXPECT_LE(C().quality.PaperBox.itemIndex, 3);
  for (const ComboBox* list : {&C().masks.MskCombo, &C().masks.TxtCombo}) {
    EXPECT_GE(list->itemIndex, 0) << list->name;
    EXPECT_LE(list->itemIndex, 1) << list->name;
  }
  // Minimum plus 0 .. max - 2, or the maximum where that lies beyond it.
  for (const char* name : {"AmountBar", "CellsizeBar", "DistBar", "QBar", "MaskSizeBar", "ColzBar", "BlendBar",
                           "AngBar1", "AngBar2", "AngBar3", "TransBar3", "SizeBar3", "ShadeSizeBar",
                           "ShadeDepthBar", "ShapeBar", "ShiftBar", "DensityBar", "RandomBar", "NestBar", "AccuBar",
                           "CircAmountBar", "CircDensityBar", "CircBalanceBar", "CircAngleBar", "MosBar",
                           "ThresholdBar"}) {
    const auto* bar = P().registry.FindAs<ScrollBar>(name);
    ASSERT_NE(bar, nullptr) << name;
    // For min 0 and max 10, positions 0..8 and 10 pass but 9 fails. For min 5 and max 10, 5 + 8 =
    // 13 lies beyond the maximum, so every position passes.
    EXPECT_TRUE(bar->position == bar->max || bar->position - bar->min <= bar->max - 2)
        << name << " " << bar->min << " <= " << bar->position << " <= " << bar->max;
  }
  // The handlers ran: the derived values follow the controls.
  EXPECT_EQ(G().threshold, 10 * C().special.ThresholdBar.position);
  EXPECT_EQ(G().lumWindow, 10 * C().quality.QBar.position);
}

TEST_F(SelfTestTest, AHandlerThatFailsIsReportedAndEndsTheTest) {
  // A variety minimum above every maximum the paper classes give (2 × paper + 8, at most 18):
  // the first handler that sets the paper's ranges fails.
  C().quality.DistBar.SetRange(30, 40);
  Testing(P(), &C().menus.Savemosaic1);
  // Exactly one message: the run stops at the first failure, so later rounds add nothing.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
  const std::string& text = host.messages[0].text;
  // rfind with position 0 only matches at the start, so this is a prefix check.
  EXPECT_EQ(text.rfind("Self-test round 1, ", 0), 0u) << text;
  EXPECT_NE(text.find("DistBar: range minimum above maximum"), std::string::npos) << text;
  // The failure comes before round 1 saves anything.
  EXPECT_FALSE(fs::exists("Temp/Automatic_001.jpg"));
}

}  // namespace
}  // namespace tessarik
