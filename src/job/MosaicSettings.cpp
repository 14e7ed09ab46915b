#include "job/MosaicSettings.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/Arith.h"
#include "core/Format.h"
#include "job/ControlRegistry.h"
#include "imaging/Textures.h"
#include "job/AdaptivePatterns.h"
#include "engine/Sampling.h"
#include "job/ResultView.h"
#include "job/SourceChart.h"
#include "job/PatternTab.h"
#include "job/Program.h"
#include "job/SettingsDerived.h"
#include "job/TextureHandlers.h"
#include "job/MacroMosaics.h"

namespace tessarik {

namespace {

// Text table entries of the labels.
enum : int {
  kTxtAmountRLbl = 28, kTxtAmountLbl = 27, kTxtAngLbl1 = 29, kTxtAngLbl2 = 30, kTxtAngLbl3 = 31,
  kTxtCellsize = 33, kTxtDistLbl = 35, kTxtShadeDepth = 36, kTxtSize = 37, kTxtColz = 41,
  kTxtRatio = 42, kTxtBlend = 46, kTxtMosaicSize = 50, kTxtTileSize = 82, kTxtQLbl = 92,
  kTxtRandomLbl = 93, kTxtNestLbl = 100, kTxtAccuLbl = 101, kTxtThreshold = 164
};

std::string NameAndValue(const Program& p, int entry, int value) {
  return Format("%s: %d", p.Txt(entry).c_str(), value);
}

std::string NameAndPercent(const Program& p, int entry, int value) {
  return Format("%s: %d%%", p.Txt(entry).c_str(), value);
}

bool MaskVariantsOn(const MainControls& c) { return c.masks.ResMaskBox.checked || c.masks.RotMaskBox.checked; }

void WriteAmountAndCellsizeLabels(Program& p) {
  MainControls& c = p.controls;
  std::string prefix, suffix;
  if (c.pattern.SmartRB.checked) {
    const double levels = std::pow(2.0, c.pattern.NestBar.position - 1);
    prefix = Format("%d - ", Round(c.quality.AmountBar.position / levels));
    suffix = Format(" - %d", Round(levels * c.quality.CellsizeBar.position));
  }
  const char* unit = StoneMode(p) ? " mm" : "";
  c.quality.AmountLbl.caption =
      Format("%s: %s%d", p.Txt(kTxtAmountLbl).c_str(), prefix.c_str(), c.quality.AmountBar.position);
  c.quality.CellsizeLbl.caption = Format("%s: %d%s%s", p.Txt(kTxtCellsize).c_str(),
                                         c.quality.CellsizeBar.position, suffix.c_str(), unit);
}

}  // namespace

std::string EstimateText(const std::string& word, double estimate) {
  // The comparisons are strict: exactly 10 MB still shows one decimal, exactly 1000 none.
  if (estimate > 10000) return Format(" %s: %3.1f GB", word.c_str(), estimate / 1024);
  if (estimate > 1000) return Format(" %s: %3.2f GB", word.c_str(), estimate / 1024);
  if (estimate > 10) return Format(" %s: %3.0f MB", word.c_str(), estimate);
  return Format(" %s: %3.1f MB", word.c_str(), estimate);
}

bool StoneMode(const Program& program) { return program.controls.menu.Savestonedata1.checked; }

int VarietyForLibrary(const Program& program) {
  const ScrollBar& dist = program.controls.quality.DistBar;
  const int most = std::max(dist.min, Round((program.library.TileCount - 1) / 2.0));
  return std::min(dist.position, most);
}

std::string PaperClassName(int mosW, int mosH) { return PaperClassOfMillimetres(mosW * 25.4 / 300, mosH * 25.4 / 300); }

std::string PaperClassOfMillimetres(double widthMm, double heightMm) {
  const double longSide = std::max(widthMm, heightMm);
  const double shortSide = std::min(widthMm, heightMm);
  struct Step { double longLimit, shortLimit; const char* name; };
  static constexpr Step kSteps[] = {{210, 148, "A4"}, {297, 210, "A3"}, {420, 297, "A2"},
                                    {594, 420, "A1"}, {840, 594, "A0"}, {1188, 840, "XXL"}};
  std::string name = "A5";
  for (const Step& step : kSteps) {
    if (longSide > step.longLimit || shortSide > step.shortLimit) name = step.name;
  }
  return name;
}

void ReadShadeGauges(Program& program) {
  const MainControls& c = program.controls;
  GridQuantities& g = program.settings.grid;
  g.colorizeWeight = Round(255 - c.color.ColzBar.position * 12.75);
  g.blendWeight = Round(255 - c.color.BlendBar.position * 12.75);
  g.sizeFactor = static_cast<float>(c.quality.MaskSizeBar.position / 50.0);
  if (MaskVariantsOn(c)) g.sizeFactor = static_cast<float>(g.sizeFactor * 1.6);
  g.shadowSize = Round(c.masks.ShadeSizeBar.position * static_cast<double>(g.sizeFactor));
  g.shadowDepth = c.masks.ShadeDepthBar.position;
  g.margin = Round(g.shadowSize * 2.5 + std::abs(g.shadowDepth));
}

int AdaptiveMosaicHeight(const Program& program, int mosW) {
  // The crop keeps its aspect: the working source is trimmed to the rectangular grid's whole cells
  // before an adaptive run (and stays so after it), which would squeeze the mosaic by up to a cell.
  const CropRectangle& crop = program.source.crop;
  const GridQuantities& g = program.settings.grid;
  if (crop.Width() > 0 && crop.Height() > 0 && !program.job.workingSource.Empty()) {
    return Round(static_cast<double>(mosW) * crop.Height() / crop.Width());
  }
  return Round(static_cast<double>(mosW) * g.srcH / g.srcW);
}

void SizeChange(Program& program) {
  MainControls& c = program.controls;
  GridQuantities& g = program.settings.grid;
  ReadShadeGauges(program);
  // The grid follows the working source; before any source exists it has the standard shape.
  g.srcW = std::max(1, program.job.workingSource.Width());
  g.srcH = std::max(1, program.job.workingSource.Height());
  if (program.job.workingSource.Empty()) {
    g.srcW = kSourceWidth;
    g.srcH = kSourceWidth * 3 / 4;
  }

  const double sf = g.sizeFactor;
  const double d = g.density;
  const double aspect = program.settings.cellAspect;
  g.cellW = Round(c.quality.CellsizeBar.position * sf);
  g.cellH = Round(g.cellW / aspect);
  g.cols = Round(c.quality.AmountBar.position * d);
  g.rows = Round(static_cast<double>(g.cols) * g.srcH / g.srcW * aspect);

  if (!c.pattern.Radio1.checked) {
    g.cols = Round(c.pattern.CircAmountBar.position * static_cast<double>(program.source.cropWidthFraction));
    g.rows = Trunc(static_cast<double>(g.srcH) / g.srcW * g.cols);
    g.mosW = Round(g.cols * g.cellW / sf);
    g.mosH = Round(g.rows * g.cellW / sf);
  } else if (c.pattern.SmartRB.checked) {
    const double f = std::pow(2.0, c.pattern.NestBar.position);
    const int k = std::max(4, (2 * c.quality.AmountBar.position) / Round(f));
    g.mosW = Round(k * f * g.cellW / d / sf / 2);
    g.mosH = AdaptiveMosaicHeight(program, g.mosW);
  } else {
    // A whole number of grid steps across and down.
    g.mosW = g.cols > 0 ? (Round(g.cols * g.cellW / d / sf) / g.cols) * g.cols : 0;
    g.mosH = g.rows > 0 ? (Round(g.rows * g.cellH / d / sf) / g.rows) * g.rows : 0;
  }
  g.resultW = g.mosW + 4 * g.margin + 2 * g.jitter;
  g.resultH = g.mosH + 4 * g.margin + 2 * g.jitter;
  g.estimate = g.mosW / 1000.0 * g.mosH / 1000.0 * 3;
  if (StoneMode(program) && c.pattern.Radio1.checked && !c.pattern.SmartRB.checked) {
    // Laid by hand, the mosaic is as large as its stones and joints, whatever the pixels.
    const StoneSize stones = StoneMosaicSize(g.cols, g.rows, c.quality.CellsizeBar.position);
    g.printWidthCm = Round(stones.widthMm / 10.0);
    g.printHeightCm = Round(stones.heightMm / 10.0);
    g.paperClass = PaperClassOfMillimetres(stones.widthMm, stones.heightMm);
  } else {
    g.printWidthCm = Round(g.mosW * 2.54 / 300);
    g.printHeightCm = Round(g.mosH * 2.54 / 300);
    g.paperClass = PaperClassName(g.mosW, g.mosH);
  }

  // Information labels.
  const int cells = g.cols * g.rows;
  const int tiles = program.library.TileCount;
  if (tiles > 0) {
    c.info.Label7.caption = Format("%s: %2.1fx", program.Txt(kTxtRatio).c_str(), static_cast<double>(cells) / tiles);
    c.info.Label7.enabled = cells >= tiles;
  } else {
    // Without tiles there is no ratio to show.
    c.info.Label7.caption = Format("%s: -", program.Txt(kTxtRatio).c_str());
    c.info.Label7.enabled = false;
  }
  c.info.SizePanel.caption = EstimateText(program.Txt(kTxtSize), g.estimate);
  c.info.Label15.caption = Format("%s: %d x %d = %d", program.Txt(kTxtMosaicSize).c_str(), g.cols,
                                  Round(g.rows * static_cast<double>(program.status.cropAspect)), cells);
  c.info.PaperLbl.caption = Format("%d x %d cm  (%s)", g.printWidthCm, g.printHeightCm, g.paperClass.c_str());
}

void QualityChange(Program& program, Control* sender) {
  MainControls& c = program.controls;
  GridQuantities& g = program.settings.grid;
  if (c.pattern.SmartRB.checked) c.pattern.RandBox.checked = false;  // the two exclude each other

  g.lumWindow = 10 * c.quality.QBar.position;
  g.variety = c.quality.DistBar.position;
  const bool random = c.pattern.RandBox.checked;
  g.jitter = random ? c.pattern.RandomBar.position : 0;
  g.density = random ? static_cast<float>((Round(c.pattern.DensityBar.position * 3.0) + 100) / 100.0) : 1.0f;
  g.threshold = Round(c.special.ThresholdBar.position * 10.0);
  c.special.Shape1.brushColor = MakeColor(g.threshold, g.threshold, g.threshold);

  c.quality.QLbl.caption = NameAndValue(program, kTxtQLbl, c.quality.QBar.position);
  c.quality.DistLbl.caption = NameAndValue(program, kTxtDistLbl, c.quality.DistBar.position);
  c.pattern.RandomLbl.caption = NameAndValue(program, kTxtRandomLbl, c.pattern.RandomBar.position);
  c.pattern.AmountRLbl.caption = NameAndValue(program, kTxtAmountRLbl, c.pattern.DensityBar.position);
  c.pattern.NestLbl.caption = NameAndValue(program, kTxtNestLbl, c.pattern.NestBar.position);
  c.pattern.AccuLbl.caption = NameAndValue(program, kTxtAccuLbl, c.pattern.AccuBar.position);
  c.special.ThresholdLbl.caption = NameAndValue(program, kTxtThreshold, c.special.ThresholdBar.position);

  SizeChange(program);
  PaperBoxChange(program, sender);
  // After the paper class, which writes the amount label without the adaptive level range.
  WriteAmountAndCellsizeLabels(program);
  // The grid over the pre-process view shows the columns the information labels give.
  RedrawRectangularGrid(program);
  if (program.controls.info.PaintBox.checked) ResetPainter(program, true);
  RefreshMacroControls(program);
}

void PaperBoxChange(Program& program, Control* /*sender*/) {
  MainControls& c = program.controls;
  const int p = std::max(0, c.quality.PaperBox.itemIndex);
  const bool stone = StoneMode(program);
  // The adaptive patterns may have raised the bar's minimum above a small paper's maximum; the
  // bar then keeps that minimum as its maximum rather than refuse the paper.
  c.quality.AmountBar.SetMax(std::max(c.quality.AmountBar.min, stone ? p * 120 + 200 : p * 70 + 50));
  c.quality.DistBar.SetMax(2 * p + 8);
  c.quality.DistLbl.caption = NameAndValue(program, kTxtDistLbl, c.quality.DistBar.position);
  c.quality.AmountLbl.caption = NameAndValue(program, kTxtAmountLbl, c.quality.AmountBar.position);
  if (!stone) {
    const int maximum = 25 * p + 100;
    c.quality.CellsizeBar.SetMax(p == 5 ? maximum * 8 : maximum);
  }
}

void QualityBarChange(Program& program, Control* /*sender*/) {
  MainControls& c = program.controls;
  c.color.Label6.caption = NameAndPercent(program, kTxtColz, c.color.ColzBar.position * 5);
  c.color.Label11.caption = NameAndPercent(program, kTxtBlend, c.color.BlendBar.position * 5);
  c.masks.Label1.caption = NameAndValue(program, kTxtShadeDepth, c.masks.ShadeDepthBar.position);
  c.masks.Label2.caption = NameAndValue(program, kTxtSize, c.masks.ShadeSizeBar.position);
}

void AngBarChange(Program& program, Control* /*sender*/) {
  MainControls& c = program.controls;
  c.masks.AngLbl1.caption = NameAndValue(program, kTxtAngLbl1, c.masks.AngBar1.position);
  c.masks.AngLbl2.caption = NameAndValue(program, kTxtAngLbl2, c.masks.AngBar2.position);
  c.masks.AngLbl3.caption = NameAndPercent(program, kTxtAngLbl3, c.masks.AngBar3.position);
}

void MaskSizeBarChange(Program& program, Control* /*sender*/) {
  MainControls& c = program.controls;
  c.quality.Label51.caption =
      Format("%s: %3.2f", program.Txt(kTxtTileSize).c_str(), c.quality.MaskSizeBar.position / 50.0);
  SizeChange(program);
  ResetPainter(program, true);
}

void MosaSizeChange(Program& program, Control* /*sender*/) {
  MainControls& c = program.controls;
  const int s = c.special.MosBar.position;
  const int sheetCols = program.settings.grid.srcW / s;
  const int sheetRows = program.settings.grid.srcH / s;
  c.special.MosSizeLbl.caption = NameAndValue(program, kTxtCellsize, s);
  c.special.MosNumberLbl.caption = Format("%d x %d (=%d)", sheetCols, sheetRows, sheetCols * sheetRows);
}

void AmountBarChange(Program& program, Control* sender) {
  MainControls& c = program.controls;
  QualityChange(program, sender);
  if (!c.pattern.SmartRB.checked) {
    program.settings.adaptiveFlag = false;
    return;
  }
  program.settings.adaptiveFlag = true;
  PatternChange(program, sender);
  const int m = Round(std::pow(2.0, c.pattern.NestBar.position + 1));
  if (sender == &c.pattern.SmartRB) c.quality.PaperBox.SetItemIndex(3);
  if (c.quality.AmountBar.position < m) {
    // A paper whose maximum is below the adaptive minimum gives way to it.
    if (c.quality.AmountBar.max < m) c.quality.AmountBar.SetMax(m);
    c.quality.AmountBar.SetMin(m);
    c.quality.AmountBar.SetPosition(m);
    // The bar moved: its own handler runs, as for a user's move (the labels and the grid follow).
    AmountBarChange(program, &c.quality.AmountBar);
    return;
  }
  const bool redrawSender =
      sender == &c.pattern.NestBar || sender == &c.pattern.AccuBar || sender == &c.quality.AmountBar;
  if (redrawSender && c.pattern.RedrawBox.checked) {
    CreateAdaptiveGrid(program, sender);
  } else {
    // The amount may have been raised to the levels' minimum since the preview was drawn.
    PreviewNextRunPattern(program);
  }
}

void NestBarChange(Program& program, Control* sender) {
  MainControls& c = program.controls;
  if (!c.pattern.SmartRB.checked && program.settings.adaptiveFlag) {
    c.quality.AmountBar.SetMin(4);
    c.quality.PaperBox.SetItemIndex(0);
  }
  if (c.pattern.SmartRB.checked) AmountBarChange(program, sender);
  // Ticking runs PatternChange through AmountBarChange; unticking must show the group again too.
  UpdateGenuineBox(program);
}

void SaveMosaicData(Program& program, Control* sender) {
  MainControls& c = program.controls;
  c.menu.Savestonedata1.checked = !c.menu.Savestonedata1.checked;
  ScrollBar& cellsize = c.quality.CellsizeBar;
  if (c.menu.Savestonedata1.checked) {
    cellsize.SetRange(10, 40);
    cellsize.SetPosition(20);
  } else {
    cellsize.SetRange(24, 100);
    cellsize.SetPosition(48);
  }
  PaperBoxChange(program, sender);
  QualityChange(program, sender);
}

void UpdateSourceData(Program& program) {
  program.settings.grid.srcW = program.job.workingSource.Width();
  program.settings.grid.srcH = program.job.workingSource.Height();
  SizeChange(program);
  MosaSizeChange(program, nullptr);
  SetZoomBar(program);
  if (program.job.workingSource.Empty()) return;
  ComputeCellColours(program.settings.grid, program.job.workingSource, program.job.lowRes, program.layout);
  UpdateSourceChart(program);
}

void SetSaveMosaicData(Program& program, Control* /*sender*/) {
  MenuItem& item = program.controls.menu.Savemosaicdata1;
  item.checked = !item.checked;
}

int EncodeColor(Color color) {
  return std::stoi(Format("1%3.3d%3.3d%3.3d", ColorRed(color), ColorGreen(color), ColorBlue(color)));
}

std::optional<Color> DecodeColor(int code) {
  const std::string text = std::to_string(code);
  if (text.size() != 10 || text[0] != '1') return std::nullopt;
  const int r = std::stoi(text.substr(1, 3));
  const int g = std::stoi(text.substr(4, 3));
  const int b = std::stoi(text.substr(7, 3));
  if (r > 255 || g > 255 || b > 255) return std::nullopt;
  return MakeColor(r, g, b);
}

namespace {

// What a snapshot value holds and how applying it writes it back.
enum class SlotKind : uint8_t {
  Value,       // the control's value: a scroll bar's position, a list's index, a check box or radio
               // button's state (1 = checked; applying checks only on exactly 1)
  PaperClass,  // PaperBox's index: applied before every position, with the paper class's ranges,
               // so that an amount allowed only by a larger class is restored rather than cut
  Maximum,     // a scroll bar's maximum (never below its minimum), applied before the positions
  ColorCode,   // the background colour as a colour code; applied as the colour dialog's colour
  CellHeight,  // derived quantities of the last change: taken, never applied
  Variety,     // 100 - 10 × the variety
  Columns,
  Rows,
};

struct SnapshotSlot {
  const char* control;  // the registered control's name; nullptr for derived values and the colour
  SlotKind kind = SlotKind::Value;
};

// The 59 values by their number (entry 0 unused). Applying writes them in this order, after the
// paper class and the maxima; NestBar stands twice and the later value wins. Radio4 (hexagons),
// the grid colour, SourceBox, ThresholdBar and the menu switches are not part of the snapshot.
constexpr std::array<SnapshotSlot, 60> kSnapshotSlots{{
    {nullptr},
    {"CellsizeBar"},  {nullptr, SlotKind::CellHeight},  {"QBar"},       {"DistBar"},     {"NestBar"},
    {nullptr, SlotKind::Variety}, {"RandomBar"},   {"DensityBar"},   {"ShiftBar"},    {"ShapeBar"},
    {nullptr, SlotKind::Columns}, {nullptr, SlotKind::Rows}, {"ShiftBar", SlotKind::Maximum},
    {"RandBox"},      {"AmountBar"},    {"ShadeDepthBar"}, {"ColzBar"},      {"ShadeSizeBar"},
    {"HighQBox"},     {"BlendBar"},     {"ShadBox"},       {"ColBox"},       {"BlendBox"},
    {"MaskBox"},      {"OverBox"},      {"GridBox"},       {"MethodBox"},    {"MosaCkBox"},
    {"MosBar"},       {"RandSeqBox"},   {"RotMaskBox"},    {"ResMaskBox"},   {"AutoBox"},
    {"SingleBox"},    {"LumBox"},       {"BackgroundBox"}, {"Radio1"},       {"Radio2"},
    {"Radio3"},       {"AngBar1"},      {"AngBar2"},       {"AngBar3"},      {"MaskSizeBar"},
    {"TransBar3"},    {"SizeBar3"},     {"CircAmountBar"}, {"CircDensityBar"}, {"CircBalanceBar"},
    {"CircAngleBar"}, {"AltBox"},       {"BlurBox"},       {"TxtCombo"},     {nullptr, SlotKind::ColorCode},
    {"PaperBox", SlotKind::PaperClass}, {"MultiChk"},    {"RedrawBox"},    {"NestBar"},      {"AccuBar"},
    {"SmartRB"},
}};

Control& SlotControl(const Program& program, const SnapshotSlot& slot) {
  Control* control = program.registry.Find(slot.control);
  assert(control != nullptr && "every snapshot control is registered");
  return *control;
}

int TakeSlot(const Program& program, const SnapshotSlot& slot) {
  const GridQuantities& g = program.settings.grid;
  switch (slot.kind) {
    case SlotKind::Value:
    case SlotKind::PaperClass: return ControlValue(SlotControl(program, slot));
    case SlotKind::Maximum: return static_cast<const ScrollBar&>(SlotControl(program, slot)).max;
    case SlotKind::ColorCode: return EncodeColor(program.settings.backgroundColor);
    case SlotKind::CellHeight: return g.cellH;
    case SlotKind::Variety: return 100 - 10 * g.variety;
    case SlotKind::Columns: return g.cols;
    case SlotKind::Rows: return g.rows;
  }
  return 0;
}

// Writes a control's value as the snapshot holds it; unlike a user's value, any number is taken
// (a check box is checked only by 1, a list index outside the list chooses nothing).
void ApplyValue(Control& control, int value) {
  switch (control.Kind()) {
    case ControlKind::ScrollBar: static_cast<ScrollBar&>(control).SetPosition(value); return;
    case ControlKind::CheckBox: static_cast<CheckBox&>(control).checked = value == 1; return;
    case ControlKind::RadioButton: static_cast<RadioButton&>(control).SetChecked(value == 1); return;
    case ControlKind::ComboBox: static_cast<ComboBox&>(control).SetItemIndex(value); return;
    default: assert(false && "a snapshot control holds a value"); return;
  }
}

}  // namespace

SettingsSnapshot TakeSnapshot(Program& program) {
  SettingsSnapshot s{};
  for (int n = 1; n < static_cast<int>(kSnapshotSlots.size()); ++n) s[n] = TakeSlot(program, kSnapshotSlots[n]);
  return s;
}

void ApplySnapshot(Program& program, const SettingsSnapshot& s) {
  MainControls& c = program.controls;
  program.settings.applyingSnapshot = true;

  // The ranges first: the paper class's (with PaperBoxChange) and the stored maxima, so that the
  // positions below are not cut to the ranges shown now (an amount of 90 saved with "A2" while
  // "A4" is shown).
  for (int n = 1; n < static_cast<int>(kSnapshotSlots.size()); ++n) {
    const SnapshotSlot& slot = kSnapshotSlots[n];
    if (slot.kind == SlotKind::PaperClass) {
      ApplyValue(SlotControl(program, slot), s[n]);
      PaperBoxChange(program, nullptr);
    } else if (slot.kind == SlotKind::Maximum) {
      auto& bar = static_cast<ScrollBar&>(SlotControl(program, slot));
      bar.SetMax(std::max(bar.min, s[n]));
    }
  }
  for (int n = 1; n < static_cast<int>(kSnapshotSlots.size()); ++n) {
    const SnapshotSlot& slot = kSnapshotSlots[n];
    if (slot.kind == SlotKind::Value || slot.kind == SlotKind::PaperClass) {
      ApplyValue(SlotControl(program, slot), s[n]);
    } else if (slot.kind == SlotKind::ColorCode) {
      if (std::optional<Color> color = DecodeColor(s[n])) program.settings.colorDialogColor = *color;
    }
  }

  // The stored colour becomes the background and the grid colour, shapes included.
  CreateColorGlyph(program, &c.color.BackColorBtn, false);
  CreateColorGlyph(program, &c.color.GridColorBtn, false);

  PaperBoxChange(program, nullptr);
  QualityChange(program, nullptr);
  QualityBarChange(program, nullptr);
  MaskSizeBarChange(program, nullptr);
  AngBarChange(program, nullptr);
  TxtComboChange(program, nullptr);  // the snapshot's texture, its labels and its preview layer
  ShapeBarChange(program, nullptr);
  UpdateSourceData(program);
  ReadShadeGauges(program);
  GaugeBarChange(program, nullptr);
  MosaSizeChange(program, nullptr);
  // The snapshot's pattern, when it is an adaptive one of the rectangular grid.
  if (c.pattern.Radio1.checked && c.pattern.SmartRB.checked) CreateAdaptiveGrid(program, nullptr);
  program.settings.applyingSnapshot = false;
}

void CreateColorGlyph(Program& program, Control* sender, bool askUser) {
  MainControls& c = program.controls;
  MosaicSettings& settings = program.settings;
  if (askUser) {
    const std::optional<Color> chosen = program.host.ChooseColor(settings.colorDialogColor);
    if (!chosen) return;
    settings.colorDialogColor = *chosen;
  }
  if (sender == &c.color.BackColorBtn) {
    c.window.BackShape.brushColor = settings.colorDialogColor;
    settings.backgroundColor = settings.colorDialogColor;
  } else if (sender == &c.color.GridColorBtn) {
    c.window.GridShape.brushColor = settings.colorDialogColor;
    settings.gridColor = settings.colorDialogColor;
  }
}

void SetBackgroundColor(Program& program, Control* /*sender*/) {
  if (!program.controls.color.BackgroundBox.checked) program.settings.backgroundColor = kWhite;
}

}  // namespace tessarik
