// Macro mosaics: the part geometry and its labels, the file names, the part grid, and whole runs:
// parts drawn tile by tile from the mosaic's choice, cells in no part, white beyond the grid, BMP
// or JPEG by the dialog's filter, the EXIF fields, a cancel that keeps the parts saved.
#include "output/MacroMosaic.h"

#include <gtest/gtest.h>
#include <libexif/exif-data.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "core/Format.h"
#include "imaging/Functions32.h"
#include "imaging/PictureIO.h"
#include "job/BuildPipeline.h"
#include "job/MacroMosaics.h"
#include "job/Progress.h"
#include "job/TileEditing.h"
#include "support/ProgramFixture.h"
#include "ui/MacroWindow.h"

namespace tessarik {
namespace {

namespace fs = std::filesystem;

TEST(MacroGeometryTest, PartsTilesAndSizes) {
  struct Case {
    const char* name;
    int cols, rows, H, V, s;
    float aspect;
    int a, c, th, pw, ph;
    bool across, down;
  };
  const Case cases[] = {
      {"48x36 in 4x4", 48, 36, 4, 4, 48, 1.0f, 12, 9, 48, 576, 432, true, true},
      // Round(12.5) = 12: the last two columns are in no part.
      {"50 columns in 4", 50, 36, 4, 4, 48, 1.0f, 12, 9, 48, 576, 432, false, true},
      // Round(16.67) = 17: three parts reach one column past the grid.
      {"50 columns in 3", 50, 36, 3, 4, 48, 1.0f, 17, 9, 48, 816, 432, false, true},
      {"wide cells", 48, 36, 4, 4, 48, 1.5f, 12, 9, 32, 576, 288, true, true},
      // th = Round(43.6) = 44 but ph = Round(392.7) = 393: the last tile row is cut.
      {"rounded tile height", 48, 36, 4, 4, 48, 1.1f, 12, 9, 44, 576, 393, true, true},
      {"one part", 7, 5, 1, 1, 100, 1.0f, 7, 5, 100, 700, 500, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const MacroGeometry g = ComputeMacroGeometry(k.cols, k.rows, k.H, k.V, k.s, k.aspect);
    EXPECT_EQ(g.tilesAcross, k.a);
    EXPECT_EQ(g.tilesDown, k.c);
    EXPECT_EQ(g.tileW, k.s);
    EXPECT_EQ(g.tileH, k.th);
    EXPECT_EQ(g.partW, k.pw);
    EXPECT_EQ(g.partH, k.ph);
    EXPECT_EQ(g.acrossComplete, k.across);
    EXPECT_EQ(g.downComplete, k.down);
    // The estimates take the height without the aspect.
    EXPECT_EQ(g.estimateW, k.a * k.s);
    EXPECT_EQ(g.estimateH, k.c * k.s);
  }
}

TEST(MacroGeometryTest, EstimateTexts) {
  // 5000 × 5000 pixels: 75 MB; 20000 × 20000: 1200 MB shown in GB.
  EXPECT_FLOAT_EQ(ComputeMacroGeometry(100, 100, 1, 1, 50, 1.0f).estimateMB, 75.0f);
  EXPECT_FLOAT_EQ(ComputeMacroGeometry(100, 100, 1, 1, 200, 1.0f).estimateMB, 1200.0f);
  EXPECT_EQ(MacroSizeText(75.0f), " 75 MB");
  EXPECT_EQ(MacroSizeText(1200.0f), "1.17 GB");
  EXPECT_EQ(MacroSizeText(6.912f), "6.9 MB");
  EXPECT_EQ(MacroSizeText(10.0f), "10.0 MB");
  EXPECT_EQ(MacroSizeText(1000.0f), "1000 MB");
  EXPECT_EQ(MacroSizeText(12000.0f), "11.7 GB");
}

TEST(MacroGeometryTest, FileNames) {
  EXPECT_EQ(MacroBaseName("/out/Big.jpg"), fs::path("/out/Big"));
  EXPECT_EQ(MacroBaseName("/out/Big"), fs::path("/out/Big"));
  EXPECT_EQ(MacroPartPath("/out/Big", 1, 2, false), fs::path("/out/Big_ 1_ 2.jpg"));
  EXPECT_EQ(MacroPartPath("/out/Big", 10, 3, true), fs::path("/out/Big_10_ 3.bmp"));
}

TEST(MacroGeometryTest, GridLinesTwoPixelsWide) {
  const Bitmap32 grid = MacroGridPicture(20, 12, 2, 3);
  auto black = [&](int x, int y) { return grid.At(x, y) == Pixel32{0, 0, 0, 255}; };
  for (int y = 0; y < 12; ++y) {
    EXPECT_TRUE(black(0, y) && black(1, y) && black(10, y) && black(11, y)) << y;
  }
  for (int x = 0; x < 20; ++x) EXPECT_TRUE(black(x, 4) && black(x, 5) && black(x, 8) && black(x, 9)) << x;
  EXPECT_FALSE(black(5, 2));
  EXPECT_FALSE(black(19, 2));  // the line at x = 20 lies outside
  EXPECT_FALSE(black(15, 10));
}

TEST(MacroGeometryTest, MarksAreDrawnAndDiffer) {
  const Bitmap32 check = MacroMarkPicture(true, 18, MakeColor(0, 128, 0));
  const Bitmap32 cross = MacroMarkPicture(false, 18, MakeColor(192, 0, 0));
  ASSERT_EQ(check.Width(), 18);
  int inked = 0, centreInked = 0;
  for (int y = 0; y < 18; ++y) {
    for (int x = 0; x < 18; ++x) inked += cross.At(x, y).a == 255;
  }
  EXPECT_GT(inked, 30);
  // The cross crosses at the centre; the check mark's bottom point lies below it.
  for (int y = 8; y <= 9; ++y) {
    for (int x = 8; x <= 9; ++x) centreInked += cross.At(x, y).a == 255 ? 1 : 0;
  }
  EXPECT_GT(centreInked, 0);
  EXPECT_NE(check, cross);
  EXPECT_EQ(check.At(0, 0).a, 0);
}

// ---- Whole runs ---------------------------------------------------------------------------------

class MacroRunTest : public testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    MakeFlatLibrary(48, 48);
    ASSERT_FALSE(HasFailure());
    // Colour bands across: neighbouring cells take different tiles.
    Bitmap32 source(400, 300);
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 400; ++x) {
        source.At(x, y) = Pixel32{static_cast<uint8_t>(x * 255 / 399), static_cast<uint8_t>(y * 255 / 299),
                                  static_cast<uint8_t>((x / 40) % 2 ? 230 : 30), 255};
      }
    }
    ASSERT_TRUE(WritePng(home / "source.png", source).ok());
    ASSERT_TRUE(OpenSource(P(), home / "source.png").ok());
    Change("CellsizeBar", 24);
    Change("MethodBox", 1);
    fs::create_directories(home / "out");
  }

  void MakeMosaic(int amount) {
    Change("AmountBar", amount);
    CreateMosaic(P(), nullptr);
    ASSERT_TRUE(P().job.mosaicComplete);
  }

  // H parts across and V down, tile width s (the user moves the bars).
  void SetParts(int H, int V, int s) {
    Change("MacroHorz", H);
    Change("MacroVert", 25 - V);
    Change("MacroSizeBar", s);
  }

  // The tile the mosaic shows in the cell at column x and row y (from 0).
  int TileAt(int x, int y) {
    const int cell = x * G().rows + y + 1;
    const std::vector<int>& order = P().plan.cellOrder;
    for (size_t i = 1; i < order.size(); ++i) {
      if (order[i] == cell) return P().plan.chosenTile[i];
    }
    return 0;
  }
  Pixel32 TileColour(int tile) {
    return ColorToPixel(MakeColor(P().library.TileRed(tile, 2, 2), P().library.TileGreen(tile, 2, 2),
                                  P().library.TileBlue(tile, 2, 2)));
  }

  Bitmap32 Read(const fs::path& file) {
    Result<DecodedPicture> read = ReadPicture(file);
    EXPECT_TRUE(read.ok()) << file;
    return read ? read->picture : Bitmap32();
  }
};

TEST_F(MacroRunTest, PartsShowTheMosaicsTilesAndWhiteBeyondTheGrid) {
  MakeMosaic(50);
  ASSERT_EQ(G().cols, 50);
  const int rows = G().rows;
  // Three parts across: a = 17, so the third part's last tile column (cell column 50) is white.
  SetParts(3, 2, 48);
  const MacroGeometry g = CurrentMacroGeometry(P());
  ASSERT_EQ(g.tilesAcross, 17);
  EXPECT_FALSE(P().window.macro.acrossComplete);
  const MacroRunOutcome outcome = RenderMacroParts(P(), {home / "out" / "Big", true, std::nullopt});
  ASSERT_FALSE(outcome.failure);
  EXPECT_EQ(outcome.partsSaved, 6);
  EXPECT_FALSE(outcome.stopped);

  const Pixel32 white{255, 255, 255, 255};
  for (int p = 1; p <= 3; ++p) {
    for (int q = 1; q <= 2; ++q) {
      const Bitmap32 part = Read(home / "out" / Format("Big_%2d_%2d.bmp", p, q));
      ASSERT_EQ(part.Width(), g.partW);
      ASSERT_EQ(part.Height(), g.partH);
      for (int t = 0; t < g.tilesAcross; ++t) {
        for (int r = 0; r < g.tilesDown; ++r) {
          const int x = t + (p - 1) * g.tilesAcross, y = r + (q - 1) * g.tilesDown;
          const Pixel32 centre = part.At(t * g.tileW + g.tileW / 2, r * g.tileH + g.tileH / 2);
          if (x >= G().cols || y >= rows) {
            EXPECT_EQ(centre, white) << p << "," << q << " " << t << "," << r;
          } else {
            EXPECT_EQ(centre, TileColour(TileAt(x, y))) << p << "," << q << " " << t << "," << r;
          }
        }
      }
    }
  }
}

TEST_F(MacroRunTest, ColumnsInNoPartShowTheCross) {
  MakeMosaic(50);
  ShowMacro(P(), &C().menus.Showmacrocontrols1);
  SetParts(4, 4, 48);
  const MacroViewState& view = P().window.macro;
  EXPECT_FALSE(view.acrossComplete);  // 4 × 12 = 48 of 50 columns
  EXPECT_EQ(C().macro.MacroSubLbl.caption, "Hor: 4 x Ver: 4 = 16");
  EXPECT_EQ(C().macro.TilesSubLbl.caption, Format("Hor: 12 x Ver: %d = %d", CurrentMacroGeometry(P()).tilesDown,
                                                  12 * CurrentMacroGeometry(P()).tilesDown));
  EXPECT_NE(view.horMark, MacroMarkPicture(true, view.horMark.Width(), MakeColor(0, 128, 0)));
  EXPECT_EQ(view.horMark, MacroMarkPicture(false, view.horMark.Width(), MakeColor(192, 0, 0)));
  // Five parts: a = 10 covers all 50 columns, and the mark turns into the check mark.
  Change("MacroHorz", 5);
  EXPECT_TRUE(view.acrossComplete);
  EXPECT_EQ(view.horMark, MacroMarkPicture(true, view.horMark.Width(), MakeColor(0, 128, 0)));
  // The labels follow a new grid while the window is open.
  EXPECT_EQ(C().macro.MacroSizeLbl.caption, "T33: 48");
  EXPECT_EQ(host.panelWindowEvents.back(), "+MacroPanel");
}

TEST_F(MacroRunTest, FilterIndexTwoWritesBmpOthersJpegWithExif) {
  MakeMosaic(12);
  SetParts(2, 1, 48);
  Change("MacroDPI", 150);
  host.fileAnswers = {(home / "out" / "Big.jpg").string(), (home / "out" / "Other.jpg").string()};
  host.filterAnswers = {2, 3};
  RunSuper(P(), &C().macro.MacroRunBtn);
  EXPECT_TRUE(fs::exists(home / "out" / "Big_ 1_ 1.bmp"));
  EXPECT_TRUE(fs::exists(home / "out" / "Big_ 2_ 1.bmp"));
  EXPECT_FALSE(fs::exists(home / "out" / "Big_ 1_ 1.jpg"));
  ASSERT_EQ(host.fileDialogs.size(), 1u);
  EXPECT_EQ(host.fileDialogs[0].filter, "All (*.jpg;*.bmp)|*.jpg;*.bmp|Bitmaps (*.bmp)|*.bmp|Jpeg (*.jpg)|*.jpg");
  // The BMP's density: 150 dpi = 5906 pixels per metre.
  std::ifstream bmp(home / "out" / "Big_ 1_ 1.bmp", std::ios::binary);
  std::string header(54, '\0');
  bmp.read(header.data(), 54);
  EXPECT_EQ(static_cast<uint8_t>(header[38]) | static_cast<uint8_t>(header[39]) << 8, 5906);

  RunSuper(P(), &C().macro.MacroRunBtn);
  const fs::path jpeg = home / "out" / "Other_ 2_ 1.jpg";
  ASSERT_TRUE(fs::exists(jpeg));
  // Quality 100: the flat tiles come back within a level or two.
  const Bitmap32 bmpPart = Read(home / "out" / "Big_ 2_ 1.bmp");
  const Bitmap32 jpegPart = Read(jpeg);
  ASSERT_EQ(bmpPart.Width(), jpegPart.Width());
  const Pixel32 a = bmpPart.At(24, 24), b = jpegPart.At(24, 24);
  EXPECT_NEAR(a.r, b.r, 2);
  EXPECT_NEAR(a.g, b.g, 2);
  EXPECT_NEAR(a.b, b.b, 2);

  ExifData* exif = exif_data_new_from_file(jpeg.c_str());
  ASSERT_NE(exif, nullptr);
  char value[128];
  auto text = [&](ExifIfd ifd, ExifTag tag) {
    ExifEntry* entry = exif_content_get_entry(exif->ifd[ifd], tag);
    return entry == nullptr ? std::string("(none)") : std::string(exif_entry_get_value(entry, value, sizeof value));
  };
  EXPECT_EQ(text(EXIF_IFD_0, EXIF_TAG_SOFTWARE), "Tessarik Pro 9");
  EXPECT_TRUE(std::regex_match(text(EXIF_IFD_0, EXIF_TAG_DATE_TIME),
                               std::regex(R"(\d\d-\d\d-\d\d\d\d \d\d:\d\d:\d\d)")))
      << text(EXIF_IFD_0, EXIF_TAG_DATE_TIME);
  EXPECT_EQ(text(EXIF_IFD_EXIF, EXIF_TAG_USER_COMMENT), "Part_RC 2 1.jpg");
  EXPECT_EQ(text(EXIF_IFD_0, EXIF_TAG_X_RESOLUTION), "150");
  exif_data_unref(exif);
}

TEST_F(MacroRunTest, NormalRunFirstAndTheQuestionAboutHandChangedTiles) {
  // No mosaic yet: Run makes one, then the parts.
  SetParts(1, 1, 48);
  host.fileAnswers = {(home / "out" / "First").string()};
  RunSuper(P(), &C().macro.MacroRunBtn);
  EXPECT_TRUE(P().job.mosaicComplete);
  EXPECT_TRUE(fs::exists(home / "out" / "First_ 1_ 1.jpg"));
  EXPECT_TRUE(host.messages.empty());

  // A tile changed by hand: the question is asked (Yes keeps the choice).
  ASSERT_TRUE(SelectCell(P(), 1));
  ASSERT_TRUE(PickSubstitute(P(), 2));
  ASSERT_TRUE(ApplySubstitute(P(), false));
  host.fileAnswers = {(home / "out" / "Second.jpg").string()};
  host.answers = {MessageAnswer::Yes};
  RunSuper(P(), &C().macro.MacroRunBtn);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "T315\r\nT316");
  EXPECT_EQ(host.messages[0].buttons, MessageButtons::YesNo);
  EXPECT_TRUE(fs::exists(home / "out" / "Second_ 1_ 1.jpg"));

  // The amount moved since the mosaic was made: the mosaic is made again on the new grid.
  const int colsBefore = G().cols;
  Change("AmountBar", colsBefore + 4);
  ASSERT_EQ(G().cols, colsBefore + 4);
  host.fileAnswers = {(home / "out" / "Third.jpg").string()};
  RunSuper(P(), &C().macro.MacroRunBtn);
  EXPECT_EQ(P().editing.builtWith->grid.cols, colsBefore + 4);
  EXPECT_EQ(P().plan.cellOrder.size(), static_cast<size_t>(G().cols * G().rows + 1));
  EXPECT_EQ(Read(home / "out" / "Third_ 1_ 1.jpg").Width(), (colsBefore + 4) * 48);
  EXPECT_EQ(host.messages.size(), 1u);  // the hand-changed tiles were the old grid's: no question

  // A cancelled dialog does nothing.
  host.fileAnswers = {std::nullopt};
  RunSuper(P(), &C().macro.MacroRunBtn);
  EXPECT_FALSE(host.progressVisible);
}

// Parts are cut from the grid's columns and rows: another pattern is refused before the save
// dialog and the run, not after a whole run.
TEST_F(MacroRunTest, AnotherPatternIsRefusedBeforeTheRun) {
  SetParts(1, 1, 48);
  for (const char* pattern : {"Radio2", "Radio3", "Radio4", "SmartRB"}) {
    SCOPED_TRACE(pattern);
    Click("Radio1", true);
    Click("SmartRB", false);
    Click(pattern, true);
    host.ClearRecords();
    host.fileAnswers = {(home / "out" / "Shaped").string()};
    const size_t logLines = P().job.runLog.size();
    RunSuper(P(), &C().macro.MacroRunBtn);
    EXPECT_TRUE(host.fileDialogs.empty());
    EXPECT_EQ(P().job.runLog.size(), logLines);  // no run
    EXPECT_FALSE(P().job.mosaicComplete);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
    EXPECT_NE(host.messages[0].text.find("rectangular grid"), std::string::npos) << host.messages[0].text;
    EXPECT_FALSE(fs::exists(home / "out" / "Shaped_ 1_ 1.jpg"));
  }
}

TEST_F(MacroRunTest, CancelKeepsThePartsAlreadySaved) {
  MakeMosaic(12);
  SetParts(2, 2, 48);
  const fs::path first = home / "out" / "Big_ 1_ 1.bmp";
  host.onProcessMessages = [&] {
    if (fs::exists(first)) ProgressStopClick(P());
  };
  const MacroRunOutcome outcome = RenderMacroParts(P(), {home / "out" / "Big", true, std::nullopt});
  host.onProcessMessages = nullptr;
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.partsSaved, 1);
  EXPECT_TRUE(fs::exists(first));
  EXPECT_FALSE(fs::exists(home / "out" / "Big_ 1_ 2.bmp"));
  EXPECT_FALSE(fs::exists(home / "out" / "Big_ 2_ 1.bmp"));
  EXPECT_FALSE(host.progressVisible);
}

TEST_F(MacroRunTest, OnePartAloneIsTheSameAsInTheWholeRun) {
  MakeMosaic(12);
  SetParts(2, 2, 32);
  Click("BlendBox", true);
  Change("BlendBar", 6);
  ASSERT_FALSE(RenderMacroParts(P(), {home / "out" / "All", true, std::nullopt}).failure);
  const MacroRunOutcome one = RenderMacroParts(P(), {home / "out" / "One", true, std::make_pair(2, 1)});
  EXPECT_EQ(one.partsSaved, 1);
  EXPECT_FALSE(fs::exists(home / "out" / "One_ 1_ 1.bmp"));
  const Bitmap32 whole = Read(home / "out" / "All_ 2_ 1.bmp");
  EXPECT_EQ(whole, Read(home / "out" / "One_ 2_ 1.bmp"));
  // The blend shows: a flat tile's centre is no longer the tile's own colour.
  const MacroGeometry g = CurrentMacroGeometry(P());
  int blended = 0;
  for (int t = 0; t < g.tilesAcross; ++t) {
    const Pixel32 centre = whole.At(t * g.tileW + g.tileW / 2, g.tileH / 2);
    blended += centre != TileColour(TileAt(t + g.tilesAcross, 0)) ? 1 : 0;
  }
  EXPECT_GT(blended, 0);
}

}  // namespace
}  // namespace tessarik
