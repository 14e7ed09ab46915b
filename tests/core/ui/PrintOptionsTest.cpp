#include "ui/PrintOptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "output/PdfPrinter.h"
#include "support/ProgramFixture.h"

namespace tessarik {
namespace {

using PrintOptionsTest = testing::ProgramFixture;

constexpr Pixel32 kRed{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kBlue{255, 0, 0, 255}, kYellow{0, 255, 255, 255};
constexpr Pixel32 kPaper{255, 255, 255, 255};

// A picture of four coloured quadrants: red top left, green bottom left, blue top right, yellow
// bottom right.
Bitmap32 Quadrants(int w, int h) {
  Bitmap32 picture(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) picture.At(x, y) = x < w / 2 ? (y < h / 2 ? kRed : kGreen) : (y < h / 2 ? kBlue : kYellow);
  }
  return picture;
}

// The smallest rectangle holding every pixel that is not paper; empty for a blank page.
PixelRect InkBox(const Bitmap32& page) {
  int x0 = page.Width(), y0 = page.Height(), x1 = -1, y1 = -1;
  for (int y = 0; y < page.Height(); ++y) {
    for (int x = 0; x < page.Width(); ++x) {
      if (page.At(x, y) == kPaper) continue;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  }
  return x1 < 0 ? PixelRect{} : PixelRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

class PrintWindow : public PrintOptionsTest {
 protected:
  // A finished mosaic showing `picture`, and the print window opened on it.
  void OpenOn(Bitmap32 picture) {
    P().status.resultView = std::move(picture);
    P().job.mosaicComplete = true;
    ASSERT_TRUE(Dispatch(P(), "Printmosaic1", Event::Click));
    ASSERT_TRUE(P().printWindow.visible);
  }
  void Click(RadioButton& button) {
    button.SetChecked(true);
    DispatchPrintWindow(P(), button.name, Event::Click);
  }
  void Click(CheckBox& box, bool checked) {
    box.checked = checked;
    DispatchPrintWindow(P(), box.name, Event::Click);
  }
  void Move(ScrollBar& bar, int position) {
    bar.SetPosition(position);
    DispatchPrintWindow(P(), bar.name, Event::Change);
  }
  RecordingPrinter& Printer() { return host.printer; }
  PrintControls& PC() { return P().printControls; }
};

TEST_F(PrintWindow, PrintMosaicDoesNothingBeforeAMosaicExists) {
  P().status.resultView = Quadrants(40, 20);
  P().job.mosaicComplete = false;
  EXPECT_TRUE(Dispatch(P(), "Printmosaic1", Event::Click));
  EXPECT_FALSE(P().printWindow.visible);
  EXPECT_TRUE(P().printWindow.Lport.Empty());
}

TEST_F(PrintWindow, OpeningSetsTheScaleRangeTheOutlinesAndTheLandscapePreview) {
  OpenOn(Quadrants(120, 60));
  const PrintWindowState& w = P().printWindow;
  EXPECT_FLOAT_EQ(w.initialScale, 260.0f / 120.0f);
  // 2.1667 x 100 and x 10, rounded.
  EXPECT_EQ(PC().ScaleBar.max, 217);
  EXPECT_EQ(PC().ScaleBar.min, 22);
  EXPECT_EQ(PC().ScaleBar.position, 217);
  EXPECT_FALSE(PC().ScaleBar.enabled);  // the page is filled
  EXPECT_EQ(PC().Label3.caption, "100%");
  EXPECT_EQ(w.clientHeight, 284);
  EXPECT_TRUE(w.alwaysOnTop);
  EXPECT_EQ(w.preview, (ViewRect{12, 50, 260, 184}));
  EXPECT_TRUE(w.llandVisible);
  EXPECT_FALSE(w.lportVisible);
  // Fresh layers hold the frame alone: (42, 5)-(231, 268) for portrait, (5, 42)-(268, 231) landscape.
  const Pixel32 black{0, 0, 0, 255};
  EXPECT_EQ(w.Lport.At(42, 5), black);
  EXPECT_EQ(w.Lport.At(231, 268), black);
  EXPECT_EQ(w.Lport.At(232, 268).a, 0);
  EXPECT_EQ(w.Lland.At(5, 42), black);
  EXPECT_EQ(w.Lland.At(268, 231), black);
  EXPECT_EQ(w.Lland.At(100, 100).a, 0);

  // The picture in the preview lies where the page gets it: across the width from the top left.
  EXPECT_EQ(w.previewPicture, (ViewRect{0, 0, 260, 130}));

  Click(PC().Orient2);
  EXPECT_EQ(w.preview, (ViewRect{50, 12, 184, 260}));
  EXPECT_TRUE(w.lportVisible);
  EXPECT_FALSE(w.llandVisible);
  EXPECT_EQ(w.previewPicture, (ViewRect{0, 0, 184, 92}));
  // Centred: y0 = Round((260 / 1.5333 - 60) / 2) = 55 picture pixels, 84 preview pixels down.
  Click(PC().CenterBox, true);
  EXPECT_TRUE(w.previewCentred);
  EXPECT_EQ(w.previewPicture, (ViewRect{0, 84, 184, 92}));
  // Half size: half as large, in the middle of the area it would fill.
  Click(PC().FillBox, false);
  Move(PC().ScaleBar, PC().ScaleBar.max / 2);
  EXPECT_NEAR(w.previewPicture.width, 92, 1);
  EXPECT_NEAR(w.previewPicture.left, 46, 1);
  EXPECT_NEAR(w.previewPicture.top, 84 + 23, 1);
}

TEST_F(PrintWindow, PagesPerSideDrawTicksWhereThePagesAreCut) {
  OpenOn(Quadrants(120, 60));
  PrintWindowState& w = P().printWindow;
  w.tickColor = MakeColor(0, 0, 200);
  const Pixel32 tick = ColorToPixel(w.tickColor), face = ColorToPixel(w.outlineBackground);
  Move(PC().DivsUD, 3);
  EXPECT_EQ(PC().Label5.caption, "9");
  EXPECT_EQ(w.pagesPerSide, 3);
  // Portrait: rows Round(a x 262 / 3) + 5 = 92, 180; columns Round(a x 190 / 3) + 42 = 105, 169.
  for (int y : {92, 180}) {
    for (int x : {37, 40, 233, 237}) EXPECT_EQ(w.Lport.At(x, y), tick) << x << "," << y;
    EXPECT_EQ(w.Lport.At(41, y), face);
    EXPECT_EQ(w.Lport.At(232, y), face);
  }
  for (int x : {105, 169}) {
    for (int y : {0, 3, 270, 273}) EXPECT_EQ(w.Lport.At(x, y), tick) << x << "," << y;
    EXPECT_EQ(w.Lport.At(x, 4), face);
  }
  // Landscape: rows Round(a x 190 / 3) + 42 = 105, 169; columns Round(a x 262 / 3) + 5 = 92, 180.
  for (int y : {105, 169}) {
    for (int x : {0, 3, 270, 273}) EXPECT_EQ(w.Lland.At(x, y), tick) << x << "," << y;
  }
  for (int x : {92, 180}) {
    for (int y : {37, 41, 233, 236}) EXPECT_EQ(w.Lland.At(x, y), tick) << x << "," << y;
    EXPECT_EQ(w.Lland.At(x, 36), face);
  }
  // The frames are drawn again over the face colour.
  EXPECT_EQ(w.Lport.At(42, 100), (Pixel32{0, 0, 0, 255}));
  EXPECT_EQ(w.Lport.At(100, 100), face);

  // Back to one page: no ticks.
  Move(PC().DivsUD, 1);
  EXPECT_EQ(w.Lport.At(38, 92), face);
}

TEST_F(PrintWindow, ScaleBarAtHalfItsMaximumShowsFiftyPercent) {
  OpenOn(Quadrants(100, 50));
  EXPECT_EQ(PC().ScaleBar.max, 260);
  Click(PC().FillBox, false);
  EXPECT_TRUE(PC().ScaleBar.enabled);
  EXPECT_TRUE(PC().Label2.enabled);
  Move(PC().ScaleBar, 130);
  EXPECT_EQ(PC().Label3.caption, "50%");
  EXPECT_FLOAT_EQ(P().printWindow.previewScale, 1.3f);
  // Page fill again: the bar goes back to its maximum and is disabled.
  Click(PC().FillBox, true);
  EXPECT_EQ(PC().ScaleBar.position, 260);
  EXPECT_FALSE(PC().ScaleBar.enabled);
  EXPECT_EQ(PC().Label3.caption, "100%");
}

// The bar counts whole percent of the preview zoom: its maximum is the full size rounded up or
// down, and stands for the full size either way.
TEST_F(PrintWindow, TheBarsMaximumIsTheFullSizeWhateverTheRounding) {
  for (int width : {700, 1900, 2476}) {
    OpenOn(Quadrants(width, 100));
    EXPECT_EQ(PC().Label3.caption, "100%") << width;
    EXPECT_FLOAT_EQ(UserScale(P().printWindow.previewScale, P().printWindow.initialScale), 1.0f) << width;
    // One step below the maximum is smaller than the full size.
    Click(PC().FillBox, false);
    Move(PC().ScaleBar, PC().ScaleBar.max - 1);
    EXPECT_LT(UserScale(P().printWindow.previewScale, P().printWindow.initialScale), 1.0f) << width;
    Click(PC().FillBox, true);
  }
}

TEST(PrintPlan, PercentagesAboveOneHundredArePrintedAtFullSize) {
  EXPECT_FLOAT_EQ(UserScale(0.14f, 260.0f / 1900.0f), 1.0f);
  EXPECT_FLOAT_EQ(UserScale(1.3f, 2.6f), 0.5f);
}

// Placements on one page of 210 x 297 printer pixels (portrait) or 297 x 210 (landscape): the
// draw calls follow the formulas, and the ink lands where the picture belongs.
struct PlacementCase {
  const char* name;
  int width, height;
  bool landscape, centre;
  int scalePosition;  // 0: page fill
  int pagesPerSide;
  PrintPlan expected;     // the fields compared: fit, x0, y0, scaled, page, part sizes
  PixelRect dest, source; // of every page
  PixelRect ink;          // on page 1, within one printer pixel
};

TEST_F(PrintWindow, PlacesThePictureOnThePageAsChosen) {
  const PlacementCase cases[] = {
      // A wide picture fills the width from the top left: s = 210 / 120 = 1.75; B = 120 x Round(297 / 1.75)
      // = 120 x 170; the page gets 210 x Round(170 x 1.75 = 297.5) = 298 from 120 x 170.
      {"wide_fills_width", 120, 60, false, false, 0, 1, {1.75f, 1, 0, 0, 120, 60, 120, 170, 120, 170},
       {0, 0, 210, 298}, {0, 0, 120, 170}, {0, 0, 210, 105}},
      // Centred on a portrait page the wide picture moves down: y0 = Round((169.71 - 60) / 2) = 55, x0 = 0.
      {"wide_centred_vertically", 120, 60, false, true, 0, 1, {1.75f, 1, 0, 55, 120, 60, 120, 170, 120, 170},
       {0, 0, 210, 298}, {0, 0, 120, 170}, {0, 96, 210, 106}},
      // A tall picture centred on a landscape page moves right: x0 = Round((297 / 1.75 - 60) / 2) = 55.
      {"tall_centred_horizontally", 60, 120, true, true, 0, 1, {1.75f, 1, 55, 0, 60, 120, 170, 120, 170, 120},
       {0, 0, 298, 210}, {0, 0, 170, 120}, {96, 0, 106, 210}},
      // Half size (bar 130 of 260): A = 50 x 25 at (Round(25), Round(12.5) = 12) on B = 100 x 141,
      // in the middle of the 210 x 105 the picture would fill.
      {"half_size_in_the_middle", 100, 50, false, false, 130, 1, {2.1f, 0.5f, 25, 12, 50, 25, 100, 141, 100, 141},
       {0, 0, 210, 296}, {0, 0, 100, 141}, {52, 25, 105, 53}},
      // Three pages per side: each page enlarges a 40 x 57 part 5.25 times; page 1 (top left) is
      // all picture across its width, down to B's row 57 of the picture's 60... which is page 1's
      // whole height.
      {"three_per_side", 120, 60, false, false, 0, 3, {1.75f, 1, 0, 0, 120, 60, 120, 170, 40, 57},
       {0, 0, 210, 299}, {0, 0, 40, 57}, {0, 0, 210, 297}},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpenOn(Quadrants(c.width, c.height));
    Click(c.landscape ? PC().Orient1 : PC().Orient2);
    Click(PC().CenterBox, c.centre);
    Click(PC().FillBox, c.scalePosition == 0);
    if (c.scalePosition > 0) Move(PC().ScaleBar, c.scalePosition);
    Move(PC().DivsUD, c.pagesPerSide);
    const PrintWindowState& w = P().printWindow;
    Printer().orientation = c.landscape ? PageOrientation::Landscape : PageOrientation::Portrait;
    const PrintPlan made = MakePrintPlan(c.width, c.height, Printer().PageWidth(), Printer().PageHeight(),
                                         UserScale(w.previewScale, w.initialScale), c.centre, c.pagesPerSide);
    EXPECT_FLOAT_EQ(made.fit, c.expected.fit);
    EXPECT_FLOAT_EQ(made.userScale, c.expected.userScale);
    EXPECT_EQ(made.x0, c.expected.x0);
    EXPECT_EQ(made.y0, c.expected.y0);
    EXPECT_EQ(made.scaledWidth, c.expected.scaledWidth);
    EXPECT_EQ(made.scaledHeight, c.expected.scaledHeight);
    EXPECT_EQ(made.pageWidth, c.expected.pageWidth);
    EXPECT_EQ(made.pageHeight, c.expected.pageHeight);
    EXPECT_EQ(made.partWidth, c.expected.partWidth);
    EXPECT_EQ(made.partHeight, c.expected.partHeight);

    DispatchPrintWindow(P(), "OKBtn", Event::Click);
    EXPECT_FALSE(w.visible);
    EXPECT_TRUE(w.Lport.Empty() && w.Lland.Empty());
    EXPECT_EQ(Printer().title, "Tessarik Print");
    EXPECT_EQ(Printer().orientation, c.landscape ? PageOrientation::Landscape : PageOrientation::Portrait);
    const size_t pages = static_cast<size_t>(c.pagesPerSide * c.pagesPerSide);
    ASSERT_EQ(Printer().pages.size(), pages);
    ASSERT_EQ(Printer().draws.size(), pages);
    EXPECT_EQ(Printer().documentsEnded, 1);
    for (const RecordingPrinter::Draw& draw : Printer().draws) {
      EXPECT_EQ(draw.dest, c.dest);
      EXPECT_EQ(draw.source, c.source);
      EXPECT_EQ(draw.pictureWidth, c.expected.partWidth);
      EXPECT_EQ(draw.pictureHeight, c.expected.partHeight);
    }
    const PixelRect ink = InkBox(Printer().pages[0]);
    EXPECT_NEAR(ink.left, c.ink.left, 1);
    EXPECT_NEAR(ink.top, c.ink.top, 1);
    EXPECT_NEAR(ink.width, c.ink.width, 1);
    EXPECT_NEAR(ink.height, c.ink.height, 1);
    EXPECT_EQ(Printer().pages[0].At(ink.left, ink.top), kRed);
    Printer().documentsEnded = 0;
  }
}

TEST_F(PrintWindow, ThreePagesPerSidePrintThePictureThreeTimesAsLarge) {
  OpenOn(Quadrants(120, 60));
  Click(PC().Orient2);
  Move(PC().DivsUD, 3);
  DispatchPrintWindow(P(), "OKBtn", Event::Click);
  const std::vector<Bitmap32>& pages = Printer().pages;
  ASSERT_EQ(pages.size(), 9u);
  // One page held the picture 105 rows high; three per side make it 315: the first row of pages
  // (pages 1, 4, 7) all picture, the second (2, 5, 8) its last 315 - 297 = 18 or so rows, the
  // third blank.
  for (int page : {0, 3, 6}) EXPECT_EQ(InkBox(pages[page]), (PixelRect{0, 0, 210, 297})) << page;
  for (int page : {1, 4, 7}) {
    const PixelRect ink = InkBox(pages[static_cast<size_t>(page)]);
    EXPECT_EQ(ink.top, 0) << page;
    EXPECT_EQ(ink.width, 210) << page;
    EXPECT_NEAR(ink.height, 3 * 299 / 56, 1) << page;  // B's rows 57..59 of a 56-row part
  }
  for (int page : {2, 5, 8}) EXPECT_TRUE(InkBox(pages[static_cast<size_t>(page)]).Empty()) << page;
  // Left third red, right third blue: the middle column of pages shows the cut between them.
  EXPECT_EQ(pages[0].At(100, 100), kRed);
  EXPECT_EQ(pages[6].At(100, 100), kBlue);
  EXPECT_EQ(pages[3].At(0, 0), kRed);
  EXPECT_EQ(pages[3].At(209, 0), kBlue);
}

TEST_F(PrintWindow, PagesComeOutColumnByColumn) {
  // The picture has the page's proportions, so B is the picture and each of four pages one quadrant.
  Printer().portraitWidth = 200;
  Printer().portraitHeight = 300;
  OpenOn(Quadrants(100, 150));
  Click(PC().Orient2);
  Move(PC().DivsUD, 2);
  DispatchPrintWindow(P(), "OKBtn", Event::Click);
  ASSERT_EQ(Printer().pages.size(), 4u);
  const Pixel32 expected[] = {kRed, kGreen, kBlue, kYellow};  // top left, bottom left, top right, bottom right
  for (size_t k = 0; k < 4; ++k) {
    const Bitmap32& page = Printer().pages[k];
    for (auto [x, y] : {std::pair{0, 0}, {199, 0}, {0, 299}, {199, 299}, {100, 150}}) {
      EXPECT_EQ(page.At(x, y), expected[k]) << "page " << k + 1 << " at " << x << "," << y;
    }
    EXPECT_EQ(Printer().draws[k].page, static_cast<int>(k) + 1);
    EXPECT_EQ(Printer().draws[k].dest, (PixelRect{0, 0, 200, 300}));
  }
}

TEST_F(PrintWindow, ACancelledPrintDialogPrintsNothingAndKeepsTheWindowOpen) {
  OpenOn(Quadrants(120, 60));
  Printer().dialogAnswer = false;
  DispatchPrintWindow(P(), "OKBtn", Event::Click);
  EXPECT_EQ(Printer().dialogsShown, 1);
  EXPECT_TRUE(Printer().draws.empty());
  EXPECT_EQ(Printer().documentsEnded, 0);
  EXPECT_TRUE(P().printWindow.visible);
  EXPECT_FALSE(P().printWindow.alwaysOnTop);
  // Cancel closes it without printing.
  DispatchPrintWindow(P(), "CancelBtn", Event::Click);
  EXPECT_FALSE(P().printWindow.visible);
  EXPECT_EQ(Printer().dialogsShown, 1);
}

TEST_F(PrintWindow, APrinterFailureEndsTheDocumentAndIsReported) {
  OpenOn(Quadrants(120, 60));
  Move(PC().DivsUD, 2);
  Printer().failAtDraw = 2;
  DispatchPrintWindow(P(), "OKBtn", Event::Click);
  EXPECT_EQ(Printer().draws.size(), 2u);
  EXPECT_EQ(Printer().documentsAborted, 1);
  EXPECT_EQ(Printer().documentsEnded, 0);
  EXPECT_FALSE(Printer().inDocument);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(host.messages[0].text, "The printer stopped");
  EXPECT_FALSE(P().printWindow.visible);
}

TEST_F(PrintWindow, OpeningAgainStartsFromOnePage) {
  OpenOn(Quadrants(120, 60));
  Move(PC().DivsUD, 4);
  DispatchPrintWindow(P(), "CancelBtn", Event::Click);
  OpenOn(Quadrants(120, 60));
  EXPECT_EQ(P().printWindow.pagesPerSide, 1);
  EXPECT_EQ(PC().DivsUD.position, 1);
  EXPECT_EQ(PC().Label5.caption, "1");
}

// The PDF printer writes one page per printed page, atomically: nothing under the name until the
// document ends, nothing at all after an abort.
TEST(PdfPrinterTest, WritesItsPagesOnlyWhenTheDocumentEnds) {
  testing::TempDir folder;
  const std::filesystem::path path = folder.Path() / "print.pdf";
  PdfPrinter printer(path);
  EXPECT_EQ(printer.PageWidth(), 2480);
  EXPECT_EQ(printer.PageHeight(), 3508);
  printer.SetOrientation(PageOrientation::Landscape);
  EXPECT_EQ(printer.PageWidth(), 3508);
  const Bitmap32 picture = Quadrants(20, 10);
  ASSERT_TRUE(printer.BeginDoc().ok());
  ASSERT_TRUE(printer.StretchDraw({0, 0, 3508, 1754}, picture, {0, 0, 20, 10}).ok());
  ASSERT_TRUE(printer.NewPage().ok());
  // A source reaching past the picture is cut to it.
  ASSERT_TRUE(printer.StretchDraw({0, 0, 3508, 1930}, picture, {0, 0, 20, 11}).ok());
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_TRUE(printer.EndDoc().ok());
  EXPECT_EQ(printer.PagesWritten(), 2);
  const std::string bytes = testing::ReadFileBytes(path);
  EXPECT_EQ(bytes.rfind("%PDF-1.4", 0), 0u);
  EXPECT_NE(bytes.find("/Count 2"), std::string::npos);
  EXPECT_NE(bytes.find("/Width 20 /Height 10"), std::string::npos);
  EXPECT_EQ(bytes.find("/Height 11"), std::string::npos);

  const std::filesystem::path aborted = folder.Path() / "aborted.pdf";
  PdfPrinter second(aborted);
  ASSERT_TRUE(second.BeginDoc().ok());
  ASSERT_TRUE(second.StretchDraw({0, 0, 100, 100}, picture, {0, 0, 20, 10}).ok());
  second.Abort();
  EXPECT_FALSE(std::filesystem::exists(aborted));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST(ClipStretchTest, CutsTheSourceToThePictureAndTheDestinationAlike) {
  // 20 x 11 source of a 20 x 10 picture over 200 x 110: the last row and its 10 page rows go.
  StretchPair pair = ClipStretch({0, 0, 200, 110}, {0, 0, 20, 11}, 20, 10);
  EXPECT_EQ(pair.source, (PixelRect{0, 0, 20, 10}));
  EXPECT_EQ(pair.dest, (PixelRect{0, 0, 200, 100}));
  pair = ClipStretch({10, 10, 100, 100}, {-5, 0, 10, 10}, 20, 10);
  EXPECT_EQ(pair.source, (PixelRect{0, 0, 5, 10}));
  EXPECT_EQ(pair.dest, (PixelRect{60, 10, 50, 100}));
  EXPECT_TRUE(ClipStretch({0, 0, 10, 10}, {30, 0, 5, 5}, 20, 10).dest.Empty());
}

}  // namespace
}  // namespace tessarik
