#include "imaging/MaskPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "imaging/Functions32.h"
#include "imaging/PictureIO.h"
#include "support/ProgramFixture.h"
#include "job/MaskHandlers.h"

namespace tessarik {
namespace {

using testing::ProgramFixture;

constexpr Pixel32 kClearWhite{255, 255, 255, 0};

class MaskPicturesTest : public ProgramFixture {
 protected:
  // Chooses the MskCombo entry showing `stem` (the installed starter files are listed).
  void Choose(const std::string& stem) {
    const auto& items = C().masks.MskCombo.items;
    const auto it = std::find(items.begin(), items.end(), stem);
    ASSERT_NE(it, items.end()) << stem;
    C().masks.MskCombo.SetItemIndex(static_cast<int>(it - items.begin()));
  }
  bool AllPixels(const Bitmap32& picture, Pixel32 value) {
    return std::all_of(picture.Data(), picture.Data() + picture.PixelCount(), [&](Pixel32 p) { return p == value; });
  }
};

// The starter overlay's alpha becomes the mask and the file itself the overlay; the starter mask is
// the mask as it is, with an overlay that changes nothing; a capital "O" makes an overlay-looking
// file a mask. The preview shows the file as loaded, transparent parts white.
TEST_F(MaskPicturesTest, StarterOverlayAndMaskSplitIntoTheCellPictures) {
  P().settings.grid.cellW = 20;
  P().settings.grid.cellH = 16;
  const Resampler filter = ResizeFilter(C().quality.HighQBox.checked);

  Choose("o32_Frame");
  MaskChange(P());
  EXPECT_TRUE(P().job.overlayFlag);
  Result<DecodedPicture> frame = ReadPicture(folders.masks / "o32_Frame.png");
  ASSERT_TRUE(frame.ok());
  ASSERT_EQ(P().window.maskPreview.Width(), frame->picture.Width());
  EXPECT_EQ(P().window.maskPreview.At(128, 128), (Pixel32{255, 255, 255, 255}));  // transparent inside: white
  EXPECT_EQ(P().window.maskPreview.At(3, 128).a, 255);
  const Bitmap32& overlay = P().job.overlayPicture;
  const Bitmap32& mask = P().job.maskPicture;
  ASSERT_EQ(overlay.Width(), 20);
  ASSERT_EQ(mask.Height(), 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 20; ++x) {
      const uint8_t a = overlay.At(x, y).a;
      ASSERT_EQ(mask.At(x, y), (Pixel32{a, a, a, 255})) << x << "," << y;
    }
  }
  EXPECT_EQ(mask.At(0, 0).r, 255);     // the frame: opaque, so the mask hides the tile there
  EXPECT_EQ(mask.At(10, 8).r, 0);      // inside: the tile shows
  EXPECT_EQ(overlay.At(10, 8).a, 0);

  Choose("a_Circle");
  MaskChange(P());
  EXPECT_FALSE(P().job.overlayFlag);
  Result<DecodedPicture> circle = ReadPicture(folders.masks / "a_Circle.jpg");
  ASSERT_TRUE(circle.ok());
  EXPECT_EQ(P().job.maskPicture, Resized(circle->picture, 20, 16, filter));
  EXPECT_EQ(P().job.overlayPicture.Width(), 20);
  EXPECT_TRUE(AllPixels(P().job.overlayPicture, kClearWhite));
  EXPECT_EQ(P().window.maskPreview, circle->picture);

  // Only a lower-case "o" makes an overlay.
  Bitmap32 ring(8, 8, Pixel32{0, 0, 200, 255});
  ring.At(4, 4) = Pixel32{0, 0, 0, 0};
  ASSERT_TRUE(WritePng(folders.masks / "O32_x.png", ring).ok());
  C().masks.MskCombo.SetItems({"O32_x"});
  C().masks.MskCombo.SetItemIndex(0);
  P().settings.grid.cellW = P().settings.grid.cellH = 8;
  MaskChange(P());
  EXPECT_FALSE(P().job.overlayFlag);
  EXPECT_EQ(P().job.maskPicture.At(0, 0), (Pixel32{0, 0, 200, 255}));
  EXPECT_EQ(P().job.maskPicture.At(4, 4), kClearWhite);  // all four channels of the file, flattened onto white
  EXPECT_TRUE(AllPixels(P().job.overlayPicture, kClearWhite));
  EXPECT_EQ(P().window.maskPreview.At(4, 4), (Pixel32{255, 255, 255, 255}));

  // An entry whose file has gone keeps the pictures and the preview.
  const Bitmap32 preview = P().window.maskPreview, keptMask = P().job.maskPicture;
  C().masks.MskCombo.SetItems({"a_Gone"});
  C().masks.MskCombo.SetItemIndex(0);
  MaskChange(P());
  EXPECT_EQ(P().window.maskPreview, preview);
  EXPECT_EQ(P().job.maskPicture, keptMask);
}

TEST_F(MaskPicturesTest, MaskGroupShowsRotationOptionsForOneMaskOrOverlay) {
  struct Case {
    bool maskBox, overBox, multiChk;
    int height;
  };
  const Case cases[] = {
      {true, false, false, 190}, {false, true, false, 190}, {true, true, false, 190},
      {false, false, false, 86}, {true, false, true, 86},   {false, true, true, 86},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.maskBox) + std::to_string(c.overBox) + std::to_string(c.multiChk));
    MasksTab& m = C().masks;
    m.MaskBox.checked = c.maskBox;
    m.OverBox.checked = c.overBox;
    m.MultiChk.checked = c.multiChk;
    m.RotMaskBox.checked = m.ResMaskBox.checked = m.AltBox.checked = true;
    MaskGroupShow(P(), &m.MaskBox);
    EXPECT_EQ(m.MasksGroup.height, c.height);
    const bool kept = c.height == kMasksGroupOpenHeight;
    EXPECT_EQ(m.RotMaskBox.checked, kept);
    EXPECT_EQ(m.ResMaskBox.checked, kept);
    EXPECT_EQ(m.AltBox.checked, kept);
  }
}

TEST_F(MaskPicturesTest, RegisteredHandlersRunFromTheirControls) {
  RegisterMaskHandlers(P());
  EXPECT_EQ(C().masks.MasksGroup.height, kMasksGroupClosedHeight);
  EXPECT_FALSE(C().masks.MultiChk.enabled);  // no set of two yet
  C().masks.MaskBox.checked = true;
  ASSERT_TRUE(Dispatch(P(), "MaskBox", Event::Click));
  EXPECT_EQ(C().masks.MasksGroup.height, kMasksGroupOpenHeight);
  ASSERT_TRUE(Dispatch(P(), "MultiMaskBtn", Event::Click));
  EXPECT_EQ(host.panelWindowEvents, std::vector<std::string>{"+MultiPanel"});
  ASSERT_TRUE(Dispatch(P(), "MultiCancelBtn", Event::Click));
  EXPECT_EQ(host.panelWindowEvents.back(), "-MultiPanel");
  C().masks.TransBar3.SetPosition(40);
  ASSERT_TRUE(Dispatch(P(), "TransBar3", Event::Change));
  EXPECT_EQ(C().masks.TxtTransLbl.caption, "T80: 40");
}

}  // namespace
}  // namespace tessarik
