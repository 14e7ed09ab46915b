#include "job/SourceHandlers.h"
#include "job/PatternTab.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include "core/Arith.h"
#include "core/Format.h"
#include "imaging/SourcePicture.h"
#include "imaging/ColorChart.h"
#include "imaging/Adjust.h"
#include "imaging/PixelOps.h"
#include "imaging/PictureIO.h"
#include "job/MosaicSettings.h"
#include "job/GrayAnalysis.h"
#include "job/Processing.h"
#include "job/Program.h"
#include "job/TextureHandlers.h"
#include "imaging/Artwork.h"
#include "job/MacroMosaics.h"

namespace tessarik {

namespace {

constexpr int kTxtNoSelection = 180;
constexpr int kTxtSelection = 181;
constexpr Pixel32 kCropFrame{0, 0, 255, 255};  // red, opaque

// One-pixel frame along the inside of (left, top) - (right, bottom), right and bottom excluded,
// clipped to the picture.
void DrawFrame(Bitmap32& picture, int left, int top, int right, int bottom, Pixel32 colour) {
  auto put = [&](int x, int y) {
    if (x >= 0 && y >= 0 && x < picture.Width() && y < picture.Height()) picture.At(x, y) = colour;
  };
  if (right <= left || bottom <= top) return;
  for (int x = left; x < right; ++x) {
    put(x, top);
    put(x, bottom - 1);
  }
  for (int y = top; y < bottom; ++y) {
    put(left, y);
    put(right - 1, y);
  }
}

}  // namespace

void TakeCrop(Program& program) {
  const SourceState& source = program.source;
  const CropRectangle& crop = source.crop;
  program.job.workingSource = CropRect(source.picture, crop.left, crop.top, crop.Width(), crop.Height());
}

void MakeCropViewPicture(Program& program) {
  const Bitmap32& picture = program.source.picture;
  CropViewState& view = program.window.crop;
  if (picture.Empty()) {
    view.picture = Bitmap32();
    return;
  }
  const bool known = view.clientWidth > 0 && view.clientHeight > 0;
  const double a = known ? view.clientWidth : kDefaultCropViewWidth;
  const double b = known ? view.clientHeight : kDefaultCropViewHeight;
  const double w = picture.Width(), h = picture.Height();
  int fitW = 0, fitH = 0;
  if (h / b >= w / a) {
    fitW = std::max(1, Round(b * w / h));
    fitH = static_cast<int>(b);
  } else {
    fitW = static_cast<int>(a);
    fitH = std::max(1, Round(a * h / w));
  }
  view.picture = Resized(picture, fitW, fitH, ResizeFilter(program.controls.quality.HighQBox.checked));
  // The view shows the flattened colours: no transparency.
  MakeOpaque(view.picture);
}

void SetSource(Program& program, PreparedSource prepared, const std::filesystem::path& path) {
  SourceState& source = program.source;
  WindowState& window = program.window;
  source.path = path;
  source.picture = std::move(prepared.picture);
  source.alphaMask = std::move(prepared.alphaMask);
  source.hasTransparency = prepared.hasTransparency;
  window.thumbnail.preview = prepared.preview.Empty() ? source.picture : std::move(prepared.preview);

  // A selection made on the previous picture means nothing on this one.
  window.crop.hasSelection = false;
  window.crop.selection = ViewRect{};
  MakeCropViewPicture(program);
  program.settings.patternCentreX = program.settings.patternCentreY = 0.5;
  program.status.cropAspect = 1.0f;
  source.cropWidthFraction = source.cropHeightFraction = 1.0f;

  source.crop = CropRectangle{0, 0, source.picture.Width(), source.picture.Height()};
  TakeCrop(program);
  window.thumbnail.overlayLayer.SetSize(source.picture.Width(), source.picture.Height());
  program.status.resultView = source.picture;
  program.host.RepaintResult();

  UpdateSourceData(program);  // the sizes, the cell colours and the source colour chart
  UpdateMacroData(program);
  // The kept unadjusted crop view picture belongs to the previous source.
  window.crop.unadjusted = Bitmap32();
  ResetPrep(program, nullptr);  // the bars to 0 and the whole picture as the crop
  ResetPainter(program, true);
  TxtComboChange(program, nullptr);  // the texture preview at the new picture's size
  RunGrayAnalysis(program);
  program.caption = path.empty() ? "Tessarik Pro" : "Tessarik Pro - " + path.filename().string();
  program.job.mosaicComplete = false;
}

Status OpenSource(Program& program, const std::filesystem::path& path) {
  return OpenSource(program, path, ReadPicture(path));
}

Status OpenSource(Program& program, const std::filesystem::path& path, Result<DecodedPicture> decoded) {
  Result<PreparedSource> prepared = PrepareSourcePicture(path, std::move(decoded));
  if (!prepared) return prepared.error();
  try {
    SetSource(program, std::move(*prepared), path);
  } catch (const std::bad_alloc&) {
    // The views and working pictures of the new source are half made: the small built-in picture
    // makes the program whole again.
    SetSource(program, PrepareSourcePicture(MakeDefaultSourcePicture(), false), "");
    return Error{kSourceOutOfMemory, path.string()};
  }
  return Ok();
}

void CropSelection(Program& program) {
  SourceState& source = program.source;
  CropViewState& view = program.window.crop;
  GridQuantities& g = program.settings.grid;
  const int w = source.picture.Width(), h = source.picture.Height();

  CropRectangle crop{0, 0, w, h};
  if (view.hasSelection && !view.picture.Empty()) {
    const double k = static_cast<double>(w) / view.picture.Width();
    const ViewRect& s = view.selection;
    CropRectangle chosen{std::clamp(Round(s.left * k), 0, w), std::clamp(Round(s.top * k), 0, h),
                         std::clamp(Round(s.Right() * k), 0, w), std::clamp(Round(s.Bottom() * k), 0, h)};
    // Under half a source pixel per cell the grid cannot sample the crop.
    if (chosen.Width() <= 0 || chosen.Height() <= 0 || chosen.Width() < g.cols / 2.0 ||
        chosen.Height() < g.rows / 2.0) {
      view.hasSelection = false;
      view.selection = ViewRect{};
    } else {
      crop = chosen;
    }
  }

  // The overlay layer shares the preview's coordinates: the preview is source-sized, so the scale
  // s is 1 and the picture sits at (0, 0) in it. A preview of another size scales the frame.
  Bitmap32& layer = program.window.thumbnail.overlayLayer;
  if (layer.Width() != w || layer.Height() != h) {
    layer.SetSize(w, h);
  } else {
    layer.Fill(Pixel32{});
  }
  const Bitmap32& preview = program.window.thumbnail.preview;
  const double scale = preview.Empty() || w == 0 || h == 0
                           ? 1.0
                           : std::min(static_cast<double>(preview.Height()) / h,
                                      static_cast<double>(preview.Width()) / w);
  DrawFrame(layer, Round(crop.left * scale), Round(crop.top * scale), Round(crop.right * scale),
            Round(crop.bottom * scale), kCropFrame);

  // Without a selection (cleared, or dropped above) nothing of the last selection may linger: the
  // crop's aspect feeds the mosaic size label, and the status panel named its size.
  if (!view.hasSelection) {
    program.status.cropAspect = 1.0f;
    source.cropWidthFraction = source.cropHeightFraction = 1.0f;
    WriteSelectionPanel(program);
  }

  source.crop = crop;
  TakeCrop(program);
  g.srcW = program.job.workingSource.Width();
  g.srcH = program.job.workingSource.Height();
  if (program.controls.window.TransShow.checked && !program.settings.adaptiveFlag) RectangularPreview(program);
}

void ImgEnCropMouseMove(Program& program) {
  SourceState& source = program.source;
  const CropViewState& view = program.window.crop;
  Panel& panel = program.controls.info.PosPanel;
  if (!view.hasSelection) {
    CropSelection(program);
    panel.caption = " " + program.Txt(kTxtNoSelection);
    program.status.cropAspect = 1.0f;
    source.cropWidthFraction = source.cropHeightFraction = 1.0f;
    return;
  }
  const float fw = view.picture.Empty() ? 0.0f
                                        : static_cast<float>(view.selection.width) / static_cast<float>(view.picture.Width());
  const float fh = view.picture.Empty() ? 0.0f
                                        : static_cast<float>(view.selection.height) / static_cast<float>(view.picture.Height());
  source.cropWidthFraction = fw;
  source.cropHeightFraction = fh;
  program.status.cropAspect = fw > 0 ? fh / fw : 1.0f;
  WriteSelectionPanel(program);
}

void WriteSelectionPanel(Program& program) {
  const SourceState& source = program.source;
  Panel& panel = program.controls.info.PosPanel;
  if (!program.window.crop.hasSelection) {
    panel.caption = " " + program.Txt(kTxtNoSelection);
    return;
  }
  panel.caption = Format(" %s: %dx%d", program.Txt(kTxtSelection).c_str(),
                         Round(static_cast<double>(source.cropWidthFraction) * source.picture.Width()),
                         Round(source.picture.Height() * static_cast<double>(source.cropHeightFraction)));
}

void ImgEnCropMouseUp(Program& program) {
  CropSelection(program);
  QualityChange(program, nullptr);
}

void LoadSourceMask(Program& program, Control* /*sender*/) {
  FileDialogRequest request;
  request.title = "Open";
  request.filter = kPictureFilter;
  request.initialFolder = program.folders.pictures.string();
  const std::optional<std::string> chosen = program.host.ChooseOpenFile(request);
  if (!chosen || chosen->empty()) return;
  Result<DecodedPicture> decoded = ReadPicture(*chosen);
  if (!decoded) {
    ShowError(program.host, decoded.error());
    return;
  }
  Bitmap32& mask = decoded->picture;
  MakeIntensityGrey(mask);
  program.source.sourceMask = std::move(mask);
}

}  // namespace tessarik
