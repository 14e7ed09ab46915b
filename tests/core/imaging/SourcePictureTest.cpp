/*
 * Tests how a decoded picture becomes the working source. PrepareSourcePicture brings a picture to
 * 800 pixels wide, flattens transparency onto white and keeps the alpha as a grey mask. OpenSource
 * reads a file and on success replaces the source, working source, views, caption, crop and chart.
 * Any failure leaves every piece of that state as it was and returns an error naming the file. The
 * crop tests drive a selection through ImgEnCropMouseMove, ImgEnCropMouseUp and CropSelection, and
 * check that the crop in source pixels, the working source and the red frame on the overlay layer
 * agree. The fixture's host records file dialogs and messages and supplies their answers.
 */
#include "imaging/SourcePicture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "core/Arith.h"
#include "core/Format.h"
#include "imaging/ColorChart.h"
#include "imaging/Functions32.h"
#include "imaging/PictureIO.h"
#include "imaging/Artwork.h"
#include "support/ProgramFixture.h"
#include "job/SourceHandlers.h"

namespace tessarik {
namespace {

using SourcePictureTest = testing::ProgramFixture;

constexpr Pixel32 kClear{0, 0, 0, 0};
constexpr Pixel32 kRed{0, 0, 255, 255};

// An opaque pixel with the same value in all three colours.
Pixel32 Grey(int v) { return Pixel32{static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v), 255}; }

// The pixels of `layer` that are not fully transparent lie exactly on the one-pixel border of
// (left, top) - (right, bottom), right and bottom excluded, and are red.
void ExpectFrameOnly(const Bitmap32& layer, int left, int top, int right, int bottom) {
  int wrong = 0;
  for (int y = 0; y < layer.Height(); ++y) {
    for (int x = 0; x < layer.Width(); ++x) {
      const bool inside = x >= left && x < right && y >= top && y < bottom;
      const bool border = inside && (x == left || x == right - 1 || y == top || y == bottom - 1);
      // Every wrong pixel is counted, but only the first four are reported so that one bad layer
      // cannot flood the log.
      if (layer.At(x, y) != (border ? kRed : kClear) && ++wrong < 5) {
        ADD_FAILURE() << "overlay pixel " << x << "," << y << (border ? " should be red" : " should be clear");
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(PrepareSourcePictureTest, EveryPictureBecomes800Wide) {
  struct Case {
    int width, height, expectedHeight;
  };
  // Height scales by 800 / width. 1000 × 333 gives 266.4, which becomes 266; a picture already 800
  // wide keeps its height of 1.
  for (const Case c : {Case{400, 300, 600}, Case{1600, 1000, 500}, Case{1000, 333, 266}, Case{800, 1, 1}}) {
    const PreparedSource prepared = PrepareSourcePicture(Bitmap32(c.width, c.height, Grey(90)), false);
    EXPECT_EQ(prepared.picture.Width(), 800) << c.width << "x" << c.height;
    EXPECT_EQ(prepared.picture.Height(), c.expectedHeight) << c.width << "x" << c.height;
    EXPECT_EQ(prepared.preview, prepared.picture);  // no transparency: the preview is the picture
  }
}

TEST(PrepareSourcePictureTest, BringsThePictureTo800WideAndFlattensTransparencyOntoWhite) {
  Bitmap32 decoded(40, 30, Pixel32{0, 0, 200, 255});
  for (int y = 0; y < 30; ++y) decoded.At(0, y) = Pixel32{0, 0, 0, 0};       // clear column
  for (int y = 0; y < 30; ++y) decoded.At(39, y) = Pixel32{0, 0, 200, 128};  // half-covered column

  // 40 × 30 scaled by 20 gives 800 × 600, so source column 0 fills columns 0 to 19 and column 39
  // fills 780 to 799.
  const PreparedSource prepared = PrepareSourcePicture(decoded, true);
  ASSERT_EQ(prepared.picture.Width(), 800);
  ASSERT_EQ(prepared.picture.Height(), 600);
  EXPECT_TRUE(prepared.hasTransparency);
  // A fully clear pixel is flattened to white but keeps alpha 0 in the picture.
  EXPECT_EQ(prepared.picture.At(0, 300), (Pixel32{255, 255, 255, 0}));  // white, still transparent
  EXPECT_EQ(prepared.alphaMask.At(0, 300), (Pixel32{0, 0, 0, 255}));
  EXPECT_EQ(prepared.picture.At(400, 300), (Pixel32{0, 0, 200, 255}));
  const Pixel32 edge = prepared.picture.At(799, 300);
  EXPECT_EQ(edge.a, 128);  // the intensity of a grey mask is its grey: (61 + 174 + 21) × v >> 8
  // Red 200 at alpha 128 over white: 200 × 128 / 255 + 255 × 127 / 255 ≈ 100 + 127 = 227; blue 0
  // over white gives about 127.
  EXPECT_NEAR(edge.r, 227, 1);
  EXPECT_NEAR(edge.b, 127, 1);

  // Without the transparency flag, the mask is all white and every picture pixel is opaque.
  const PreparedSource opaque = PrepareSourcePicture(decoded, false);
  EXPECT_FALSE(opaque.hasTransparency);
  EXPECT_EQ(opaque.alphaMask.At(0, 0), (Pixel32{255, 255, 255, 255}));
  EXPECT_EQ(opaque.picture.At(400, 300).a, 255);
}

TEST_F(SourcePictureTest, OpeningAFileMakesItTheWholeWorkingSource) {
  const auto file = home / "wide.png";
  ASSERT_TRUE(WritePng(file, Bitmap32(1600, 400, Pixel32{10, 20, 30, 255})).ok());
  // Set beforehand so that the reset on opening is visible.
  P().job.mosaicComplete = true;
  ASSERT_TRUE(OpenSource(P(), file).ok());
  EXPECT_EQ(P().source.path, file);
  // 1600 × 400 halves to 800 × 200.
  EXPECT_EQ(P().job.workingSource.Width(), 800);
  EXPECT_EQ(P().job.workingSource.Height(), 200);
  EXPECT_EQ(G().srcH, 200);
  EXPECT_EQ(G().rows, Round(24 * 200 / 800.0 * 1.5));
  EXPECT_EQ(P().caption, "Tessarik Pro - wide.png");
  EXPECT_FALSE(P().job.mosaicComplete);
}

TEST_F(SourcePictureTest, AFileThatCannotBeReadChangesNothing) {
  // A file that does not decode to a picture; it is tried below together with a file that does not
  // exist.
  testing::WriteFileBytes(home / "broken.jpg", std::string("\xFF\xD8\xFF\xE0 truncated", 15));
  // A cropped state, so that a reset to the whole picture would show.
  P().window.crop.hasSelection = true;
  P().window.crop.selection = ViewRect{100, 50, 300, 200};
  ImgEnCropMouseUp(P());
  // Everything that opening touches is recorded here, so each failure can be compared against it.
  const SourceState source = P().source;
  const Bitmap32 preview = P().window.thumbnail.preview;
  const Bitmap32 overlay = P().window.thumbnail.overlayLayer;
  const Bitmap32 cropView = P().window.crop.picture;
  const Bitmap32 working = P().job.workingSource;
  const std::string caption = P().caption;
  P().job.mosaicComplete = true;
  // Both failures are compared with the same snapshot, so the second attempt must not change
  // anything either.
  for (const char* name : {"broken.jpg", "missing.png"}) {
    Status opened = OpenSource(P(), home / name);
    ASSERT_FALSE(opened.ok()) << name;
    // The error description must contain the file name.
    EXPECT_NE(opened.error().Describe().find(name), std::string::npos) << opened.error().Describe();
    EXPECT_EQ(P().source.picture, source.picture);
    EXPECT_EQ(P().source.alphaMask, source.alphaMask);
    EXPECT_EQ(P().source.crop.left, source.crop.left);
    EXPECT_EQ(P().source.crop.right, source.crop.right);
    EXPECT_EQ(P().window.thumbnail.preview, preview);
    EXPECT_EQ(P().window.thumbnail.overlayLayer, overlay);
    EXPECT_EQ(P().window.crop.picture, cropView);
    EXPECT_TRUE(P().window.crop.hasSelection);
    EXPECT_EQ(P().job.workingSource, working);
    EXPECT_TRUE(P().job.mosaicComplete);
    EXPECT_EQ(P().caption, caption);
  }
}

// Pictures a user may pick as the source that cannot become one: each is refused with a message
// naming the file and saying what is wrong, and the source stays as it was. A picture at the limit
// of the aspect is taken.
TEST_F(SourcePictureTest, BadSourcePicturesAreRefusedWithAClearMessage) {
  // Shared tail of the message for every case refused on aspect.
  const std::string aspectLimit = ": a source picture may be at most 10 times as wide as it is high, or as high as it is wide";
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    std::string message;  // empty: the picture is taken
  };
  auto png = [](int w, int h) {
    return [w, h](const std::filesystem::path& file) { ASSERT_TRUE(WritePng(file, Bitmap32(w, h, kRed)).ok()); };
  };
  // Ratios over 10 are refused either way, 101 × 10 just past the limit, while 100 × 10 and 10 ×
  // 100 sit exactly on it and are taken. A pipe, a folder and a text file with a picture extension
  // are refused for their own reasons.
  const Case cases[] = {
      {"one_by_30000.png", png(1, 30000), "The picture is 1 x 30000 pixels" + aspectLimit},
      {"ten_by_20000.png", png(10, 20000), "The picture is 10 x 20000 pixels" + aspectLimit},
      {"30000_by_one.png", png(30000, 1), "The picture is 30000 x 1 pixels" + aspectLimit},
      {"101_by_ten.png", png(101, 10), "The picture is 101 x 10 pixels" + aspectLimit},
      {"100_by_ten.png", png(100, 10), ""},
      {"ten_by_100.png", png(10, 100), ""},
      {"named_pipe.png", [](const std::filesystem::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
       "The path is a named pipe or a device, not a file"},
      {"folder.png", [](const std::filesystem::path& file) { std::filesystem::create_directory(file); },
       "The path is a folder, not a picture file"},
      {"text_starting_with_bm.jpg",
       [](const std::filesystem::path& file) { testing::WriteFileBytes(file, "BMW is a maker of cars and motorcycles.\n"); },
       "The file is not a picture in a known format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = home / c.name;
    c.make(file);
    const Bitmap32 before = P().source.picture;
    const std::filesystem::path beforePath = P().source.path;
    Status opened = Ok();
    // Opening a named pipe with no writer can wait for ever, so the open runs inside
    // EndsWithoutAWriter. That call must report true; otherwise the failure reads "opening
    // blocked".
    ASSERT_TRUE(testing::EndsWithoutAWriter(file, [&] { opened = OpenSource(P(), file); })) << "opening blocked";
    if (c.message.empty()) {
      ASSERT_TRUE(opened.ok()) << opened.error().Describe();
      EXPECT_EQ(P().source.path, file);
      EXPECT_GE(G().cols * G().rows, 1);
      continue;
    }
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().message, c.message);
    // The error carries the path separately from the message.
    EXPECT_EQ(opened.error().path, file.string());
    EXPECT_EQ(P().source.path, beforePath);
    EXPECT_EQ(P().source.picture, before);
  }
}

TEST_F(SourcePictureTest, ATransparentFileIsWhiteWhereClearAndShowsTheChessboardInItsPreview) {
  // 80 × 40: the left half clear, the right half opaque red; 800 × 400 once prepared.
  Bitmap32 file(80, 40, kRed);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) file.At(x, y) = Pixel32{0, 200, 0, 0};  // green, but fully clear
  ASSERT_TRUE(WritePng(home / "half.png", file).ok());
  ASSERT_TRUE(OpenSource(P(), home / "half.png").ok());

  const SourceState& source = P().source;
  ASSERT_EQ(source.picture.Width(), 800);
  ASSERT_EQ(source.picture.Height(), 400);
  EXPECT_TRUE(source.hasTransparency);
  // x = 100 lies in the scaled clear half, columns 0 to 399.
  EXPECT_EQ(source.picture.At(100, 200), (Pixel32{255, 255, 255, 0}));
  EXPECT_EQ(source.alphaMask.At(100, 200), Grey(0));
  EXPECT_EQ(source.picture.At(700, 200), kRed);
  EXPECT_EQ(source.alphaMask.At(700, 200), Grey(255));

  // The picture is wider than high: the chessboard's full width, 512 × 256 from its top-left
  // corner, is stretched to 800 × 400, so its 32-pixel squares become 50 pixels wide.
  const Bitmap32 chessboard = *LoadArtworkPicture("Chessboard");
  const Bitmap32& preview = P().window.thumbnail.preview;
  ASSERT_EQ(preview.Width(), 800);
  ASSERT_EQ(preview.Height(), 400);
  // Preview x 10 maps to 10 × 512 / 800 = 6.4, hence chessboard pixel 6. Preview x 60 maps to
  // 38.4, hence pixel 38, which lies in the next 32-pixel square, so the two colours differ.
  EXPECT_EQ(preview.At(10, 10), chessboard.At(6, 6));
  EXPECT_EQ(preview.At(60, 10), chessboard.At(38, 6));
  EXPECT_EQ(preview.At(60, 60), chessboard.At(38, 38));
  EXPECT_NE(preview.At(10, 10), preview.At(60, 10));
  // Opaque pixels show their own colour, not the chessboard.
  EXPECT_EQ(preview.At(700, 200), kRed);
  // The crop view shows the flattened colours, opaque.
  const Bitmap32& view = P().window.crop.picture;
  // x = 5 lies in the clear half, which the crop view shows as opaque white.
  EXPECT_EQ(view.At(5, view.Height() / 2), Grey(255));
}

// A crop, an off-centre pattern centre and a chart size are set first, so that their reset or use
// after opening shows.
TEST_F(SourcePictureTest, ANewSourceResetsTheCropThePatternCentreAndTheViews) {
  P().window.crop.hasSelection = true;
  P().window.crop.selection = ViewRect{100, 50, 300, 200};
  ImgEnCropMouseMove(P());
  ImgEnCropMouseUp(P());
  P().settings.patternCentreX = 0.2;
  P().settings.patternCentreY = 0.9;
  P().window.sourceChartSize = 120;

  ASSERT_TRUE(WritePng(home / "tall.png", Bitmap32(300, 600, Pixel32{40, 120, 200, 255})).ok());
  ASSERT_TRUE(OpenSource(P(), home / "tall.png").ok());
  const SourceState& source = P().source;
  ASSERT_EQ(source.picture.Width(), 800);
  // 300 × 600 scaled by 8 / 3 gives 800 × 1600.
  ASSERT_EQ(source.picture.Height(), 1600);
  EXPECT_FALSE(P().window.crop.hasSelection);
  EXPECT_EQ(source.crop.Width(), 800);
  EXPECT_EQ(source.crop.Height(), 1600);
  EXPECT_EQ(P().job.workingSource, source.picture);
  EXPECT_EQ(P().status.resultView, source.picture);
  EXPECT_EQ(P().settings.patternCentreX, 0.5);
  EXPECT_EQ(P().settings.patternCentreY, 0.5);
  EXPECT_EQ(P().status.cropAspect, 1.0f);
  EXPECT_EQ(source.cropWidthFraction, 1.0f);
  EXPECT_EQ(source.cropHeightFraction, 1.0f);
  EXPECT_EQ(P().window.thumbnail.preview, source.picture);
  // With no crop, the frame runs around the whole picture.
  ExpectFrameOnly(P().window.thumbnail.overlayLayer, 0, 0, 800, 1600);
  // The source colour chart follows the new cell colours.
  EXPECT_EQ(P().window.sourceChart.Width(), 120);
  // The chart is redrawn from the new lowRes at the chart size set earlier, 120.
  EXPECT_EQ(P().window.sourceChart, DrawColorChart(P().job.lowRes, 120));
  EXPECT_EQ(P().job.lowRes.Width(), G().cols);
}

TEST_F(SourcePictureTest, TheCropViewPictureFitsTheViewKeepingTheAspect) {
  struct Case {
    int clientWidth, clientHeight, width, height;
  };
  // The source is 800 × 600.
  for (const Case c : {Case{0, 0, 640, 480}, Case{400, 400, 400, 300}, Case{1000, 300, 400, 300},
                       Case{333, 250, 333, 250}, Case{101, 1000, 101, 76}}) {
    P().window.crop.clientWidth = c.clientWidth;
    P().window.crop.clientHeight = c.clientHeight;
    MakeCropViewPicture(P());
    EXPECT_EQ(P().window.crop.picture.Width(), c.width) << c.clientWidth << "x" << c.clientHeight;
    EXPECT_EQ(P().window.crop.picture.Height(), c.height) << c.clientWidth << "x" << c.clientHeight;
  }
}

TEST_F(SourcePictureTest, ASelectionBecomesTheCropWithItsFrameOnTheOverlay) {
  // A picture whose pixels tell their position, so that the working source shows where it came from.
  Bitmap32 picture(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) picture.At(x, y) = Pixel32{static_cast<uint8_t>(x % 256), static_cast<uint8_t>(y % 256), 0, 255};
  // The source is set directly, with an empty path, rather than through a file.
  SetSource(P(), PrepareSourcePicture(picture, false), "");
  P().window.crop.clientWidth = 400;
  P().window.crop.clientHeight = 400;
  MakeCropViewPicture(P());  // 400 × 300: k = 2
  ASSERT_EQ(P().window.crop.picture.Width(), 400);

  P().window.crop.hasSelection = true;
  P().window.crop.selection = ViewRect{25, 10, 101, 51};  // right 126, bottom 61
  ImgEnCropMouseMove(P());
  // The fractions are of the crop view's 400 × 300, not of the source.
  const float fw = 101.0f / 400.0f, fh = 51.0f / 300.0f;
  EXPECT_EQ(P().source.cropWidthFraction, fw);
  EXPECT_EQ(P().source.cropHeightFraction, fh);
  EXPECT_EQ(P().status.cropAspect, fh / fw);
  // 202 x 102 is the 101 × 51 selection multiplied by k = 2.
  EXPECT_EQ(C().info.PosPanel.caption, " T181: 202x102");
  ImgEnCropMouseUp(P());

  const CropRectangle& crop = P().source.crop;
  // View coordinates times k = 2: 25 gives 50, 10 gives 20, 126 gives 252 and 61 gives 122.
  EXPECT_EQ(crop.left, 50);
  EXPECT_EQ(crop.top, 20);
  EXPECT_EQ(crop.right, 252);
  EXPECT_EQ(crop.bottom, 122);
  // The working source is exactly the 202 × 102 block cut from the full picture.
  EXPECT_EQ(P().job.workingSource, CropRect(P().source.picture, 50, 20, 202, 102));
  EXPECT_EQ(G().srcW, 202);
  EXPECT_EQ(G().srcH, 102);
  ExpectFrameOnly(P().window.thumbnail.overlayLayer, 50, 20, 252, 122);

  // A click that clears the selection (a release without a move) leaves nothing of it behind:
  // the mosaic size label is a true product again and the status names no selection.
  P().window.crop.hasSelection = false;
  ImgEnCropMouseUp(P());
  EXPECT_EQ(P().status.cropAspect, 1.0f);
  EXPECT_EQ(C().info.PosPanel.caption, " T180");
  // The label shows the two counts and their product.
  EXPECT_EQ(C().info.Label15.caption, Format("T%d: %d x %d = %d", 50, G().cols, G().rows, G().cols * G().rows));

  // Moving without a selection goes back to the whole picture.
  P().window.crop.hasSelection = true;
  // A move with a selection, then one without, checks that the second undoes the first.
  ImgEnCropMouseMove(P());
  P().window.crop.hasSelection = false;
  ImgEnCropMouseMove(P());
  EXPECT_EQ(C().info.PosPanel.caption, " T180");
  EXPECT_EQ(P().source.crop.Width(), 800);
  EXPECT_EQ(P().job.workingSource, P().source.picture);
  EXPECT_EQ(P().status.cropAspect, 1.0f);
  EXPECT_EQ(P().source.cropWidthFraction, 1.0f);
  ExpectFrameOnly(P().window.thumbnail.overlayLayer, 0, 0, 800, 600);
}

TEST_F(SourcePictureTest, ASelectionUnderHalfASourcePixelPerCellIsDropped) {
  P().window.crop.clientWidth = 400;
  P().window.crop.clientHeight = 400;
  MakeCropViewPicture(P());  // 400 × 300 for the 800 × 600 source: k = 2
  struct Case {
    int width, height;
    bool kept;
  };
  // 48 columns and 20 rows need at least 24 × 10 source pixels.
  for (const Case c : {Case{10, 10, false}, Case{12, 10, true}, Case{12, 4, false}, Case{12, 5, true}, Case{0, 0, false}}) {
    P().settings.grid.cols = 48;
    P().settings.grid.rows = 20;
    P().window.crop.hasSelection = true;
    P().window.crop.selection = ViewRect{100, 100, c.width, c.height};
    CropSelection(P());
    EXPECT_EQ(P().window.crop.hasSelection, c.kept) << c.width << "x" << c.height;
    // A dropped selection puts the crop back to the full 800 × 600.
    EXPECT_EQ(P().source.crop.Width(), c.kept ? 2 * c.width : 800) << c.width << "x" << c.height;
    EXPECT_EQ(P().job.workingSource.Height(), c.kept ? 2 * c.height : 600) << c.width << "x" << c.height;
  }
}

TEST_F(SourcePictureTest, TheSourceMaskIsOpenedAsGreyAndKeptWhenAFileFails) {
  Bitmap32 mask(6, 4, Pixel32{0, 0, 255, 255});  // red: grey 61
  mask.At(0, 0) = Pixel32{255, 255, 255, 255};
  ASSERT_TRUE(WritePng(home / "mask.png", mask).ok());
  // The host answers the next file dialog with this path.
  host.fileAnswers = {(home / "mask.png").string()};
  ASSERT_TRUE(Dispatch(P(), "Button1", Event::Click));
  ASSERT_EQ(host.fileDialogs.size(), 1u);
  EXPECT_EQ(host.fileDialogs[0].title, "Open");
  EXPECT_EQ(host.fileDialogs[0].filter, kPictureFilter);
  EXPECT_EQ(host.fileDialogs[0].initialFolder, folders.pictures.string());
  const Bitmap32& loaded = P().source.sourceMask;
  ASSERT_EQ(loaded.Width(), 6);
  ASSERT_EQ(loaded.Height(), 4);
  EXPECT_EQ(loaded.At(0, 0), Grey(255));
  // Red's intensity is 61 × 255 >> 8 = 60, by the weights given above.
  EXPECT_EQ(loaded.At(5, 3), Grey(60));

  // A file named broken.png that cannot be decoded.
  testing::WriteFileBytes(home / "broken.png", "\x89PNG\r\n\x1a\n cut");
  // The second answer, none, is used by the cancelled call below.
  host.fileAnswers = {(home / "broken.png").string(), std::nullopt};
  LoadSourceMask(P(), &C().info.Button1);
  // The failed load shows exactly one error message, which names the file.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
  EXPECT_NE(host.messages[0].text.find("broken.png"), std::string::npos) << host.messages[0].text;
  // The mask loaded earlier survives the failure.
  EXPECT_EQ(P().source.sourceMask.Width(), 6);
  LoadSourceMask(P(), &C().info.Button1);  // cancelled
  // Cancelling shows no message.
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(P().source.sourceMask.At(5, 3), Grey(60));
}

}  // namespace
}  // namespace tessarik
