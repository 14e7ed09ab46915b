/*
 * Implements the pattern tab's handlers and the pattern preview laid over the crop view. The
 * checked radio button picks the pattern kind, and PatternChange adapts the sliders to it before
 * calling GaugeBarChange. That dispatcher draws the kind's lines into program.patternTab.preview,
 * and ShowPreview hands the result to the crop view's pattern layer, which CropViewWithPattern
 * blends over the picture. The shape and shift bars set the cell aspect, redraw the 61 × 61 sample
 * and refresh the rectangular grid. The previewing flag breaks the cycle RectangularPreview →
 * PatternChange → GaugeBarChange → RectangularPreview: the nested dispatcher call returns at once.
 */
#include "job/PatternTab.h"

#include <algorithm>

#include "core/Arith.h"
#include "core/Format.h"
#include "imaging/Drawing.h"
#include "imaging/PixelOps.h"
#include "job/AdaptivePatterns.h"
#include "job/CircularPipeline.h"
#include "job/MosaicSettings.h"
#include "job/Program.h"
#include "patterns/PatternSettings.h"
#include "job/MacroMosaics.h"

namespace tessarik {

namespace {

// Entry numbers passed to program.Txt. The pattern box's caption is kTxtRectangularCaption plus
// the PreviewKind value, so Rectangular, Circle, Spiral and Hexagons take entries 133, 134, 135
// and 136.
enum : int {
  kTxtAmount = 27, kTxtDensity = 28, kTxtCellsize = 33, kTxtDisplacement = 74, kTxtBalance = 75,
  kTxtSpiralAngle = 77, kTxtHexStretch = 78, kTxtCircleAngle = 79, kTxtRectangularCaption = 133
};

constexpr Pixel32 kPreviewWhite{255, 255, 255, 255};
constexpr Pixel32 kPreviewLine{0, 0, 0, 255};

// Label text of the form "name: value", e.g. "Amount: 40" for entry 27 and value 40.
std::string NameAndValue(const Program& p, int entry, int value) {
  return Format("%s: %d", p.Txt(entry).c_str(), value);
}

// The crop view picture's size, at least 1 × 1.
int ViewW(const Program& p) { return std::max(1, p.window.crop.picture.Width()); }
int ViewH(const Program& p) { return std::max(1, p.window.crop.picture.Height()); }

// The preview becomes the crop view's pattern layer; CropViewWithPattern blends it only while
// patternVisible is set.
void ShowPreview(Program& p) { p.window.crop.patternLayer = p.patternTab.preview; }

// The rectangular grid of the present columns and cell shape on program.patternTab.preview.
void DrawRectangularGrid(Program& program);

}  // namespace

// Radio2, Radio3 and Radio4 are tested in that order; Radio1, or no button checked, gives
// Rectangular.
PreviewKind CheckedPatternKind(const Program& program) {
  const PatternTab& c = program.controls.pattern;
  if (c.Radio2.checked) return PreviewKind::Circle;
  if (c.Radio3.checked) return PreviewKind::Spiral;
  if (c.Radio4.checked) return PreviewKind::Hexagons;
  return PreviewKind::Rectangular;
}

// Handles the pattern choice: a rectangular grid shows the irregular-grid group, and the other
// kinds show the circular group and disable the shift and shape controls.
void PatternChange(Program& program, Control* sender) {
  MainControls& c = program.controls;
  PatternTab& pa = c.pattern;
  const bool rectangular = pa.Radio1.checked;
  program.activeWorkPage = "TabPreproc";
  pa.IrregularBox.visible = rectangular;
  pa.CircularsBox.visible = !rectangular;
  pa.ShiftBar.enabled = pa.ShapeBar.enabled = pa.ShapeLbl.enabled = rectangular;
  const int caption = kTxtRectangularCaption + static_cast<int>(CheckedPatternKind(program));
  pa.CircularsBox.caption = program.Txt(caption);
  // With hexagons, UpdatePatternLabels writes the amount and balance sliders into AmountBar and
  // CellsizeBar, so both sliders take those bars' ranges. The other kinds use the fixed ranges
  // 10–100 and 1–36.
  if (pa.Radio4.checked) {
    pa.CircAmountBar.SetRange(c.quality.AmountBar.min, c.quality.AmountBar.max);
    pa.CircBalanceBar.SetRange(c.quality.CellsizeBar.min, c.quality.CellsizeBar.max);
    pa.CircDensityBar.SetPosition(pa.CircDensityBar.min);
  } else {
    pa.CircAmountBar.SetRange(10, 100);
    pa.CircBalanceBar.SetRange(1, 36);
  }
  // The post-processing tab and painting are kept only for the rectangular grid; leaving it
  // unticks PaintBox.
  if (program.job.mosaicComplete) c.info.TabPostproc.tabVisible = rectangular;
  if (!rectangular) c.info.PaintBox.checked = false;
  UpdateGenuineBox(program);
  GaugeBarChange(program, sender);
}

void UpdateGenuineBox(Program& program) {
  const PatternTab& pa = program.controls.pattern;
  program.controls.editing.GenuineBox.visible = pa.Radio1.checked && !pa.SmartRB.checked;
}

// Guards against re-entry: the Clear object's destructor resets previewing on every exit, so a
// call made while a preview is being drawn returns immediately.
void GaugeBarChange(Program& program, Control* sender) {
  PatternTabState& state = program.patternTab;
  if (state.previewing) return;
  state.previewing = true;
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{state.previewing};

  const PreviewKind kind = CheckedPatternKind(program);
  // The non-rectangular kinds start from a fresh white preview of the crop view's size;
  // DrawRectangularGrid sizes the preview itself.
  if (kind != PreviewKind::Rectangular) {
    UpdatePatternLabels(program);
    state.preview.SetSize(ViewW(program), ViewH(program), kPreviewWhite);
    SizeChange(program);
    // angleMode is true only when the angle slider sent the change; a null sender, e.g. from a
    // press in the crop view, clears it.
    state.angleMode = sender == &program.controls.pattern.CircAngleBar;
    program.host.ProcessMessages();
  }
  DrawPatternPreview(program, kind);
  ShowPreview(program);
}

void DrawPatternPreview(Program& program, PreviewKind kind) {
  PatternTabState& state = program.patternTab;
  const bool show = program.controls.window.TransShow.checked;
  // The centre is stored as fractions of the view, so cx and cy scale with the preview. For
  // example, 0.25 of a 400-pixel-wide preview gives cx = 100.
  const CircularPattern pattern = ResolveCircularPattern(program);
  const float cx = static_cast<float>(state.preview.Width() * program.settings.patternCentreX);
  const float cy = static_cast<float>(state.preview.Height() * program.settings.patternCentreY);
  const int sourceW = program.source.picture.Width(), sourceH = program.source.picture.Height();
  switch (kind) {
    case PreviewKind::Rectangular:
      RectangularPreview(program);
      break;
    case PreviewKind::Circle:
      if (show) DrawCirclePreview(state.preview, pattern, cx, cy, sourceW, sourceH, kPreviewLine, program.random);
      break;
    case PreviewKind::Spiral:
      if (show) DrawSpiralPreview(state.preview, pattern, cx, cy, sourceW, sourceH, kPreviewLine);
      break;
    case PreviewKind::Hexagons: {
      const int w = program.window.crop.picture.Width(), h = program.window.crop.picture.Height();
      // The lattice is rebuilt even when TransShow hides the lines, because the run uses it as
      // built here. The density slider's value is passed less 10.
      BuildHexLattice(HexagonGeometry(w, h, pattern), w, h, pattern.density - 10, program.random, state.lattice);
      if (show) DrawHexagonGrid(state.preview, state.lattice, kBlack, 1.0f, 0.0f, 0.0f);
      break;
    }
  }
}

// With SmartRB the layer previews the next run's adaptive cells instead of a grid, and with
// adaptiveFlag set nothing is drawn.
void RectangularPreview(Program& program) {
  if (!program.controls.pattern.Radio1.checked) return;
  // With adaptive patterns on, the layer shows the cells the next Start draws, not a uniform grid.
  if (program.controls.pattern.SmartRB.checked) {
    PreviewNextRunPattern(program);
    return;
  }
  if (program.settings.adaptiveFlag) return;
  DrawRectangularGrid(program);
  ShowPreview(program);
  // When this runs inside the dispatcher, the nested GaugeBarChange returns at once because
  // previewing is set.
  PatternChange(program, nullptr);
}

void RedrawRectangularGrid(Program& program) {
  const PatternTab& pa = program.controls.pattern;
  // The check box, not the adaptive flag: the flag stays set after unticking until the amount
  // handler has run, and this runs inside it.
  if (!pa.Radio1.checked || pa.SmartRB.checked) return;
  DrawRectangularGrid(program);
  ShowPreview(program);
}

namespace {

// Draws the grid over the selection, or over the whole view without one. The row count follows the
// cell aspect: for a 400 × 300 view with 20 columns and aspect 1, rows = Round(300·20/400) = 15,
// giving 20 × 20 pixel cells.
void DrawRectangularGrid(Program& program) {
  PatternTabState& state = program.patternTab;
  const CropViewState& view = program.window.crop;
  const int wv = ViewW(program), hv = ViewH(program);
  state.preview.SetSize(wv, hv, kPreviewWhite);
  double x1 = 0, y1 = 0, x2 = wv, y2 = hv;
  if (view.hasSelection) {
    x1 = view.selection.left;
    y1 = view.selection.top;
    x2 = view.selection.Right();
    y2 = view.selection.Bottom();
  }
  const int cols = std::max(1, program.settings.grid.cols);
  const double a = program.settings.cellAspect;
  const int rows = std::max(1, Round(a * (y2 - y1) * cols / std::max(1.0, x2 - x1)));
  const double cw = (x2 - x1) / cols, ch = (y2 - y1) / rows;
  const ScrollBar& shift = program.controls.pattern.ShiftBar;
  // The shift is a fraction of half a cell: position = max gives s = 0.5, so with cw = 20 the
  // offset u is 10 pixels.
  const double s = shift.max > 0 ? shift.position / static_cast<double>(shift.max) / 2 : 0.0;
  const int u = a > 1 ? Round(cw * s) : 0;
  const int t = a > 1 ? 0 : Round(ch * s);
  const int bottom = Round(y2), right = Round(x2);
  Bitmap32& pic = state.preview;
  // Each vertical line is drawn in segments row by row. Odd rows use the plain x and even rows use
  // x + u (shifted only for wide cells), which gives a brick pattern. The last pair may pass the
  // bottom, so segment ends are clamped to it.
  for (int v = 0; v <= cols; ++v) {
    for (int w = 0; w <= rows / 2; ++w) {
      const int x = Round(x1 + cw * v);
      DrawLine(pic, x, std::min(bottom, Round(y1 + ch * (2 * w + 1))), x, std::min(bottom, Round(y1 + ch * (2 * w + 2))),
               kPreviewLine);
      const int xs = Round(x1 + u + cw * v);
      DrawLine(pic, xs, std::min(bottom, Round(y1 + ch * 2 * w)), xs, std::min(bottom, Round(y1 + ch * (2 * w + 1))),
               kPreviewLine);
    }
  }
  // The same for horizontal lines: even columns are shifted down by t, which is non-zero only when
  // the aspect is 1 or less.
  for (int v = 0; v <= rows; ++v) {
    for (int c = 0; c <= cols / 2; ++c) {
      const int y = Round(y1 + ch * v);
      DrawLine(pic, std::min(right, Round(x1 + cw * (2 * c + 1))), y, std::min(right, Round(x1 + cw * (2 * c + 2))), y,
               kPreviewLine);
      const int ys = Round(y1 + t + ch * v);
      DrawLine(pic, std::min(right, Round(x1 + cw * 2 * c)), ys, std::min(right, Round(x1 + cw * (2 * c + 1))), ys,
               kPreviewLine);
    }
  }
}

}  // namespace

void UpdatePatternLabels(Program& program) {
  MainControls& c = program.controls;
  PatternTab& pa = c.pattern;
  const PreviewKind kind = CheckedPatternKind(program);
  const bool hexagons = kind == PreviewKind::Hexagons;
  const int angleEntry = kind == PreviewKind::Spiral ? kTxtSpiralAngle : hexagons ? kTxtHexStretch : kTxtCircleAngle;
  pa.Label48.caption = NameAndValue(program, angleEntry, pa.CircAngleBar.position);
  pa.Label42.caption = NameAndValue(program, kTxtAmount, pa.CircAmountBar.position);
  pa.Label44.caption = NameAndValue(program, hexagons ? kTxtDisplacement : kTxtDensity, pa.CircDensityBar.position);
  pa.Label46.caption = hexagons ? NameAndValue(program, kTxtCellsize, pa.CircBalanceBar.position)
                                : NameAndValue(program, kTxtBalance, pa.CircBalanceBar.position - 1);
  if (!hexagons) return;
  c.quality.AmountBar.SetPosition(pa.CircAmountBar.position);
  c.quality.CellsizeBar.SetPosition(pa.CircBalanceBar.position);
  c.quality.CellsizeLbl.caption = NameAndValue(program, kTxtCellsize, c.quality.CellsizeBar.position);
  c.quality.AmountLbl.caption = NameAndValue(program, kTxtAmount, c.quality.AmountBar.position);
}

void SetGridTransparency(Program& program, Control* /*sender*/) {
  MainControls& c = program.controls;
  const bool show = c.window.TransShow.checked;
  // Maps the 0–100 slider to 0–255 opacity, e.g. a position of 40 gives 102.
  program.window.crop.patternOpacity = Round(c.pattern.CircTransBar.position * 2.55);
  program.window.crop.patternVisible = show;
  c.masks.Label49.enabled = c.pattern.CircTransBar.enabled = show;
  c.pattern.CircularsBox.visible = !c.pattern.Radio1.checked;
}

void ImgEnCropMouseDown(Program& program, int x, int y) {
  // Stores the press as fractions of the view size, e.g. x = 100 in a 400-pixel view gives 0.25.
  // GaugeBarChange then redraws the preview around the new centre.
  program.settings.patternCentreX = static_cast<double>(static_cast<float>(x) / static_cast<float>(ViewW(program)));
  program.settings.patternCentreY = static_cast<double>(static_cast<float>(y) / static_cast<float>(ViewH(program)));
  GaugeBarChange(program, nullptr);
}

void ShapeBarChange(Program& program, Control* /*sender*/) {
  MainControls& c = program.controls;
  // ShapeBar holds the aspect times 100, e.g. 150 gives 1.5.
  const float a = static_cast<float>(c.pattern.ShapeBar.position / 100.0);
  program.settings.cellAspect = a;
  c.pattern.ShapeLbl.caption = Format("%4.2f", static_cast<double>(a));
  c.pattern.ShiftBar.SetMax(ShiftMaximum(a));

  // The sample: a few cells of the aspect in two greys, every second row (wide cells) or column
  // shifted by the shift bar's position.
  Bitmap32& sample = program.patternTab.shapeSample;
  sample.SetSize(61, 61, kPreviewWhite);
  const bool wide = a > 1;
  // The base cell is 12 pixels wide and tall. Aspect 1.5 makes wide cells of 18 × 12, and aspect
  // 0.5 makes tall cells of 12 × 24.
  const int gw = wide ? Round(12 * a) : 12;
  const int gh = wide ? 12 : Round(12 / a);
  const Pixel32 pen = ColorToPixel(MakeColor(80, 80, 80));
  // With aspect 1.5 the loops draw i = 0..4 and j = 0..9. The i = 0 and j = 0 cells start one cell
  // before the origin and are clipped at 0.
  for (int i = 0; i <= Round(6 / a); ++i) {
    for (int j = 0; j <= Round(6 * a); ++j) {
      int sx = wide ? c.pattern.ShiftBar.position : 0;
      int sy = wide ? 0 : c.pattern.ShiftBar.position;
      if (i % 2 == 0) sy = 0;
      if (j % 2 == 0) sx = 0;
      const Pixel32 brush = ColorToPixel((i + j) % 2 == 1 ? MakeColor(200, 200, 200) : MakeColor(220, 220, 220));
      // The rectangle (left, top) - (right, bottom), right and bottom excluded: its frame in the pen,
      // its inside in the brush.
      const int left = sx + gw * (i - 1), top = sy + gh * (j - 1);
      // Right and bottom lie one pixel past the cell, so the frames of neighbouring cells overlap
      // by one pixel.
      const int right = sx + i * gw + 1, bottom = sy + j * gh + 1;
      for (int y = std::max(0, top); y < std::min(61, bottom); ++y) {
        for (int x = std::max(0, left); x < std::min(61, right); ++x) {
          const bool edge = x == left || x == right - 1 || y == top || y == bottom - 1;
          sample.At(x, y) = edge ? pen : brush;
        }
      }
    }
  }

  SizeChange(program);
  RectangularPreview(program);
  RefreshMacroControls(program);
}

void ShapeImgMouseDown(Program& program) { program.patternTab.shapeDragging = true; }

void ShapeImgMouseMove(Program& program, int x, int y, int width, int height) {
  if (!program.patternTab.shapeDragging || width <= 0 || height <= 0) return;
  PatternTab& pa = program.controls.pattern;
  // The sample's width maps to ShapeBar 100–200 and its height to ShiftBar 0–8; a press at
  // mid-width gives aspect 1.5.
  pa.ShapeBar.SetPosition(Round(static_cast<double>(x) / width * 100) + 100);
  pa.ShiftBar.SetPosition(Round(static_cast<double>(y) / height * 8));
  ShapeBarChange(program, nullptr);
}

void ShapeImgMouseUp(Program& program) { program.patternTab.shapeDragging = false; }

// Returns the plain picture when the layer is hidden or empty.
Bitmap32 CropViewWithPattern(const Program& program) {
  const CropViewState& view = program.window.crop;
  Bitmap32 shown = view.picture;
  const Bitmap32& layer = view.patternLayer;
  if (!view.patternVisible || layer.Empty()) return shown;
  BlendLayer(shown, layer, view.patternOpacity);
  return shown;
}

}  // namespace tessarik
