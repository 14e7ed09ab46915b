#include "job/Progress.h"
#include "job/Processing.h"

#include <gtest/gtest.h>

#include <optional>

#include "imaging/Adjust.h"
#include "imaging/Functions32.h"
#include "job/BuildPipeline.h"
#include "support/ProgramFixture.h"
#include "job/SettingsDerived.h"
#include "job/SourceHandlers.h"

namespace tessarik {
namespace {

// The colour channels of the w × h region at (x, y) of `picture`, alpha set to 255.
Bitmap32 OpaqueRegion(const Bitmap32& picture, int x, int y, int w, int h) {
  Bitmap32 region = CropRect(picture, x, y, w, h);
  for (int64_t i = 0; i < region.PixelCount(); ++i) region.Data()[i].a = 255;
  return region;
}

double MeanGreen(const Bitmap32& picture) {
  double sum = 0;
  for (int64_t i = 0; i < picture.PixelCount(); ++i) sum += picture.Data()[i].g;
  return sum / static_cast<double>(picture.PixelCount());
}

class ProcessingTest : public testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    if (P().registry.HandlerFor("BrightBar", Event::Change) == nullptr) RegisterProcessingHandlers(P());
  }
  void Start() { CreateMosaic(P(), &C().info.StartBtn); }
  ProcessingControls& Pr() { return C().processing; }

  // A result of plain grey with the grid quantities of a 12 × 8 mosaic area at offset
  // 2 × margin + jitter, and a working source of 6 × 4 coloured pixels, for the blend alone.
  void ArrangeBlend(int blendBar, bool blur) {
    C().color.BlendBar.SetPosition(blendBar);
    C().color.BlurBox.checked = blur;
    ReadShadeGauges(P());
    GridQuantities& g = P().settings.grid;
    g.margin = 2;
    g.jitter = 1;
    g.mosW = 12;
    g.mosH = 8;
    g.resultW = g.mosW + 4 * g.margin + 2 * g.jitter;
    g.resultH = g.mosH + 4 * g.margin + 2 * g.jitter;
    P().job.result.SetSize(g.resultW, g.resultH, Pixel32{100, 100, 100, 200});
    ProgressOpen(P(), "T233", 1);
    Bitmap32& source = P().job.workingSource;
    source.SetSize(6, 4);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 6; ++x) {
        source.At(x, y) = Pixel32{static_cast<uint8_t>(40 * x), static_cast<uint8_t>(60 * y), 250, 90};
      }
    }
    host.ClearRecords();
  }
  int Offset() { return 2 * G().margin + G().jitter; }
};

TEST_F(ProcessingTest, PreProcessWithTheBarsAtZeroKeepsTheWorkingSourceBitIdentical) {
  TakeCrop(P());
  const Bitmap32 crop = P().job.workingSource;
  PreProcess(P());
  EXPECT_EQ(P().job.workingSource, crop);

  Pr().SatBar.SetPosition(-40);
  PreProcess(P());
  Bitmap32 expected = crop;
  AdjustBrightnessContrastSaturation(expected, 0, 0, -40);
  EXPECT_EQ(P().job.workingSource, expected);
  EXPECT_NE(P().job.workingSource, crop);
}

TEST_F(ProcessingTest, PreProcessFitsTheBlendLayerAndRecordsTheCrop) {
  P().window.post.clientWidth = 300;
  P().window.post.clientHeight = 300;
  P().job.workingSource = Bitmap32(80, 60, Pixel32{1, 2, 3, 40});
  P().source.crop = CropRectangle{5, 6, 85, 66};
  PreProcess(P());
  const PostProcessViewState& post = P().window.post;
  EXPECT_EQ(post.fitted, (ViewRect{0, 37, 300, 225}));
  ASSERT_EQ(post.blend.Width(), 300);
  ASSERT_EQ(post.blend.Height(), 225);
  EXPECT_EQ(post.blend.At(150, 100), (Pixel32{1, 2, 3, 255}));  // shown opaque
  EXPECT_EQ(P().source.lastRunCrop.left, 5);
  EXPECT_EQ(P().source.lastRunCrop.bottom, 66);

  // The view is resized: every layer follows the new fitted size.
  P().window.post.clientWidth = 200;
  P().window.post.clientHeight = 100;
  PostProcess(P());
  EXPECT_EQ(post.fitted, (ViewRect{33, 0, 133, 100}));
  for (const Bitmap32* layer : {&post.base, &post.colorize, &post.blend}) {
    EXPECT_EQ(layer->Width(), 133);
    EXPECT_EQ(layer->Height(), 100);
  }
}

TEST_F(ProcessingTest, FittedRectKeepsTheAspectAndCentres) {
  struct Case { int viewW, viewH, pictureW, pictureH; ViewRect expected; };
  const Case cases[] = {
      {400, 300, 800, 600, {0, 0, 400, 300}},      // same aspect
      {400, 300, 600, 800, {87, 0, 225, 300}},     // taller: full height
      {400, 300, 800, 200, {0, 100, 400, 100}},    // wider: full width
      {300, 300, 101, 100, {0, 1, 300, 297}},      // slightly wider than square
      {10, 4, 5, 2, {0, 0, 10, 4}},                // equal ratios take the first branch
      {3, 5, 1, 2, {0, 0, 2, 5}},                  // Round(2.5) = 2
      {7, 5, 1, 2, {2, 0, 2, 5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FittedRect(c.viewW, c.viewH, c.pictureW, c.pictureH), c.expected)
        << c.viewW << "x" << c.viewH << " " << c.pictureW << "x" << c.pictureH;
  }
}

// The run's Variety is lowered to half the library; the slider keeps the user's choice, so that a
// run with a small library does not shorten the candidate lists of later runs with larger ones.
TEST_F(ProcessingTest, PreProcessLowersTheRunsVarietyToHalfTheLibrary) {
  struct Case { int tiles, before, after; };
  const Case cases[] = {
      {20, 6, 6},   // Round(9.5) = 10: not above
      {12, 6, 6},   // Round(5.5) = 6: equal, unchanged
      {10, 6, 4},   // Round(4.5) = 4
      {8, 6, 4},    // Round(3.5) = 4
      {6, 5, 2},    // Round(2.5) = 2
      {0, 6, 2},    // below the bar's minimum: the bar stops at it
  };
  for (const Case& c : cases) {
    P().library.TileCount = c.tiles;
    C().quality.DistBar.SetPosition(c.before);
    TakeCrop(P());
    PreProcess(P());
    EXPECT_EQ(VarietyForLibrary(P()), c.after) << c.tiles;
    EXPECT_EQ(G().variety, c.after) << c.tiles;
    EXPECT_EQ(C().quality.DistBar.position, c.before) << c.tiles;
  }
}

TEST_F(ProcessingTest, TheBlendLaysTheSourceOverTheMosaicAreaByBlendBar) {
  struct Case { int blendBar; bool blur; };
  for (const Case& c : {Case{0, false}, Case{20, false}, Case{20, true}, Case{10, false}}) {
    SCOPED_TRACE(::testing::Message() << "BlendBar " << c.blendBar << (c.blur ? " blurred" : ""));
    ArrangeBlend(c.blendBar, c.blur);
    const Bitmap32 before = P().job.result;
    Bitmap32 source = P().job.workingSource;
    if (c.blur) Blur(source, 2);
    Resize(source, G().mosW, G().mosH, ResizeFilter(C().quality.HighQBox.checked));
    BlendWithSource(P());
    const Bitmap32& after = P().job.result;
    const int o = Offset();

    if (c.blendBar == 0) {
      EXPECT_EQ(after, before);
    } else if (c.blendBar == 20) {
      // The mosaic area becomes the (blurred) source; the result keeps its alpha and margins.
      Bitmap32 expected = source;
      for (int64_t i = 0; i < expected.PixelCount(); ++i) expected.Data()[i].a = 200;
      EXPECT_EQ(CropRect(after, o, o, G().mosW, G().mosH), expected);
      EXPECT_EQ(after.At(o - 1, o - 1), before.At(0, 0));
      EXPECT_EQ(after.At(o + G().mosW, o + G().mosH), before.At(0, 0));
    } else {
      // A = 255 - Round(255 - 127.5) = 127: (127 × source + 128 × 100) / 255, rounded.
      const Pixel32 s = source.At(3, 2), r = after.At(o + 3, o + 2);
      EXPECT_EQ(r.r, (127 * s.r + 128 * 100 + 127) / 255);
      EXPECT_EQ(r.g, (127 * s.g + 128 * 100 + 127) / 255);
      EXPECT_EQ(r.a, 200);
    }
    const std::vector<std::string> lines = {"T233", "T241...", "T238..."};
    EXPECT_EQ(host.progressTexts, lines);
    EXPECT_EQ(host.progressMaximum, G().mosH);  // the gauge runs over the rows
    EXPECT_EQ(host.processMessagesCalls, G().mosH);  // once per row
    EXPECT_TRUE(host.messages.empty());
  }
}

TEST_F(ProcessingTest, TheBlendWithSingleBoxAppliesContrastBar2ToTheWholeResult) {
  ArrangeBlend(0, false);
  C().special.SingleBox.checked = true;
  Pr().ContrastBar2.SetPosition(50);
  Bitmap32 expected = P().job.result;
  Contrast(expected, 50);
  BlendWithSource(P());
  EXPECT_EQ(P().job.result, expected);
  EXPECT_EQ(P().job.result.At(0, 0).r, 86);  // (100 - 128) × 1.5 + 128
}

TEST_F(ProcessingTest, TheBlendWithoutMemoryReportsTheAllocationErrorAndKeepsTheResult) {
  ArrangeBlend(20, true);
  const Bitmap32 before = P().job.result;
  host.memory.availableBytes = 64;
  BlendWithSource(P());
  EXPECT_EQ(P().job.result, before);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "T299\r\nT300\r\nT301");
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
}

TEST_F(ProcessingTest, ARunBlendsTheBlurredSourceAndFillsThePostProcessView) {
  C().color.BlendBox.checked = true;
  C().color.BlurBox.checked = true;
  C().color.BlendBar.SetPosition(20);
  Pr().BrightBar.SetPosition(30);
  std::optional<Bitmap32> blended;  // the working source as the blend takes it
  host.onProcessMessages = [&] {
    if (!blended && !host.progressTexts.empty() && host.progressTexts.back() == "T241...") {
      blended = P().job.workingSource;
    }
  };
  Start();
  ASSERT_TRUE(blended.has_value());
  EXPECT_NE(std::find(host.progressTexts.begin(), host.progressTexts.end(), "T238..."), host.progressTexts.end());

  // The mosaic area is the adjusted, blurred working source at the mosaic's size.
  Bitmap32 expected = *blended;
  Blur(expected, 2);
  Resize(expected, G().mosW, G().mosH, ResizeFilter(C().quality.HighQBox.checked));
  const int o = Offset();
  EXPECT_EQ(OpaqueRegion(P().status.resultView, o, o, G().mosW, G().mosH), OpaqueRegion(expected, 0, 0, G().mosW, G().mosH));
  // ... which pre-processing brightened.
  EXPECT_GT(MeanGreen(*blended), MeanGreen(P().source.picture) + 40);

  // The view's size was not known: the layers fit 400 × 300.
  const PostProcessViewState& post = P().window.post;
  EXPECT_EQ(post.fitted, FittedRect(400, 300, blended->Width(), blended->Height()));
  for (const Bitmap32* layer : {&post.base, &post.colorize, &post.blend, &post.fittedResult}) {
    EXPECT_EQ(layer->Width(), post.fitted.width);
    EXPECT_EQ(layer->Height(), post.fitted.height);
  }
  EXPECT_TRUE(C().processing.ApplyPostBtn.enabled);
  EXPECT_EQ(P().source.lastRunCrop.right, P().source.crop.right);
  // After the run the working source is the unadjusted crop again.
  EXPECT_EQ(P().job.workingSource, P().source.picture);
}

// A host without views (the command line) gets the same mosaic, and none of the pictures only a
// window shows is made: the post-processing view's layers and the source colour chart.
TEST_F(ProcessingTest, WithoutViewsARunMakesTheSameMosaicAndNoViewPictures) {
  C().color.BlendBox.checked = true;
  P().random.Seed(7);
  Start();
  const Bitmap32 withViews = P().status.resultView;
  ASSERT_FALSE(P().window.post.fittedResult.Empty());
  ASSERT_FALSE(P().window.sourceChart.Empty());

  P().window.post = PostProcessViewState{};
  P().window.sourceChart = Bitmap32();
  host.showsViews = false;
  P().random.Seed(7);
  Start();
  EXPECT_EQ(P().status.resultView, withViews);
  const PostProcessViewState& post = P().window.post;
  for (const Bitmap32* layer : {&post.base, &post.colorize, &post.blend, &post.fittedResult}) EXPECT_TRUE(layer->Empty());
  EXPECT_TRUE(P().window.sourceChart.Empty());
}

TEST_F(ProcessingTest, CreateColzLayerTakesHueAndSaturationOfTheCellAndLightnessOfTheBase) {
  PostProcessViewState& post = P().window.post;
  // Three cells across: red, blue, grey; each covers two pixels of the 6 × 2 base.
  P().job.lowRes = Bitmap32(3, 1);
  P().job.lowRes.At(0, 0) = ColorToPixel(MakeColor(255, 0, 0));
  P().job.lowRes.At(1, 0) = ColorToPixel(MakeColor(0, 0, 255));
  P().job.lowRes.At(2, 0) = ColorToPixel(MakeColor(90, 90, 90));
  post.base = Bitmap32(6, 2, ColorToPixel(MakeColor(100, 100, 100)));
  post.base.At(1, 1) = ColorToPixel(MakeColor(255, 255, 255));
  post.base.At(3, 0) = ColorToPixel(MakeColor(10, 200, 50));  // lightness (200 + 10) / 510
  CreateColzLayer(P());
  const Bitmap32& layer = post.colorize;
  ASSERT_EQ(layer.Width(), 6);
  EXPECT_EQ(layer.At(0, 0), ColorToPixel(MakeColor(200, 0, 0)));
  EXPECT_EQ(layer.At(1, 1), ColorToPixel(MakeColor(255, 255, 255)));  // white keeps lightness 1
  EXPECT_EQ(layer.At(2, 1), ColorToPixel(MakeColor(0, 0, 200)));
  EXPECT_EQ(layer.At(3, 0), ColorToPixel(MakeColor(0, 0, 210)));
  EXPECT_EQ(layer.At(5, 0), ColorToPixel(MakeColor(100, 100, 100)));  // a grey cell greys
  EXPECT_EQ(post.base.At(0, 0), ColorToPixel(MakeColor(100, 100, 100)));  // the base stays
}

TEST_F(ProcessingTest, PostProcessChangeSetsLabelsOpacitiesAndTheBaseContrast) {
  PostProcessViewState& post = P().window.post;
  post.fittedResult = Bitmap32(4, 3, Pixel32{100, 150, 200, 255});
  post.base = post.fittedResult;
  // Opacity Round(12.75 × position), halves to even (25.5 -> 26, 76.5 -> 76, 178.5 -> 178).
  struct Case { int position, opacity, otherOpacity; };  // otherOpacity: at 20 - position
  const Case cases[] = {{0, 0, 255}, {1, 13, 242}, {2, 26, 230}, {6, 76, 178}, {10, 128, 128}, {20, 255, 0}};
  for (const Case& c : cases) {
    Change("ColzBar2", c.position);
    Change("BlendBar2", 20 - c.position);
    EXPECT_EQ(post.colorizeOpacity, c.opacity) << c.position;
    EXPECT_EQ(post.blendOpacity, c.otherOpacity) << c.position;
    EXPECT_EQ(Pr().ColzLbl2.caption, std::to_string(5 * c.position));
    EXPECT_EQ(Pr().BlendLbl2.caption, std::to_string(5 * (20 - c.position)));
  }
  EXPECT_EQ(post.base, post.fittedResult);  // only ContrastBar2 changes the base

  Change("ContrastBar2", -50);
  EXPECT_EQ(Pr().ContrastLbl2.caption, "-50");
  EXPECT_EQ(post.base.At(0, 0), (Pixel32{114, 139, 164, 255}));
  Change("ContrastBar2", 20);  // from the fitted result, not from the last contrast
  Bitmap32 expected = post.fittedResult;
  Contrast(expected, 20);
  EXPECT_EQ(post.base, expected);

  Dispatch(P(), "Button5", Event::Click);
  EXPECT_EQ(Pr().ColzBar2.position, 0);
  EXPECT_EQ(Pr().BlendBar2.position, 0);
  EXPECT_EQ(Pr().ContrastBar2.position, 0);
  EXPECT_EQ(post.colorizeOpacity, 0);
  EXPECT_EQ(post.blendOpacity, 0);
  EXPECT_EQ(post.base, post.fittedResult);
}

TEST_F(ProcessingTest, ApplyRunsWithThePostProcessValuesAndRestoresTheSwitches) {
  Start();
  C().color.ColBox.checked = false;
  C().color.BlendBox.checked = false;
  Pr().ColzBar2.SetPosition(8);
  Pr().BlendBar2.SetPosition(3);
  P().activeWorkPage = "TabPostproc";
  struct Seen { bool colBox, blendBox; int colzBar, colorizeWeight; };
  std::optional<Seen> during;
  host.onProcessMessages = [&] {
    if (!during && !host.progressTexts.empty() && host.progressTexts.back() == "T241...") {
      during = Seen{C().color.ColBox.checked, C().color.BlendBox.checked, C().color.ColzBar.position,
                    G().colorizeWeight};
    }
  };
  host.ClearRecords();
  Dispatch(P(), "ApplyPostBtn", Event::Click);
  ASSERT_TRUE(during.has_value());
  EXPECT_TRUE(during->colBox);
  EXPECT_TRUE(during->blendBox);
  EXPECT_EQ(during->colzBar, 8);
  EXPECT_EQ(during->colorizeWeight, 153);  // Round(255 - 8 × 12.75)
  EXPECT_FALSE(C().color.ColBox.checked);
  EXPECT_FALSE(C().color.BlendBox.checked);
  EXPECT_EQ(C().color.ColzBar.position, 8);
  EXPECT_EQ(C().color.BlendBar.position, 3);
  EXPECT_EQ(P().activeWorkPage, "TabResult");
}

TEST_F(ProcessingTest, ApplyMakesTheMosaicFromTheCropOfTheLastRun) {
  Start();
  const CropRectangle whole = P().source.crop;
  // A crop chosen after the run: a quarter of the crop view picture.
  CropViewState& view = P().window.crop;
  view.hasSelection = true;
  view.selection = ViewRect{0, 0, view.picture.Width() / 2, view.picture.Height() / 2};
  CropSelection(P());
  ASSERT_LT(P().source.crop.Width(), whole.Width());
  const CropRectangle chosen = P().source.crop;

  std::optional<int> widthDuringRun;  // of the working source as the run starts
  host.onProcessMessages = [&] {
    if (!widthDuringRun) widthDuringRun = P().job.workingSource.Width();
  };
  ApplyPostProcessing(P(), &Pr().ApplyPostBtn);
  ASSERT_TRUE(widthDuringRun.has_value());
  EXPECT_EQ(*widthDuringRun, whole.Width());
  EXPECT_TRUE(view.hasSelection);
  EXPECT_EQ(P().source.crop.right, chosen.right);
  EXPECT_EQ(P().source.lastRunCrop.right, whole.right);
  EXPECT_EQ(P().job.workingSource.Width(), chosen.Width());
}

TEST_F(ProcessingTest, ThePreviewAdjustsTheCropViewPictureWithoutCompounding) {
  const Bitmap32 original = P().window.crop.picture;
  const Bitmap32 working = P().job.workingSource;
  PreProcessMouseUp(P(), &Pr().SatBar);
  const Bitmap32 chart = P().window.sourceChart;
  Change("BrightBar", 40);
  Change("ContrastBar", -20);
  Change("BrightBar", 40);  // the same positions again: the same picture
  Bitmap32 expected = original;
  AdjustBrightnessContrastSaturation(expected, 40, -20, 0);
  EXPECT_EQ(P().window.crop.picture, expected);
  EXPECT_EQ(Pr().BrightLbl.caption, "40");
  EXPECT_EQ(Pr().ContrastLbl.caption, "-20");
  EXPECT_EQ(P().job.workingSource, working);

  // The chart follows on release of a bar.
  Change("SatBar", -100);
  PreProcessMouseUp(P(), &Pr().SatBar);
  EXPECT_NE(P().window.sourceChart, chart);

  Change("BrightBar", 0);
  Change("ContrastBar", 0);
  Change("SatBar", 0);
  EXPECT_EQ(P().window.crop.picture, original);
  PreProcessMouseUp(P(), &Pr().SatBar);
  EXPECT_EQ(P().window.sourceChart, chart);
}

TEST_F(ProcessingTest, ResetPrepZeroesTheBarsAndRemovesTheCrop) {
  CropViewState& view = P().window.crop;
  const Bitmap32 original = view.picture;
  view.hasSelection = true;
  view.selection = ViewRect{10, 10, view.picture.Width() / 2, view.picture.Height() / 2};
  CropSelection(P());
  ASSERT_LT(P().job.workingSource.Width(), P().source.picture.Width());
  Change("BrightBar", 25);
  Change("SatBar", 150);

  Dispatch(P(), "ResetPreBtn", Event::Click);
  EXPECT_EQ(Pr().BrightBar.position, 0);
  EXPECT_EQ(Pr().SatBar.position, 0);
  EXPECT_EQ(Pr().BrightLbl.caption, "0");
  EXPECT_FALSE(view.hasSelection);
  EXPECT_EQ(P().source.crop.Width(), P().source.picture.Width());
  EXPECT_EQ(P().job.workingSource, P().source.picture);
  EXPECT_EQ(view.picture, original);
}

TEST_F(ProcessingTest, ANewSourceResetsThePreProcessing) {
  Change("ContrastBar", 60);
  CropViewState& view = P().window.crop;
  view.hasSelection = true;
  view.selection = ViewRect{0, 0, 50, 50};
  CropSelection(P());
  // Another picture of the same size: the kept unadjusted copy must not come back.
  Bitmap32 other(800, 600, ColorToPixel(MakeColor(10, 120, 30)));
  SetSource(P(), PrepareSourcePicture(other, false), "");
  EXPECT_EQ(Pr().ContrastBar.position, 0);
  EXPECT_FALSE(view.hasSelection);
  EXPECT_EQ(P().job.workingSource.Width(), 800);
  Change("BrightBar", 0);
  EXPECT_EQ(view.picture.At(5, 5), ColorToPixel(MakeColor(10, 120, 30)));
}

}  // namespace
}  // namespace tessarik
