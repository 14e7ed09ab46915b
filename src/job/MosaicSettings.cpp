#include "job/MosaicSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/Arith.h"
#include "core/Format.h"
#include "job/BuildPipeline.h"
#include "job/PatternTab.h"
#include "job/Program.h"
#include "job/TextureHandlers.h"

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

std::string PaperClassName(int mosW, int mosH) {
  const double longSide = std::max(mosW, mosH) * 25.4 / 300;
  const double shortSide = std::min(mosW, mosH) * 25.4 / 300;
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
    g.mosH = Round(static_cast<double>(g.mosW) * g.srcH / g.srcW);
  } else {
    // A whole number of grid steps across and down.
    g.mosW = g.cols > 0 ? (Round(g.cols * g.cellW / d / sf) / g.cols) * g.cols : 0;
    g.mosH = g.rows > 0 ? (Round(g.rows * g.cellH / d / sf) / g.rows) * g.rows : 0;
  }
  g.resultW = g.mosW + 4 * g.margin + 2 * g.jitter;
  g.resultH = g.mosH + 4 * g.margin + 2 * g.jitter;
  g.estimate = g.mosW / 1000.0 * g.mosH / 1000.0 * 3;
  g.printWidthCm = Round(g.mosW * 2.54 / 300);
  g.printHeightCm = Round(g.mosH * 2.54 / 300);
  g.paperClass = PaperClassName(g.mosW, g.mosH);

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
                                  Round(g.rows * static_cast<double>(program.job.cropAspect)), cells);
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
  // TODO(paintbrush): switch the paintbrush off (ResetPainter) when it is active, once it exists.
  // TODO(macro mosaics): refresh the macro controls when they are shown, once they exist.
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
  // TODO(paintbrush): switch the paintbrush off (ResetPainter), active or not, once it exists.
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
  // TODO(pattern settings): PatternChange, once the pattern previews exist.
  const int m = Round(std::pow(2.0, c.pattern.NestBar.position + 1));
  if (sender == &c.pattern.SmartRB) c.quality.PaperBox.SetItemIndex(3);
  if (c.quality.AmountBar.position < m) {
    // A paper whose maximum is below the adaptive minimum gives way to it.
    if (c.quality.AmountBar.max < m) c.quality.AmountBar.SetMax(m);
    c.quality.AmountBar.SetMin(m);
    c.quality.AmountBar.SetPosition(m);
  }
  // TODO(adaptive patterns): with RedrawBox checked and the sender NestBar, AccuBar or AmountBar,
  // redraw the adaptive grid (CreateAdaptiveGrid) once it exists.
}

void NestBarChange(Program& program, Control* sender) {
  MainControls& c = program.controls;
  if (!c.pattern.SmartRB.checked && program.settings.adaptiveFlag) {
    c.quality.AmountBar.SetMin(4);
    c.quality.PaperBox.SetItemIndex(0);
  }
  if (c.pattern.SmartRB.checked) AmountBarChange(program, sender);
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

SettingsSnapshot TakeSnapshot(Program& program) {
  const MainControls& c = program.controls;
  const GridQuantities& g = program.settings.grid;
  auto flag = [](const auto& box) { return box.checked ? 1 : 0; };
  SettingsSnapshot s{};
  s[1] = c.quality.CellsizeBar.position;
  s[2] = g.cellH;
  s[3] = c.quality.QBar.position;
  s[4] = c.quality.DistBar.position;
  s[5] = c.pattern.NestBar.position;
  s[6] = 100 - 10 * g.variety;
  s[7] = c.pattern.RandomBar.position;
  s[8] = c.pattern.DensityBar.position;
  s[9] = c.pattern.ShiftBar.position;
  s[10] = c.pattern.ShapeBar.position;
  s[11] = g.cols;
  s[12] = g.rows;
  s[13] = c.pattern.ShiftBar.max;
  s[14] = flag(c.pattern.RandBox);
  s[15] = c.quality.AmountBar.position;
  s[16] = c.masks.ShadeDepthBar.position;
  s[17] = c.color.ColzBar.position;
  s[18] = c.masks.ShadeSizeBar.position;
  s[19] = flag(c.quality.HighQBox);
  s[20] = c.color.BlendBar.position;
  s[21] = flag(c.masks.ShadBox);
  s[22] = flag(c.color.ColBox);
  s[23] = flag(c.color.BlendBox);
  s[24] = flag(c.masks.MaskBox);
  s[25] = flag(c.masks.OverBox);
  s[26] = flag(c.color.GridBox);
  s[27] = c.quality.MethodBox.itemIndex;
  s[28] = flag(c.special.MosaCkBox);
  s[29] = c.special.MosBar.position;
  s[30] = flag(c.pattern.RandSeqBox);
  s[31] = flag(c.masks.RotMaskBox);
  s[32] = flag(c.masks.ResMaskBox);
  s[33] = flag(c.special.AutoBox);
  s[34] = flag(c.special.SingleBox);
  s[35] = flag(c.color.LumBox);
  s[36] = flag(c.color.BackgroundBox);
  s[37] = flag(c.pattern.Radio1);
  s[38] = flag(c.pattern.Radio2);
  s[39] = flag(c.pattern.Radio3);
  s[40] = c.masks.AngBar1.position;
  s[41] = c.masks.AngBar2.position;
  s[42] = c.masks.AngBar3.position;
  s[43] = c.quality.MaskSizeBar.position;
  s[44] = c.masks.TransBar3.position;
  s[45] = c.masks.SizeBar3.position;
  s[46] = c.pattern.CircAmountBar.position;
  s[47] = c.pattern.CircDensityBar.position;
  s[48] = c.pattern.CircBalanceBar.position;
  s[49] = c.pattern.CircAngleBar.position;
  s[50] = flag(c.masks.AltBox);
  s[51] = flag(c.color.BlurBox);
  s[52] = c.masks.TxtCombo.itemIndex;
  s[53] = EncodeColor(program.settings.backgroundColor);
  s[54] = c.quality.PaperBox.itemIndex;
  s[55] = flag(c.masks.MultiChk);
  s[56] = flag(c.pattern.RedrawBox);
  s[57] = c.pattern.NestBar.position;
  s[58] = c.pattern.AccuBar.position;
  s[59] = flag(c.pattern.SmartRB);
  return s;
}

void ApplySnapshot(Program& program, const SettingsSnapshot& s) {
  MainControls& c = program.controls;
  program.settings.applyingSnapshot = true;
  // Only the value 1 means checked.
  auto check = [](CheckBox& box, int value) { box.checked = value == 1; };

  // The stored paper class's ranges first, so that positions beyond the current class's maxima
  // (an amount of 90 saved with "A2" while "A4" is shown) are restored rather than cut.
  c.quality.PaperBox.SetItemIndex(s[54]);
  PaperBoxChange(program, nullptr);
  c.quality.CellsizeBar.SetPosition(s[1]);
  c.quality.AmountBar.SetPosition(s[15]);
  c.quality.QBar.SetPosition(s[3]);
  c.quality.DistBar.SetPosition(s[4]);
  c.pattern.NestBar.SetPosition(s[5]);
  c.pattern.RandomBar.SetPosition(s[7]);
  c.pattern.DensityBar.SetPosition(s[8]);
  // The stored maximum first, so that the stored position is not cut to the current maximum.
  c.pattern.ShiftBar.SetMax(std::max(c.pattern.ShiftBar.min, s[13]));
  c.pattern.ShiftBar.SetPosition(s[9]);
  c.pattern.ShapeBar.SetPosition(s[10]);
  c.masks.ShadeDepthBar.SetPosition(s[16]);
  c.color.ColzBar.SetPosition(s[17]);
  c.masks.ShadeSizeBar.SetPosition(s[18]);
  c.color.BlendBar.SetPosition(s[20]);
  c.special.MosBar.SetPosition(s[29]);
  c.quality.MethodBox.SetItemIndex(s[27]);
  check(c.pattern.RandBox, s[14]);
  check(c.masks.ShadBox, s[21]);
  check(c.masks.OverBox, s[25]);
  check(c.color.BlendBox, s[23]);
  check(c.color.ColBox, s[22]);
  check(c.masks.MaskBox, s[24]);
  check(c.color.GridBox, s[26]);
  check(c.special.MosaCkBox, s[28]);
  check(c.pattern.RandSeqBox, s[30]);
  check(c.masks.RotMaskBox, s[31]);
  check(c.masks.ResMaskBox, s[32]);
  check(c.special.AutoBox, s[33]);
  check(c.special.SingleBox, s[34]);
  check(c.color.LumBox, s[35]);
  check(c.color.BackgroundBox, s[36]);
  check(c.quality.HighQBox, s[19]);
  // Radio4 (hexagons) is not in the snapshot and is never written.
  c.pattern.Radio1.SetChecked(s[37] == 1);
  c.pattern.Radio2.SetChecked(s[38] == 1);
  c.pattern.Radio3.SetChecked(s[39] == 1);
  check(c.masks.AltBox, s[50]);
  check(c.color.BlurBox, s[51]);
  c.masks.AngBar1.SetPosition(s[40]);
  c.masks.AngBar2.SetPosition(s[41]);
  c.masks.AngBar3.SetPosition(s[42]);
  c.quality.MaskSizeBar.SetPosition(s[43]);
  c.masks.TransBar3.SetPosition(s[44]);
  c.masks.SizeBar3.SetPosition(s[45]);
  c.pattern.CircAmountBar.SetPosition(s[46]);
  c.pattern.CircDensityBar.SetPosition(s[47]);
  c.pattern.CircBalanceBar.SetPosition(s[48]);
  c.pattern.CircAngleBar.SetPosition(s[49]);
  c.masks.TxtCombo.SetItemIndex(s[52]);
  if (std::optional<Color> color = DecodeColor(s[53])) program.settings.colorDialogColor = *color;
  c.quality.PaperBox.SetItemIndex(s[54]);
  check(c.masks.MultiChk, s[55]);
  check(c.pattern.RedrawBox, s[56]);
  c.pattern.NestBar.SetPosition(s[57]);
  c.pattern.AccuBar.SetPosition(s[58]);
  check(c.pattern.SmartRB, s[59]);

  // The stored colour becomes the background and the grid colour, shapes included.
  CreateColorGlyph(program, &c.color.BackColorBtn, false);
  CreateColorGlyph(program, &c.color.GridColorBtn, false);

  PaperBoxChange(program, nullptr);
  QualityChange(program, nullptr);
  QualityBarChange(program, nullptr);
  MaskSizeBarChange(program, nullptr);
  AngBarChange(program, nullptr);
  // TODO(textures): the texture bars' handler (TxtBarChange), once textures exist.
  ShapeBarChange(program, nullptr);
  UpdateSourceData(program);
  ReadShadeGauges(program);
  // TODO(circular patterns): the circular bars' handler (GaugeBarChange), once it exists.
  MosaSizeChange(program, nullptr);
  // TODO(adaptive patterns): with SmartRB checked, generate the adaptive pattern once it exists.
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
