#include "job/MosaicSettings.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/Arith.h"
#include "imaging/PictureIO.h"
#include "ui/ProjectFiles.h"
#include "support/ProgramFixture.h"
#include "persistence/ProjectFormat.h"
#include "ui/WindowHandlers.h"

namespace tessarik {
namespace {

using MosaicSettingsTest = testing::ProgramFixture;

TEST_F(MosaicSettingsTest, DesignedSettingsGiveTheDesignedGrid) {
  // The built-in source is 800 × 600; cells are 36 wide at aspect 1.5.
  EXPECT_FLOAT_EQ(G().sizeFactor, 1.0f);
  EXPECT_EQ(G().cellW, 36);
  EXPECT_EQ(G().cellH, 24);
  EXPECT_EQ(G().cols, 24);
  EXPECT_EQ(G().rows, 27);
  EXPECT_EQ(G().mosW, 864);
  EXPECT_EQ(G().mosH, 648);
  EXPECT_EQ(G().margin, 8);  // Round(2 × 2.5 + 3)
  EXPECT_EQ(G().resultW, 896);
  EXPECT_EQ(G().resultH, 680);
  EXPECT_EQ(G().paperClass, "A5");
  EXPECT_EQ(C().info.PaperLbl.caption, "7 x 5 cm  (A5)");
  EXPECT_EQ(C().info.Label15.caption, "T50: 24 x 27 = 648");
  EXPECT_EQ(C().info.SizePanel.caption, " T37: 1.7 MB");
}

TEST_F(MosaicSettingsTest, ColourWeightsRoundHalvesToEven) {
  struct Case { int bar; int weight; };
  const Case cases[] = {{0, 255}, {20, 0}, {2, 230}, {6, 178}, {4, 204}};
  for (const Case& c : cases) {
    Change("ColzBar", c.bar);
    Change("BlendBar", c.bar);
    ReadShadeGauges(P());
    EXPECT_EQ(G().colorizeWeight, c.weight) << "ColzBar " << c.bar;
    EXPECT_EQ(G().blendWeight, c.weight) << "BlendBar " << c.bar;
  }
}

TEST_F(MosaicSettingsTest, SizeFactorAndCellWidth) {
  struct Case { const char* name; int cellsize, maskSize; bool rotate, resize; float sf; int cellW; };
  const Case cases[] = {
      {"plain", 40, 50, false, false, 1.0f, 40},
      {"tile size 1.5", 48, 75, false, false, 1.5f, 72},
      {"rotated masks", 40, 50, true, false, 1.6f, 64},
      {"resized masks", 36, 50, false, true, 1.6f, 58},  // 57.6
      {"half tile size, tie", 25, 25, false, false, 0.5f, 12},  // 12.5 goes to the even 12
  };
  for (const Case& c : cases) {
    Click("RotMaskBox", c.rotate);
    Click("ResMaskBox", c.resize);
    Change("CellsizeBar", c.cellsize);
    Change("MaskSizeBar", c.maskSize);
    EXPECT_FLOAT_EQ(G().sizeFactor, c.sf) << c.name;
    EXPECT_EQ(G().cellW, c.cellW) << c.name;
  }
}

TEST_F(MosaicSettingsTest, RandomGridHasMoreColumnsOnAShorterStep) {
  const int plainWidth = G().mosW;
  Change("DensityBar", 20);
  Click("RandBox", true);
  EXPECT_FLOAT_EQ(G().density, 1.6f);
  EXPECT_EQ(G().jitter, 20);
  EXPECT_EQ(G().cols, 38);  // Round(24 × 1.6)
  // The width stays that of the plain grid, less what the whole number of steps cuts off.
  EXPECT_EQ(G().mosW, (Round(38 * 36 / 1.6) / 38) * 38);
  EXPECT_LT(plainWidth - G().mosW, G().cols);
  EXPECT_EQ(G().resultW, G().mosW + 4 * G().margin + 2 * 20);
}

TEST_F(MosaicSettingsTest, PaperClassSetsTheRanges) {
  struct Case { int paper; int amountMax, distMax, cellsizeMax; };
  const Case cases[] = {{0, 50, 8, 100}, {1, 120, 10, 125}, {4, 330, 16, 200}, {5, 400, 18, 1800}};
  for (const Case& c : cases) {
    Change("PaperBox", c.paper);
    EXPECT_EQ(C().quality.AmountBar.max, c.amountMax) << c.paper;
    EXPECT_EQ(C().quality.DistBar.max, c.distMax) << c.paper;
    EXPECT_EQ(C().quality.CellsizeBar.max, c.cellsizeMax) << c.paper;
  }
  // Back to A4: positions above the new maxima are cut to them.
  Change("DistBar", 18);
  Change("AmountBar", 100);
  Change("PaperBox", 0);
  EXPECT_EQ(C().quality.DistBar.position, 8);
  EXPECT_EQ(C().quality.AmountBar.position, 50);
  EXPECT_EQ(C().quality.DistLbl.caption, "T35: 8");
}

TEST_F(MosaicSettingsTest, AdaptiveMinimumAboveThePapersMaximumKeepsTheBarUsable) {
  // Adaptive patterns with six nesting levels need at least 2^7 = 128 tiles across; A4 allows 50.
  Change("NestBar", 6);
  Click("SmartRB", true);
  Change("PaperBox", 0);
  EXPECT_EQ(C().quality.AmountBar.min, 128);
  EXPECT_EQ(C().quality.AmountBar.max, 128);
  Change("AmountBar", 4);
  EXPECT_EQ(C().quality.AmountBar.position, 128);
  // Without adaptive patterns the paper's own range returns.
  Click("SmartRB", false);
  Change("PaperBox", 0);
  EXPECT_EQ(C().quality.AmountBar.min, 4);
  EXPECT_EQ(C().quality.AmountBar.max, 50);
}

TEST_F(MosaicSettingsTest, StoneModeTogglesTheCellSizeRangeAndUnit) {
  ASSERT_TRUE(Dispatch(P(), "Savestonedata1", Event::Click));
  EXPECT_TRUE(StoneMode(P()));
  EXPECT_EQ(C().quality.CellsizeBar.min, 10);
  EXPECT_EQ(C().quality.CellsizeBar.max, 40);
  EXPECT_EQ(C().quality.CellsizeBar.position, 20);
  EXPECT_EQ(C().quality.AmountBar.max, 200);
  EXPECT_EQ(C().quality.CellsizeLbl.caption, "T33: 20 mm");

  ASSERT_TRUE(Dispatch(P(), "Savestonedata1", Event::Click));
  EXPECT_FALSE(StoneMode(P()));
  EXPECT_EQ(C().quality.CellsizeBar.min, 24);
  EXPECT_EQ(C().quality.CellsizeBar.max, 100);
  EXPECT_EQ(C().quality.CellsizeBar.position, 48);
  EXPECT_EQ(C().quality.CellsizeLbl.caption, "T33: 48");
}


TEST_F(MosaicSettingsTest, StoneModePrintSizeIsTheSizeOfTheStonesAndJoints) {
  // Square cells, 44 columns of 20-millimetre stones on the 800 × 600 source: 33 rows.
  Change("ShapeBar", 100);
  ASSERT_TRUE(Dispatch(P(), "Savestonedata1", Event::Click));
  Change("AmountBar", 44);
  ASSERT_EQ(C().quality.CellsizeBar.position, 20);
  ASSERT_EQ(G().cols, 44);
  ASSERT_EQ(G().rows, 33);
  // 44 × 21 + 1 = 925 mm by 33 × 21 + 1 = 694 mm, as the layout plan's scales measure (92.5
  // rounds to the even 92): beyond A1, within the A0 class.
  EXPECT_EQ(G().printWidthCm, 92);
  EXPECT_EQ(G().printHeightCm, 69);
  EXPECT_EQ(G().paperClass, "A0");
  EXPECT_EQ(C().info.PaperLbl.caption, "92 x 69 cm  (A0)");
  // 10-millimetre stones: 44 × 11 + 1 = 485 mm by 33 × 11 + 1 = 364 mm, more than A3: A2.
  Change("CellsizeBar", 10);
  EXPECT_EQ(C().info.PaperLbl.caption, "48 x 36 cm  (A2)");
  // Out of stone mode the size is the picture's at 300 dots per inch again.
  ASSERT_TRUE(Dispatch(P(), "Savestonedata1", Event::Click));
  EXPECT_EQ(G().printWidthCm, Round(G().mosW * 2.54 / 300));
  EXPECT_EQ(G().paperClass, PaperClassName(G().mosW, G().mosH));
}
TEST_F(MosaicSettingsTest, LabelsShowTheirEntryAndValue) {
  Change("ColzBar", 3);
  Change("AngBar3", 70);
  Change("MaskSizeBar", 60);
  Change("QBar", 4);
  Change("ThresholdBar", 7);
  EXPECT_EQ(C().color.Label6.caption, "T41: 15%");
  EXPECT_EQ(C().masks.AngLbl3.caption, "T31: 70%");
  EXPECT_EQ(C().quality.Label51.caption, "T82: 1.20");
  EXPECT_EQ(C().quality.QLbl.caption, "T92: 4");
  EXPECT_EQ(G().lumWindow, 40);
  EXPECT_EQ(G().threshold, 70);
  EXPECT_EQ(C().special.Shape1.brushColor, MakeColor(70, 70, 70));
  EXPECT_EQ(C().special.MosNumberLbl.caption, "33 x 25 (=825)");  // 800 × 600 in 24-pixel tiles

  // Adaptive patterns add the level range to the amount and cell size labels.
  Click("SmartRB", true);
  Change("AmountBar", 24);
  EXPECT_EQ(C().quality.AmountLbl.caption, "T27: 6 - 24");
  EXPECT_EQ(C().quality.CellsizeLbl.caption, "T33: 36 - 144");
}

TEST_F(MosaicSettingsTest, RatioLabelNeedsTiles) {
  P().library.TileCount = 0;
  SizeChange(P());
  EXPECT_FALSE(C().info.Label7.enabled);
  EXPECT_EQ(C().info.Label7.caption, "T42: -");

  P().library.TileCount = 1000;  // 648 cells
  SizeChange(P());
  EXPECT_EQ(C().info.Label7.caption, "T42: 0.6x");
  EXPECT_FALSE(C().info.Label7.enabled);
  P().library.TileCount = 648;
  SizeChange(P());
  EXPECT_TRUE(C().info.Label7.enabled);
}

TEST(EstimateTextTest, ComparisonsAreStrict) {
  struct Case { double estimate; const char* text; };
  const Case cases[] = {
      {10, " Size: 10.0 MB"}, {10.5, " Size:  10 MB"}, {1000, " Size: 1000 MB"},
      {1024, " Size: 1.00 GB"}, {10000, " Size: 9.77 GB"}, {20480, " Size: 20.0 GB"},
  };
  for (const Case& c : cases) EXPECT_EQ(EstimateText("Size", c.estimate), c.text) << c.estimate;
}

TEST(PaperClassTest, NamesFollowTheLongAndShortSides) {
  // Sides in pixels at 300 dpi: 210 mm = 2480.3 px, 148 mm = 1748.0 px.
  struct Case { int w, h; const char* name; };
  const Case cases[] = {
      {2480, 1700, "A5"}, {2481, 1700, "A4"}, {1749, 1749, "A4"}, {3507, 2480, "A4"},
      {3509, 2480, "A3"}, {14000, 9000, "A0"}, {14032, 9922, "XXL"}, {20000, 100, "XXL"},
  };
  for (const Case& c : cases) EXPECT_EQ(PaperClassName(c.w, c.h), c.name) << c.w << " x " << c.h;
}

TEST(ColorCodeTest, EncodesAndDecodes) {
  EXPECT_EQ(EncodeColor(kWhite), 1255255255);
  EXPECT_EQ(EncodeColor(kBlack), 1000000000);
  EXPECT_EQ(EncodeColor(MakeColor(1, 20, 255)), 1001020255);
  EXPECT_EQ(DecodeColor(1001020255), MakeColor(1, 20, 255));
  EXPECT_EQ(DecodeColor(0), std::nullopt);
  EXPECT_EQ(DecodeColor(1256000000), std::nullopt);
  EXPECT_EQ(DecodeColor(255255255), std::nullopt);
}

TEST_F(MosaicSettingsTest, SnapshotRoundTripsThroughAnotherProgram) {
  Change("PaperBox", 2);
  Change("CellsizeBar", 60);
  Change("AmountBar", 90);
  Change("QBar", 3);
  Change("DistBar", 9);
  Change("ShapeBar", 100);
  Change("ShiftBar", 5);
  Change("MethodBox", 3);
  Change("AngBar1", -90);
  Change("MosBar", 40);
  Click("ShadBox", true);
  Click("LumBox", false);
  Click("Radio3", true);
  Click("SmartRB", true);
  P().settings.backgroundColor = MakeColor(10, 200, 30);
  const SettingsSnapshot taken = TakeSnapshot(P());
  EXPECT_EQ(taken[38], 0);
  EXPECT_EQ(taken[39], 1);
  EXPECT_EQ(taken[53], 1010200030);

  ScriptedHost otherHost;
  Program other(otherHost, folders, BindWindowHandlers);
  ASSERT_TRUE(FormCreate(other));
  ApplySnapshot(other, taken);
  EXPECT_EQ(TakeSnapshot(other), taken);
  EXPECT_EQ(other.settings.gridColor, MakeColor(10, 200, 30));
  EXPECT_FALSE(other.settings.applyingSnapshot);
}

// Two snapshots with every control moved (the pattern radio buttons and random grid against
// adaptive patterns exclude each other, so two are needed), each applied over the other settings:
// taking again gives every one of the 59 values back, and between them every value has moved.
TEST_F(MosaicSettingsTest, EveryValueSurvivesApplyingOverOtherSettings) {
  const SettingsSnapshot designed = TakeSnapshot(P());
  struct Case { RadioButton* pattern; bool adaptive; } cases[] = {{&C().pattern.Radio2, false},
                                                                  {&C().pattern.Radio3, true}};
  std::array<bool, 60> moved{};
  std::vector<SettingsSnapshot> snapshots;
  for (const Case& c : cases) {
    MoveEveryControl(*c.pattern, c.adaptive);
    P().settings.backgroundColor = MakeColor(12, 34, static_cast<int>(snapshots.size()));
    ApplySnapshot(P(), TakeSnapshot(P()));  // settles what depends on others (the paper class's ranges)
    snapshots.push_back(TakeSnapshot(P()));
    for (int n = 1; n <= 59; ++n) moved[n] = moved[n] || snapshots.back()[n] != designed[n];
    ApplySnapshot(P(), designed);
    ASSERT_EQ(TakeSnapshot(P()), designed);
  }
  // Each over the designed settings and over the other one.
  const std::vector<const SettingsSnapshot*> others = {&designed, &snapshots.at(1), &snapshots.at(0)};
  for (const SettingsSnapshot* over : others) {
    for (const SettingsSnapshot& snapshot : snapshots) {
      ApplySnapshot(P(), *over);
      ApplySnapshot(P(), snapshot);
      const SettingsSnapshot again = TakeSnapshot(P());
      for (int n = 1; n <= 59; ++n) EXPECT_EQ(again[n], snapshot[n]) << "value " << n;
    }
  }
  for (int n = 1; n <= 59; ++n) EXPECT_TRUE(moved[n]) << "value " << n << " was never moved";
}

// The texture of a snapshot is loaded and previewed when it is applied: over the running program,
// and at start from the default project (the start's own texture shown until then).
TEST_F(MosaicSettingsTest, ApplyingASnapshotLoadsAndPreviewsItsTexture) {
  SettingsSnapshot snapshot = TakeSnapshot(P());
  ASSERT_EQ(P().lists.textures.size(), 3u);
  snapshot[52] = 2;  // TxtCombo: the third texture
  snapshot[44] = 30;  // TransBar3
  snapshot[45] = 5;  // SizeBar3
  const Result<DecodedPicture> third = ReadPicture(P().folders.textures / P().lists.textures[2]);
  ASSERT_TRUE(third.ok());
  ProjectValues values = CurrentProjectValues(P());
  std::copy(snapshot.begin() + 1, snapshot.end(), values.begin() + 1);
  ASSERT_TRUE(WriteProjectFile(P().folders.projects / kDefaultProjectName, values).ok());

  ScriptedHost startHost;
  Program started(startHost, folders, BindWindowHandlers);
  ASSERT_TRUE(FormCreate(started));
  ApplySnapshot(P(), snapshot);
  for (Program* program : {&P(), &started}) {
    SCOPED_TRACE(program == &started ? "at start" : "applied");
    EXPECT_EQ(program->lists.currentTexture, 3);
    EXPECT_TRUE(program->job.texturePicture == third->picture);
    EXPECT_EQ(program->controls.masks.TxtTransLbl.caption, program->Txt(80) + ": 30");
    EXPECT_EQ(program->controls.masks.TxtSizeLbl.caption, program->Txt(37) + ": 0.5");
    const CropViewState& crop = program->window.crop;
    EXPECT_EQ(crop.textureOpacity, 178);  // Round(255 - 2.55 × 30), the half to even
    ASSERT_FALSE(crop.picture.Empty());
    ASSERT_EQ(crop.textureLayer.Width(), crop.picture.Width());
    // Half the picture's width: the texture's left edge shows again in the middle.
    const int half = Round(crop.picture.Width() * 0.5f);
    EXPECT_EQ(crop.textureLayer.At(half, 0), crop.textureLayer.At(0, 0));
  }
}

TEST_F(MosaicSettingsTest, ApplyingASnapshotChecksOnlyOnesAndNeverWritesRadio4) {
  Click("Radio4", true);
  SettingsSnapshot snapshot = TakeSnapshot(P());
  snapshot[21] = 2;  // ShadBox
  snapshot[35] = 2;  // LumBox, designed checked
  ApplySnapshot(P(), snapshot);
  EXPECT_FALSE(C().masks.ShadBox.checked);
  EXPECT_FALSE(C().color.LumBox.checked);
  EXPECT_TRUE(C().pattern.Radio4.checked);  // a hexagon pattern is not restored, nor cleared
}

}  // namespace
}  // namespace tessarik
