#include "job/MultiMask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job/Progress.h"
#include "engine/Render.h"
#include "engine/Sampling.h"
#include "imaging/Functions32.h"
#include "imaging/MaskPictures.h"
#include "imaging/PictureIO.h"
#include "support/ProgramFixture.h"
#include "job/MaskHandlers.h"
#include "ui/MultiMaskPanel.h"
#include "job/ProgramRun.h"

namespace tessarik {
namespace {

using testing::ProgramFixture;
using Names = std::vector<std::string>;

class MultiMaskTest : public ProgramFixture {
 protected:
  MultiMaskState& State() { return P().window.multiMask; }
  std::string Path(const std::string& name) { return (folders.masks / name).string(); }
  void Kind(bool overlays) {
    (overlays ? C().window.Multi32Box : C().window.MultiAlphaBox).SetChecked(true);
    MultiTypeSelect(P(), overlays ? &C().window.Multi32Box : &C().window.MultiAlphaBox);
  }
};

TEST_F(MultiMaskTest, TypeSelectOffersTheKindsFilesAndStartsTheSetWithTheFirst) {
  ASSERT_TRUE(WriteBmp(folders.masks / "z_Late.bmp", Bitmap32(4, 4), 96).ok());  // .bmp files come first
  Kind(true);
  EXPECT_EQ(State().left, (Names{Path("z_Late.bmp"), Path("o32_Bevel.png"), Path("o32_Frame.png")}));
  EXPECT_EQ(State().right, Names{Path("z_Late.bmp")});
  EXPECT_EQ(State().maskSet, State().right);
  EXPECT_TRUE(State().overlays);

  Kind(false);
  EXPECT_EQ(State().left, (Names{Path("a_Circle.jpg"), Path("a_Heart.jpg"), Path("a_Hexagon.jpg"),
                                 Path("a_Rounded square.jpg")}));
  EXPECT_EQ(State().maskSet, Names{Path("a_Circle.jpg")});
  EXPECT_FALSE(State().overlays);
}

TEST_F(MultiMaskTest, EditingTheSetWithOkAndCancel) {
  WindowControls& w = C().window;
  Kind(false);
  ShowMultimask(P(), &w.MultiMaskBtn);
  EXPECT_EQ(host.panelWindowEvents, Names{"+MultiPanel"});

  // The only file cannot be dragged out; adding takes the chosen left file; bad indexes do nothing.
  EXPECT_FALSE(RemoveFromSet(P(), 0));
  EXPECT_FALSE(AddToSet(P(), 4));
  EXPECT_TRUE(AddToSet(P(), 3));
  EXPECT_TRUE(AddToSet(P(), 1));
  EXPECT_EQ(State().right, (Names{Path("a_Circle.jpg"), Path("a_Rounded square.jpg"), Path("a_Heart.jpg")}));
  EXPECT_TRUE(RemoveFromSet(P(), 0));
  EXPECT_EQ(State().right, (Names{Path("a_Rounded square.jpg"), Path("a_Heart.jpg")}));
  EXPECT_EQ(State().maskSet, Names{Path("a_Circle.jpg")});  // not yet taken

  ShowMultimask(P(), &w.MultiOKBtn);
  EXPECT_EQ(State().maskSet, (Names{Path("a_Rounded square.jpg"), Path("a_Heart.jpg")}));
  EXPECT_TRUE(C().masks.MultiChk.enabled);
  EXPECT_EQ(host.panelWindowEvents.back(), "-MultiPanel");
  EXPECT_FALSE(P().window.panelOpen[static_cast<size_t>(PanelWindow::MultiMask)]);

  // Cancel undoes the changes made since.
  ShowMultimask(P(), &w.MultiMaskBtn);
  ASSERT_TRUE(AddToSet(P(), 0));
  ShowMultimask(P(), &w.MultiCancelBtn);
  EXPECT_EQ(State().right, State().maskSet);
  EXPECT_EQ(State().maskSet.size(), 2u);

  // A set of one file: MultiChk is disabled and unchecked.
  C().masks.MultiChk.checked = true;
  ShowMultimask(P(), &w.MultiMaskBtn);
  ASSERT_TRUE(RemoveFromSet(P(), 1));
  ShowMultimask(P(), &w.MultiOKBtn);
  EXPECT_EQ(State().maskSet, Names{Path("a_Rounded square.jpg")});
  EXPECT_FALSE(C().masks.MultiChk.enabled);
  EXPECT_FALSE(C().masks.MultiChk.checked);
}

// A set entry's kind is the window's choice; shadows and variant caches follow the new mask.
TEST_F(MultiMaskTest, SetEntryBecomesTheCurrentMaskWithItsShadowAndVariants) {
  GridQuantities& g = P().settings.grid;
  g.cellW = g.cellH = 16;
  g.shadowSize = 2;
  MasksTab& m = C().masks;
  m.MaskBox.checked = m.ShadBox.checked = m.RotMaskBox.checked = true;
  State().maskSet = {Path("o32_Frame.png"), Path("a_Heart.jpg"), Path("a_Gone.jpg")};

  C().window.MultiAlphaBox.SetChecked(true);  // " Alpha": even a PNG is taken as a mask
  MultiMaskChange(P(), 0);
  EXPECT_FALSE(P().job.overlayFlag);
  EXPECT_EQ(P().job.maskPicture.At(8, 8).a, 0);  // the frame's transparent inside, kept as the file has it

  C().window.Multi32Box.SetChecked(true);
  MultiMaskChange(P(), 1);
  EXPECT_TRUE(P().job.overlayFlag);
  const Bitmap32 heartMask = P().job.maskPicture;
  Bitmap32 shadow;
  MakeShadowPicture(shadow, 16, 16, 2, &heartMask);
  EXPECT_EQ(P().job.shadowPicture, shadow);
  VariantCache expected;
  VariantSettings settings;
  settings.rotate = true;
  settings.filter = ResizeFilter(C().quality.HighQBox.checked);
  BuildVariantCache(heartMask, expected, VariantKind::Mask, settings);
  EXPECT_EQ(P().job.maskVariants[3][7], expected[3][7]);

  // A file that has gone, or an index outside the set, changes nothing.
  MultiMaskChange(P(), 2);
  MultiMaskChange(P(), 3);
  EXPECT_EQ(P().job.maskPicture, heartMask);
}

// The renderer takes the set's entries in turn for the tiles it prepares, the first again after
// the last, and every run starts again from the first.
TEST_F(MultiMaskTest, RendererCyclesThroughTheSet) {
  constexpr int kCols = 4, kCell = 8;
  GridQuantities& g = P().settings.grid;
  g.cols = kCols;
  g.rows = 1;
  g.cellW = g.cellH = kCell;
  g.margin = g.jitter = 0;
  g.mosW = kCols * kCell;
  g.mosH = kCell;
  g.resultW = g.mosW;
  g.resultH = g.mosH;
  g.threshold = 200;
  P().settings.cellAspect = 1.0f;
  P().layout.LayOutGrid(kCols, 1, kCell, kCell);
  P().layout.colors.assign(kCols + 1, Hsl{0, 0, 0});  // black cells
  TilePlan& plan = P().plan;
  plan.chosenTile.assign(kCols + 1, 0);
  plan.cellOrder.assign(kCols + 1, 0);
  plan.drawnMarks.assign(kCols + 1, 0);
  for (int j = 1; j <= kCols; ++j) {
    P().layout.cells[j].x = (j - 1) * kCell;
    P().layout.cells[j].used = 1;
    plan.cellOrder[j] = j;
    plan.chosenTile[j] = j;  // a new tile in every cell
  }
  P().library.SizeArrays(kCols);
  P().library.TilePaths.assign(kCols + 1, "");
  // Flat colorizing: every tile is its black cell colour and no tile file is read.
  C().color.ColBox.checked = true;
  C().color.ColzBar.SetPosition(20);
  C().color.LumBox.checked = false;
  g.colorizeWeight = 0;
  C().masks.MaskBox.checked = true;
  C().masks.MultiChk.checked = true;
  C().quality.HighQBox.checked = false;  // nearest neighbour keeps the masks' thirds sharp

  // Masks that let the tile show in the left, middle or right third of the cell only.
  const char* names[] = {"b_Left.bmp", "b_Middle.bmp", "b_Right.bmp"};
  State().maskSet.clear();  // the start made the first offered file the set
  for (int k = 0; k < 3; ++k) {
    Bitmap32 mask(12, 12, Pixel32{255, 255, 255, 255});
    for (int y = 0; y < 12; ++y)
      for (int x = 4 * k; x < 4 * k + 4; ++x) mask.At(x, y) = Pixel32{0, 0, 0, 255};
    ASSERT_TRUE(WriteBmp(folders.masks / names[k], mask, 96).ok());
    State().maskSet.push_back(Path(names[k]));
  }
  JobState& job = P().job;
  C().window.MultiAlphaBox.SetChecked(true);

  const Pixel32 white{255, 255, 255, 255};
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    MaskChange(P());  // as every run begins
    job.result.SetSize(g.resultW, g.resultH, white);
    ProgressOpen(P(), "T233", kCols);
    RenderTiles(ProgramRun(P()).Engine(), RenderOptions{});
    // Cells 1, 2, 3, 4 used the left, middle, right and again the left mask.
    for (int j = 1; j <= kCols; ++j) {
      const int third = (j - 1) % 3;
      for (int part = 0; part < 3; ++part) {
        const int x = (j - 1) * kCell + part * kCell / 3 + 1;
        EXPECT_EQ(job.result.At(x, 4).r, part == third ? 0 : 255) << "cell " << j << " part " << part;
      }
    }
    EXPECT_EQ(State().nextIndex, 1);
  }
}

}  // namespace
}  // namespace tessarik
