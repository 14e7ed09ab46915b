// The pattern tab: the pattern choice, the preview dispatcher and its angle mode, the labels, the
// layer's opacity, the centre by a press in the crop view, and the shape bar with its sample.
#include "job/PatternTab.h"

#include <gtest/gtest.h>

#include "support/ProgramFixture.h"

namespace tessarik {
namespace {

class PatternTabTest : public testing::ProgramFixture {};

TEST_F(PatternTabTest, AngleModeFollowsTheLastPatternControlMoved) {
  Click("Radio2", true);
  EXPECT_FALSE(P().patternTab.angleMode);
  Change("CircAngleBar", 20);
  EXPECT_TRUE(P().patternTab.angleMode);
  Change("CircAmountBar", 30);
  EXPECT_FALSE(P().patternTab.angleMode);
  Change("CircAngleBar", 25);
  ImgEnCropMouseDown(P(), 0, 0);  // a press in the crop view also clears it
  EXPECT_FALSE(P().patternTab.angleMode);
  EXPECT_EQ(P().settings.patternCentreX, 0.0);
  EXPECT_EQ(P().settings.patternCentreY, 0.0);
  // The preview has the crop view picture's size and holds lines.
  const Bitmap32& layer = P().window.crop.patternLayer;
  ASSERT_EQ(layer.Width(), P().window.crop.picture.Width());
  ASSERT_EQ(layer.Height(), P().window.crop.picture.Height());
  int64_t dark = 0;
  for (int64_t i = 0; i < layer.PixelCount(); ++i) dark += layer.Data()[i].r < 128;
  EXPECT_GT(dark, 100);
}

TEST_F(PatternTabTest, LabelsPerPatternAndHexagonsTieTheSizeSliders) {
  Click("Radio2", true);
  EXPECT_EQ(C().pattern.Label46.caption, "T75: " + std::to_string(C().pattern.CircBalanceBar.position - 1));
  EXPECT_EQ(C().pattern.Label48.caption, "T79: " + std::to_string(C().pattern.CircAngleBar.position));
  EXPECT_FALSE(C().pattern.IrregularBox.visible);
  EXPECT_TRUE(C().pattern.CircularsBox.visible);
  EXPECT_FALSE(C().pattern.ShapeBar.enabled);
  Click("Radio3", true);
  EXPECT_EQ(C().pattern.Label48.caption.rfind("T77: ", 0), 0u);
  Change("CircDensityBar", 40);
  Click("Radio4", true);
  EXPECT_EQ(C().pattern.CircDensityBar.position, 10);  // no corner displacement
  EXPECT_EQ(C().pattern.CircAmountBar.min, C().quality.AmountBar.min);
  EXPECT_EQ(C().pattern.CircBalanceBar.max, C().quality.CellsizeBar.max);
  Change("CircBalanceBar", C().quality.CellsizeBar.min + 3);
  EXPECT_EQ(C().quality.CellsizeBar.position, C().quality.CellsizeBar.min + 3);
  EXPECT_EQ(C().quality.CellsizeLbl.caption, "T33: " + std::to_string(C().quality.CellsizeBar.position));
  EXPECT_EQ(C().pattern.Label44.caption, "T74: 10");
  EXPECT_EQ(C().pattern.CircularsBox.caption, "T136");
  Click("Radio1", true);
  EXPECT_EQ(C().pattern.CircAmountBar.min, 10);
  EXPECT_EQ(C().pattern.CircBalanceBar.max, 36);
}

TEST_F(PatternTabTest, TheLayerFollowsTransShowAndItsOpacityBar) {
  Change("CircTransBar", 40);
  EXPECT_EQ(P().window.crop.patternOpacity, 102);
  Click("TransShow", false);
  EXPECT_FALSE(P().window.crop.patternVisible);
  EXPECT_FALSE(C().pattern.CircTransBar.enabled);
  EXPECT_FALSE(C().masks.Label49.enabled);
  Click("TransShow", true);
  EXPECT_TRUE(P().window.crop.patternVisible);
  EXPECT_TRUE(C().pattern.CircTransBar.enabled);
}

TEST_F(PatternTabTest, ShapeBarSetsTheAspectLabelShiftMaximumAndSample) {
  struct Case { int shape; const char* label; int shiftMax; } cases[] = {{100, "1.00", 8}, {60, "0.60", 13}, {150, "1.50", 12}};
  for (const Case& c : cases) {
    Change("ShapeBar", c.shape);
    EXPECT_EQ(C().pattern.ShapeLbl.caption, c.label);
    EXPECT_EQ(C().pattern.ShiftBar.max, c.shiftMax) << c.shape;
    const Bitmap32& sample = P().patternTab.shapeSample;
    ASSERT_EQ(sample.Width(), 61);
    ASSERT_EQ(sample.Height(), 61);
    EXPECT_EQ(sample.At(0, 0), ColorToPixel(MakeColor(80, 80, 80))) << c.shape;  // a cell's frame
  }
  // Dragging: the left edge gives aspect 1.00, the right edge 1.60 (clamped); a release ends it.
  ShapeImgMouseMove(P(), 60, 0, 61, 61);
  EXPECT_EQ(C().pattern.ShapeBar.position, 150);  // no button down: nothing moves
  ShapeImgMouseDown(P());
  ShapeImgMouseMove(P(), 0, 61, 61, 61);
  EXPECT_EQ(C().pattern.ShapeBar.position, 100);
  EXPECT_EQ(C().pattern.ShiftBar.position, 8);
  ShapeImgMouseMove(P(), 61, 0, 61, 61);
  EXPECT_EQ(C().pattern.ShapeBar.position, 160);
  EXPECT_EQ(C().pattern.ShapeLbl.caption, "1.60");
  ShapeImgMouseUp(P());
  ShapeImgMouseMove(P(), 0, 0, 61, 61);
  EXPECT_EQ(C().pattern.ShapeBar.position, 160);
}

TEST_F(PatternTabTest, GenuinePaintbrushGroupFollowsThePlainRectangularGrid) {
  // Each step is a user's click; the group shows only with Radio1 and without adaptive patterns,
  // whichever of the two was clicked last.
  struct Step { const char* control; bool checked; bool visible; } steps[] = {
      {"SmartRB", true, false}, {"SmartRB", false, true},  {"Radio2", true, false}, {"Radio1", true, true},
      {"SmartRB", true, false}, {"Radio3", true, false},   {"SmartRB", false, false}, {"Radio1", true, true}};
  EXPECT_TRUE(C().editing.GenuineBox.visible);
  for (const Step& step : steps) {
    Click(step.control, step.checked);
    EXPECT_EQ(C().editing.GenuineBox.visible, step.visible) << step.control << " " << step.checked;
  }
}

TEST_F(PatternTabTest, GridPreviewFollowsEveryChangeOfTheColumns) {
  struct Case { const char* name; std::vector<std::pair<const char*, int>> changes; } cases[] = {
      {"amount", {{"AmountBar", 48}}},
      {"amount down", {{"AmountBar", 12}}},
      {"random grid's density", {{"RandBox", 1}, {"DensityBar", 30}}},
  };
  for (const Case& c : cases) {
    const Bitmap32 before = P().window.crop.patternLayer;
    ASSERT_FALSE(before.Empty());
    for (const auto& [name, value] : c.changes) {
      if (std::string(name) == "RandBox") Click(name, value != 0);
      else Change(name, value);
    }
    const Bitmap32 shown = P().window.crop.patternLayer;
    EXPECT_FALSE(shown == before) << c.name;
    // What the preview draws from scratch for the columns the information gives.
    RectangularPreview(P());
    EXPECT_TRUE(shown == P().window.crop.patternLayer) << c.name;
  }
}

}  // namespace
}  // namespace tessarik
