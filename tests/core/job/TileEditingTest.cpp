// Editing a finished mosaic: locating cells, the substitutes, changing one cell or a tile
// everywhere, undo and redo to the exact pixels, and rebuilding from the recorded ranks.
#include "job/TileEditing.h"

#include <gtest/gtest.h>

#include <set>

#include "core/Arith.h"
#include "core/Format.h"
#include "imaging/Functions32.h"
#include "imaging/PictureIO.h"
#include "job/BuildPipeline.h"
#include "job/LibraryLoad.h"
#include "job/SourceHandlers.h"
#include "support/ProgramFixture.h"
#include "ui/SaveResult.h"

namespace tessarik {
namespace {

class TileEditingTest : public testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    MakeFlatLibrary(48, 48);
    ASSERT_FALSE(HasFailure());
    // Four flat quarters: many cells share each tile.
    Bitmap32 source(400, 300);
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 400; ++x) {
        source.At(x, y) = x < 200 ? (y < 150 ? Pixel32{30, 200, 60, 255} : Pixel32{220, 40, 40, 255})
                                  : (y < 150 ? Pixel32{128, 128, 128, 255} : Pixel32{10, 220, 230, 255});
      }
    }
    ASSERT_TRUE(WritePng(home / "source.png", source).ok());
    ASSERT_TRUE(OpenSource(P(), home / "source.png").ok());
    Change("AmountBar", 10);
    Change("CellsizeBar", 24);
    Change("DistBar", 6);
    Change("MethodBox", 0);  // "Random tiles": the cells of a flat quarter share its six best tiles
    CreateMosaic(P(), nullptr);
    ASSERT_TRUE(P().job.mosaicComplete);
    P().window.result.scale = 1.0;
    P().window.result.offsetX = P().window.result.offsetY = 0;
  }

  int Shown(int cell) { return P().plan.candidates.Tile(P().plan.candidates.RecordedRank(cell), cell); }
  // The pixel at the centre of a cell in the result view.
  Pixel32 Centre(int cell) {
    const GridQuantities& g = G();
    const LayoutCell& at = P().layout.cells[cell];
    return P().status.resultView.At(at.x + 2 * g.margin + g.cellW / 2, at.y + 2 * g.margin + g.cellH / 2);
  }
  Pixel32 TileColour(int tile) {
    return ColorToPixel(MakeColor(P().library.TileRed(tile, 2, 2), P().library.TileGreen(tile, 2, 2),
                                  P().library.TileBlue(tile, 2, 2)));
  }
};

TEST_F(TileEditingTest, SubstituteGridSizes) {
  struct Case { int variety, cols, rows; };
  for (const Case& c : {Case{6, 4, 3}, Case{2, 1, 1}, Case{9, 5, 4}}) {
    const SubstituteGridSize grid = SubstituteGrid(c.variety);
    EXPECT_EQ(grid.cols, c.cols) << c.variety;
    EXPECT_EQ(grid.rows, c.rows) << c.variety;
  }
}

TEST_F(TileEditingTest, LocatesCellsByTheGridThatWasBuilt) {
  const GridQuantities g = G();
  const int o = 2 * g.margin;
  struct Case { int x, y, column, row; };
  const Case cases[] = {{o, o, 1, 1}, {o - 2, o + 5, 1, 1}, {o + g.cellW, o, 2, 1},
                        {o + 3 * g.cellW + 1, o + 2 * g.cellH + 1, 4, 3}};
  for (const Case& c : cases) {
    const std::optional<CellPlace> place = LocateCell(P(), c.x, c.y);
    ASSERT_TRUE(place) << c.x << "," << c.y;
    EXPECT_EQ(place->column, c.column);
    EXPECT_EQ(place->row, c.row);
    EXPECT_EQ(place->cell, (c.column - 1) * g.rows + c.row);
  }
  // Beyond the last column or row there is no cell (no wrapping into the next column).
  EXPECT_FALSE(LocateCell(P(), o + g.cols * g.cellW + 1, o));
  EXPECT_FALSE(LocateCell(P(), o, o + g.rows * g.cellH + 1));
  // A slider moved after the run does not move the cells.
  Change("CellsizeBar", 60);
  EXPECT_EQ(LocateCell(P(), o + g.cellW, o)->column, 2);
}

TEST_F(TileEditingTest, SelectingNeedsZoomOneAndNoMaskVariants) {
  P().window.result.scale = 0.5;
  SelectCellAt(P(), 40, 40);
  EXPECT_EQ(P().editing.selected, 0);
  ASSERT_FALSE(host.messages.empty());
  EXPECT_EQ(host.messages.back().text, "T218");

  P().window.result.scale = 1.0;
  SelectCellAt(P(), 2 * G().margin + 5, 2 * G().margin + 5);
  EXPECT_EQ(P().editing.selected, 1);
  EXPECT_TRUE(P().window.result.editPosVisible);
  EXPECT_EQ(C().info.PosPanel.caption, " Cell RC = (1,1)");
  const int t = std::max(G().cellW, G().cellH);
  EXPECT_EQ(P().editing.oldImage.Width(), t);
  EXPECT_EQ(P().editing.editImage.Width(), 4 * t);  // V = 6: 4 × 3 substitutes
  EXPECT_EQ(P().editing.editImage.Height(), 3 * t);
  // Picking in the grid's box: the third place of the first row is rank 3.
  PickSubstituteAt(P(), 2 * 32 + 5, 5);
  EXPECT_EQ(P().editing.pickedRank, 3);
  EXPECT_EQ(C().editing.Label33.caption, "T65: 3");
}

// A run with a library smaller than the Variety (a new installation's built-in library of three
// textures) used to lower the Variety slider for good, so every later run, with any library,
// offered a single substitute. Now the small run alone uses fewer candidates, and after it each
// method offers the grid of the slider's Variety, filled with different tiles.
TEST_F(TileEditingTest, EveryMethodOffersTheFullSubstituteGridAfterASmallLibraryRun) {
  const auto folder = home / "three";
  std::filesystem::create_directories(folder);
  for (int n = 0; n < 3; ++n) {
    ASSERT_TRUE(WriteBmp(folder / Format("t%d.bmp", n), Bitmap32(48, 48, Pixel32{uint8_t(60 * n), 90, 200, 255}), 300).ok());
  }
  ASSERT_TRUE(CreateLibraryFromFolder(P(), folder, "Three").ok());
  ASSERT_EQ(P().library.TileCount, 3);
  CreateMosaic(P(), nullptr);
  ASSERT_TRUE(P().job.mosaicComplete);
  EXPECT_EQ(P().plan.candidates.Ranks(), 2 * 2 + 1);  // this run: V = 2, the slider's minimum
  EXPECT_EQ(C().quality.DistBar.position, 6);       // the user's Variety stays

  ASSERT_TRUE(LoadLibrary(P(), "Flat").ok());
  ASSERT_EQ(P().library.TileCount, 27);
  struct Case { int method, variety, cols, rows; };
  // "Force to use all tiles" lists Round(27 / 2) = 14 candidates a side: a 5 × 4 grid.
  const Case cases[] = {{0, 6, 4, 3}, {1, 6, 4, 3}, {2, 14, 5, 4}, {3, 6, 4, 3}, {4, 6, 4, 3}};
  for (const Case& c : cases) {
    Change("MethodBox", c.method);
    CreateMosaic(P(), nullptr);
    ASSERT_TRUE(P().job.mosaicComplete) << c.method;
    ASSERT_TRUE(SelectCell(P(), 1)) << c.method;
    EXPECT_EQ(P().editing.grid.cols, c.cols) << c.method;
    EXPECT_EQ(P().editing.grid.rows, c.rows) << c.method;
    // Every place of the grid holds a substitute, no two the same tile, each one pickable.
    std::set<int> tiles;
    const int places = std::min(c.cols * c.rows, 2 * c.variety);
    for (int rank = 1; rank <= places; ++rank) {
      EXPECT_TRUE(PickSubstitute(P(), rank)) << c.method << " rank " << rank;
      tiles.insert(P().plan.candidates.Tile(rank, 1));
    }
    EXPECT_EQ(static_cast<int>(tiles.size()), places) << c.method;
    // So a substitute other than the tile the cell shows can always be picked and applied.
    const int other = P().plan.candidates.RecordedRank(1) == 1 ? 2 : 1;
    ASSERT_TRUE(PickSubstitute(P(), other));
    EXPECT_TRUE(ApplySubstitute(P(), false)) << c.method;
  }
}

TEST_F(TileEditingTest, PickingInTheEmptyPlacesOfTheSubstituteGridDoesNothing) {
  Change("PaperBox", 3);  // a paper whose variety reaches 9
  Change("DistBar", 9);   // 18 substitutes in a 5 x 4 grid: the last two places are empty
  CreateMosaic(P(), nullptr);
  ASSERT_EQ(P().plan.candidates.Ranks(), 19);
  ASSERT_TRUE(SelectCell(P(), 1));
  ASSERT_EQ(P().editing.grid.cols, 5);
  ASSERT_EQ(P().editing.grid.rows, 4);
  const int cw = Round(128.0 / 5), ch = Round(96.0 / 4);
  PickSubstituteAt(P(), 3 * cw + 2, 3 * ch + 2);  // place 19
  PickSubstituteAt(P(), 4 * cw + 2, 3 * ch + 2);  // place 20
  EXPECT_EQ(P().editing.pickedRank, 0);
  PickSubstituteAt(P(), 2 * cw + 2, 3 * ch + 2);  // place 18, the last substitute
  EXPECT_EQ(P().editing.pickedRank, 18);
}

TEST_F(TileEditingTest, ChangeSelectedChangesOneCellAndChangeAllEveryCellOfThatTile) {
  const int selected = 1;
  const int oldTile = Shown(selected);
  std::set<int> sharing;
  for (int j = 1; j <= G().cols * G().rows; ++j) {
    if (Shown(j) == oldTile) sharing.insert(j);
  }
  ASSERT_GE(sharing.size(), 3u);

  ASSERT_TRUE(SelectCell(P(), selected));
  ASSERT_TRUE(PickSubstitute(P(), 3));
  const int newTile = P().plan.candidates.Tile(3, selected);
  ASSERT_NE(newTile, oldTile);
  const Bitmap32 before = P().status.resultView;
  ASSERT_EQ(Centre(selected), TileColour(oldTile));
  ASSERT_TRUE(ApplySubstitute(P(), false));
  EXPECT_EQ(Shown(selected), newTile);
  EXPECT_EQ(Centre(selected), TileColour(newTile));
  for (int j : sharing) {
    if (j != selected) {
      EXPECT_EQ(Shown(j), oldTile) << j;
    }
  }
  const Bitmap32 afterOne = P().status.resultView;

  // Undo puts every pixel back; redo the changed ones.
  UndoEdit(P(), nullptr);
  EXPECT_TRUE(P().status.resultView == before);
  EXPECT_EQ(Shown(selected), oldTile);
  RedoEdit(P(), nullptr);
  EXPECT_TRUE(P().status.resultView == afterOne);
  UndoEdit(P(), nullptr);

  ASSERT_TRUE(SelectCell(P(), selected));
  ASSERT_TRUE(PickSubstitute(P(), 3));
  ASSERT_TRUE(ApplySubstitute(P(), true));
  for (int j : sharing) {
    EXPECT_EQ(Shown(j), newTile) << j;
    EXPECT_EQ(Centre(j), TileColour(newTile)) << j;
  }
  EXPECT_EQ(P().plan.candidates.RecordedRank(selected), 3);
  EXPECT_TRUE(P().editing.unsaved);

  // Rebuilding from the recorded ranks draws the same mosaic.
  const Bitmap32 edited = P().status.resultView;
  RebuildFullMosaic(P(), nullptr);
  ASSERT_TRUE(P().job.mosaicComplete);
  EXPECT_TRUE(P().status.resultView == edited);
  EXPECT_FALSE(P().editing.history.CanUndo());  // a new mosaic starts a new history
}

// An edited mosaic is not replaced without asking: Cancel keeps it, a cancelled save keeps it,
// a save or Discard lets the new run go on.
TEST_F(TileEditingTest, StartAsksBeforeReplacingUnsavedEdits) {
  ASSERT_TRUE(SelectCell(P(), 1));
  ASSERT_TRUE(PickSubstitute(P(), 3));
  ASSERT_TRUE(ApplySubstitute(P(), false));
  ASSERT_TRUE(P().editing.unsaved);
  const Bitmap32 edited = P().status.resultView;

  host.ClearRecords();
  host.answers = {MessageAnswer::Cancel};
  StartClick(P(), &C().info.StartBtn);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].buttons, MessageButtons::YesNoCancel);
  EXPECT_TRUE(P().status.resultView == edited);
  EXPECT_TRUE(P().editing.history.CanUndo());

  host.answers = {MessageAnswer::Yes};
  host.fileAnswers = {std::nullopt};  // the save dialog cancelled
  StartClick(P(), &C().info.StartBtn);
  EXPECT_TRUE(P().status.resultView == edited);
  EXPECT_TRUE(P().editing.unsaved);

  host.answers = {MessageAnswer::Yes};
  host.fileAnswers = {(home / "edited.jpg").string()};
  StartClick(P(), &C().info.StartBtn);
  EXPECT_TRUE(std::filesystem::exists(home / "edited.jpg"));
  EXPECT_FALSE(P().editing.unsaved);
  EXPECT_FALSE(P().editing.history.CanUndo());  // the new run's mosaic

  // Discarding: the next edit is given up and the run goes on.
  ASSERT_TRUE(SelectCell(P(), 2));
  ASSERT_TRUE(PickSubstitute(P(), 2));
  ASSERT_TRUE(ApplySubstitute(P(), false));
  host.answers = {MessageAnswer::No};
  StartClick(P(), &C().info.StartBtn);
  EXPECT_FALSE(P().editing.unsaved);
  EXPECT_FALSE(P().editing.history.CanUndo());
}

// Ticking " Activate paintbrush" runs a matching-only Start: it asks the same question first.
TEST_F(TileEditingTest, ActivatingThePaintbrushAsksBeforeReplacingUnsavedEdits) {
  ASSERT_TRUE(SelectCell(P(), 1));
  ASSERT_TRUE(PickSubstitute(P(), 3));
  ASSERT_TRUE(ApplySubstitute(P(), false));
  const Bitmap32 edited = P().status.resultView;

  host.ClearRecords();
  host.answers = {MessageAnswer::Cancel};
  Click("PaintBox", true);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].buttons, MessageButtons::YesNoCancel);
  EXPECT_FALSE(C().info.PaintBox.checked);
  EXPECT_FALSE(C().info.TabPaint.visible);
  EXPECT_TRUE(P().status.resultView == edited);
  EXPECT_TRUE(P().editing.history.CanUndo());
  EXPECT_TRUE(C().menus.Undo1.enabled);

  // Saving first: the edited mosaic is in the file, then the paintbrush's run goes on.
  host.ClearRecords();
  host.answers = {MessageAnswer::Yes};
  host.fileAnswers = {(home / "before-paint.jpg").string()};
  Click("PaintBox", true);
  ASSERT_EQ(host.messages.size(), 1u);
  Result<DecodedPicture> saved = ReadPicture(home / "before-paint.jpg");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->picture.Width(), edited.Width());
  EXPECT_TRUE(C().info.PaintBox.checked);
  EXPECT_TRUE(C().info.TabPaint.visible);

  // Without edits nothing is asked, as for Start.
  Click("PaintBox", false);
  host.ClearRecords();
  Click("PaintBox", true);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(C().info.PaintBox.checked);
}

}  // namespace
}  // namespace tessarik
