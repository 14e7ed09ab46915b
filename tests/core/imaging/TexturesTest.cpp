/*
 * Checks tiling and blending of a texture over a picture. Numbered gives each texture pixel its
 * own value, so any misplaced copy shows. The direct tests call BlendTiled and Tiled. The fixture
 * tests then drive ApplyTextureOverlay and the masks-tab handlers through the program state, and
 * compare their output with BlendTiled, Tiled and Resized used directly.
 */
#include "imaging/Textures.h"

#include <gtest/gtest.h>

#include <string>

#include "imaging/Functions32.h"
#include "support/ProgramFixture.h"
#include "job/TextureHandlers.h"

namespace tessarik {
namespace {

using testing::ProgramFixture;

// A w × h texture whose every pixel is distinct: (b, g, r) = (x, y, 100 + x + 10y).
Bitmap32 Numbered(int w, int h) {
  Bitmap32 picture(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      picture.At(x, y) = Pixel32{static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(100 + x + 10 * y), 255};
  return picture;
}

// Rounded blend of t over r at a/255. For example, a = 100, t = 0, r = 40 gives (155 × 40 + 127) /
// 255 = 24.
uint8_t Mix(int a, int t, int r) { return static_cast<uint8_t>((a * t + (255 - a) * r + 127) / 255); }

TEST(TexturesTest, SmallTextureRepeatsFromTheTopLeftAndIsCutAtTheEdges) {
  const Bitmap32 tile = Numbered(3, 2);
  // Alpha 255 must show the tile exactly and alpha 0 must leave the picture as it was. The alpha
  // channel, 77, is kept in every case.
  for (const int alpha : {255, 100, 0}) {
    SCOPED_TRACE(alpha);
    Bitmap32 picture(7, 5, Pixel32{40, 80, 120, 77});
    BlendTiled(picture, tile, alpha);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 7; ++x) {
        // The tile's origin sits at the picture's top-left and repeats every 3 columns and 2 rows.
        const Pixel32 t = tile.At(x % 3, y % 2);
        ASSERT_EQ(picture.At(x, y), (Pixel32{Mix(alpha, t.b, 40), Mix(alpha, t.g, 80), Mix(alpha, t.r, 120), 77}))
            << x << "," << y;
      }
    }
  }
  const Bitmap32 layer = Tiled(tile, 7, 5);
  // At (6, 4), 6 mod 3 and 4 mod 2 are both 0.
  EXPECT_EQ(layer.At(6, 4), tile.At(0, 0));  // the third column of copies and third row, cut
  EXPECT_EQ(layer.At(5, 3), tile.At(2, 1));
}

class TextureOverlayTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    C().quality.HighQBox.checked = false;
    P().job.texturePicture = Numbered(4, 3);
    // A 10 × 7 black result gives each case the same start.
    P().job.result.SetSize(10, 7, Pixel32{0, 0, 0, 255});
  }
};

// The overlay itself does not look at TxtBox (the rectangular pipeline checks it before the call).
TEST_F(TextureOverlayTest, TransparencyDecidesWhetherAndHowStronglyTheTextureShows) {
  struct Case {
    bool txtBox;
    int transparency;
    int alpha;  // -1: nothing happens
  };
  // Transparency 100 skips the overlay whatever TxtBox is. Lower values give stronger alpha: 50
  // gives 127, 99 gives 3.
  const Case cases[] = {{true, 100, -1}, {false, 100, -1}, {false, 0, 255}, {true, 0, 255}, {true, 50, 127}, {true, 99, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.txtBox) + " " + std::to_string(c.transparency));
    // Called again so each case starts from a fresh result and texture.
    SetUp();
    C().masks.TxtBox.checked = c.txtBox;
    C().masks.TransBar3.SetPosition(c.transparency);
    C().masks.SizeBar3.SetPosition(10);
    P().window.crop.clientWidth = 10;  // x = 10: the texture keeps its size
    P().status.progress.stepText.clear();
    // Copied before the overlay so the no-op cases can be compared with it.
    const Bitmap32 before = P().job.result;
    ApplyTextureOverlay(P());
    if (c.alpha < 0) {
      EXPECT_EQ(P().job.result, before);
      EXPECT_EQ(P().status.progress.stepText, "");
      continue;
    }
    // The step text is set only when the overlay actually blends.
    EXPECT_EQ(P().status.progress.stepText, "T290...");
    Bitmap32 expected = before;
    BlendTiled(expected, Numbered(4, 3), c.alpha);
    EXPECT_EQ(P().job.result, expected);
  }
}

TEST_F(TextureOverlayTest, TextureIsScaledByResultOverCropViewWidth) {
  C().masks.TxtBox.checked = true;
  C().masks.TransBar3.SetPosition(0);
  C().masks.SizeBar3.SetPosition(10);
  P().job.texturePicture = Numbered(8, 6);
  P().window.crop.clientWidth = 20;  // x = 10 × 10 / 20 = 5: the texture at half size, 4 × 3
  ApplyTextureOverlay(P());
  Bitmap32 expected(10, 7, Pixel32{0, 0, 0, 255});
  // The expected picture uses the same nearest-neighbour shrink.
  BlendTiled(expected, Resized(Numbered(8, 6), 4, 3, Resampler::Nearest), 255);
  EXPECT_EQ(P().job.result, expected);
}

TEST_F(TextureOverlayTest, PreviewLayerLabelsAndOpacity) {
  MasksTab& m = C().masks;
  CropViewState& crop = P().window.crop;
  crop.picture.SetSize(50, 40, Pixel32{1, 2, 3, 255});
  m.SizeBar3.SetPosition(2);  // 0.2 of the crop picture: a 10 × 8 texture
  m.TransBar3.SetPosition(50);
  TxtBarChange(P(), &m.SizeBar3);
  // The label shows the bar position divided by ten.
  EXPECT_EQ(m.TxtSizeLbl.caption, "T37: 0.2");
  EXPECT_EQ(m.TxtTransLbl.caption, "T80: 50");
  EXPECT_EQ(crop.textureOpacity, 128);  // Round(255 - 127.5): rounded after subtracting
  ASSERT_EQ(crop.textureLayer.Width(), 50);
  ASSERT_EQ(crop.textureLayer.Height(), 40);
  // The layer covers the whole crop picture with copies of the resized texture.
  EXPECT_EQ(crop.textureLayer, Tiled(Resized(Numbered(4, 3), 10, 8, Resampler::Nearest), 50, 40));

  // The transparency bar leaves the layer alone.
  const Bitmap32 layer = crop.textureLayer;
  // The size bar moves, but only the transparency handler runs, so the layer keeps the old size
  // while the size label shows 2.0.
  m.SizeBar3.SetPosition(20);
  m.TransBar3.SetPosition(0);
  TxtBarChange(P(), &m.TransBar3);
  EXPECT_EQ(crop.textureLayer, layer);
  EXPECT_EQ(crop.textureOpacity, 255);
  EXPECT_EQ(m.TxtSizeLbl.caption, "T37: 2.0");
}

TEST_F(TextureOverlayTest, ComboChoosesAStarterTexture) {
  const auto& items = C().masks.TxtCombo.items;
  // The texture names are listed in byte order.
  ASSERT_EQ(items, (std::vector<std::string>{"t_Brushed metal", "t_Canvas", "t_Paper"}));  // in byte order
  C().masks.TxtCombo.SetItemIndex(2);
  P().window.crop.picture.SetSize(30, 20);
  TxtComboChange(P(), &C().masks.TxtCombo);
  // Item index 2 (zero-based) selects texture 3.
  EXPECT_EQ(P().lists.currentTexture, 3);
  EXPECT_EQ(P().job.texturePicture.Width(), 512);
  // The layer matches the 30-pixel-wide crop picture, not the 512-wide texture.
  EXPECT_EQ(P().window.crop.textureLayer.Width(), 30);  // remade as for SizeBar3
}

}  // namespace
}  // namespace tessarik
