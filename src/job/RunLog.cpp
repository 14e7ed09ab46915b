/*
 * Builds the run log as lines in job.runLog and writes it to a file. AddLogLine appends one line.
 * WriteSettingsReport appends a block describing the run's options, grid, size and timing, ended
 * by a dashed rule. SaveRunLog joins every line the memo holds, so each save rewrites the whole
 * log to TessarikPro.log in the sources folder.
 */
#include "job/RunLog.h"

#include "core/AtomicFile.h"
#include "core/Format.h"
#include "job/Program.h"

namespace tessarik {

namespace {

enum : int {
  kTxtCellsize = 33, kTxtDist = 35, kTxtColz = 41, kTxtMethod = 43, kTxtBlend = 46, kTxtTileSize = 82,
  kTxtQuality = 92, kTxtTotalTime = 228, kTxtCellSize = 252, kTxtBackground = 253, kTxtBlur = 255,
  kTxtResizeMasks = 256, kTxtAspect = 258, kTxtCircle = 259, kTxtCircularLabel = 260, kTxtGrid = 264,
  kTxtHexagons = 265, kTxtKeep = 266, kTxtRotateMasks = 267, kTxtMask = 268, kTxtFromSource = 269,
  kTxtCells = 270, kTxtOverlay = 273, kTxtMosaicSize = 274, kTxtRandomGrid = 276, kTxtRectangular = 277,
  kTxtShadow = 278, kTxtSingleCell = 279, kTxtSpiral = 281, kTxtTextureSize = 282,
  kTxtTextureTransparency = 283, kTxtTexture = 284, kTxtAnd = 288, kTxtDegrees = 289,
  kTxtRandomSequence = 291
};

double SecondsSince(const Program& p, std::chrono::system_clock::time_point since) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(p.host.Now() - since);
  // Uses millisecond precision; for example, 1234 ms gives 1.234, which DumpElapsedTime prints as
  // 1.23 sec.
  return static_cast<double>(elapsed.count()) / 1000;
}

}  // namespace

// The memo starts with a title line and a rule of 46 '=' characters.
std::vector<std::string> NewRunLogMemo() { return {"Log data", std::string(46, '=')}; }

void AddLogLine(Program& program, std::string line) { program.job.runLog.push_back(std::move(line)); }

void DumpElapsedTime(Program& program, const std::string& label, std::chrono::system_clock::time_point since) {
  AddLogLine(program, Format("%s: %4.2f sec", label.c_str(), SecondsSince(program, since)));
}

void WriteSettingsReport(Program& p) {
  const MainControls& c = p.controls;
  const GridQuantities& g = p.settings.grid;
  auto add = [&](std::string line) { AddLogLine(p, std::move(line)); };
  // Returns a pointer into the table entry, which Txt returns by reference, so the pointer stays
  // usable while Format runs.
  auto txt = [&](int n) { return p.Txt(n).c_str(); };

  add(Format("%s: %d", txt(kTxtQuality), c.quality.QBar.position));
  // The distance line shows the grid's variety, not the DistBar position.
  add(Format("%s: %d", txt(kTxtDist), g.variety));
  // Only the first checked pattern radio is named; if none is checked, no pattern line is written.
  if (c.pattern.Radio1.checked) add(p.Txt(kTxtRectangular));
  else if (c.pattern.Radio2.checked) add(p.Txt(kTxtCircle));
  else if (c.pattern.Radio3.checked) add(p.Txt(kTxtSpiral));
  else if (c.pattern.Radio4.checked) add(p.Txt(kTxtHexagons));
  add(Format("%s: %s", txt(kTxtMethod), c.quality.MethodBox.Text().c_str()));
  // Position 50 means unchanged size and is left out; for example, position 75 prints 1.50.
  if (c.quality.MaskSizeBar.position != 50) {
    add(Format("%s: %3.2f", txt(kTxtTileSize), c.quality.MaskSizeBar.position / 50.0));
  }
  // Bar positions are shown as five-percent steps; for example, position 20 prints 100%.
  if (c.color.BlendBox.checked) add(Format("%s: %d%%", txt(kTxtBlend), c.color.BlendBar.position * 5));
  if (c.color.ColBox.checked) add(Format("%s: %d%%", txt(kTxtColz), c.color.ColzBar.position * 5));
  if (c.masks.ShadBox.checked) {
    // The shadow depth is printed for both dx and dy.
    add(Format("%s: %d dx: %d dy: %d", txt(kTxtShadow), g.shadowSize, g.shadowDepth, g.shadowDepth));
  }
  if (c.pattern.RandSeqBox.checked) add(p.Txt(kTxtRandomSequence));
  if (c.color.LumBox.checked) add(p.Txt(kTxtKeep));
  if (c.color.BlurBox.checked) add(p.Txt(kTxtBlur));
  if (c.color.BackgroundBox.checked) add(p.Txt(kTxtBackground));
  if (c.color.GridBox.checked) add(p.Txt(kTxtGrid));
  if (c.masks.MaskBox.checked) add(p.Txt(kTxtMask) + ": " + c.masks.MskCombo.Text());
  if (c.masks.OverBox.checked) add(p.Txt(kTxtOverlay));
  if (c.masks.RotMaskBox.checked) {
    add(Format("%s: %d %s %d %s", txt(kTxtRotateMasks), c.masks.AngBar1.position, txt(kTxtAnd),
               c.masks.AngBar2.position, txt(kTxtDegrees)));
  }
  if (c.masks.ResMaskBox.checked) add(p.Txt(kTxtResizeMasks));
  // The texture is reported only when its transparency is below 100.
  if (c.masks.TransBar3.position < 100) {
    add(p.Txt(kTxtTexture) + ": " + c.masks.TxtCombo.Text());
    add(Format("%s:  %d", txt(kTxtTextureSize), c.masks.SizeBar3.position));
    add(Format("%s:  %d", txt(kTxtTextureTransparency), c.masks.TransBar3.position));
  }
  if (c.pattern.RandBox.checked) {
    add(Format("%s: %s %s %s", txt(kTxtRandomGrid), c.pattern.RandomLbl.caption.c_str(), txt(kTxtAnd),
               c.pattern.AmountRLbl.caption.c_str()));
  }
  if (c.special.MosaCkBox.checked) add(p.Txt(kTxtFromSource) + ": " + c.special.MosSizeLbl.caption);
  if (c.special.SingleBox.checked) add(p.Txt(kTxtSingleCell));
  // The rectangular grid prints its aspect and its cols × rows count, for example 40 x 30 = 1200.
  // Other patterns print job.patternCells and the four pattern labels.
  if (c.pattern.Radio1.checked) {
    add(Format("%s: %d x %d; %s: %3.2f", txt(kTxtCellsize), g.cellW, g.cellH, txt(kTxtAspect),
               static_cast<double>(p.settings.cellAspect)));
    add(Format("%s: %d x %d = %d", txt(kTxtCells), g.cols, g.rows, g.cols * g.rows));
  } else {
    add(Format("%s: %d x %d", txt(kTxtCellSize), g.cellW, g.cellH));
    add(Format("%s: %d", txt(kTxtCells), p.job.patternCells));
    for (const Label* label : {&c.pattern.Label42, &c.pattern.Label44, &c.pattern.Label46, &c.pattern.Label48}) {
      add(p.Txt(kTxtCircularLabel) + ": " + label->caption);
    }
  }
  // The estimate is printed with one decimal, followed by Mb.
  add(Format("%s: %d x %d = %4.1f Mb", txt(kTxtMosaicSize), g.mosW, g.mosH, g.estimate));
  DumpElapsedTime(p, p.Txt(kTxtTotalTime), p.status.lapTime);
  add(std::string(45, '-'));
  // Reads the clock again, so this label can differ slightly from the total time just logged.
  p.controls.info.RenderLbl.caption = Format("%2.1f sec", SecondsSince(p, p.status.lapTime));
}

std::filesystem::path RunLogFile(const Program& program) { return program.folders.sources / "TessarikPro.log"; }

// Every line, the last one included, ends with CRLF. The Status of WriteFileAtomically goes back
// to the caller, and CloseRunFrame reports a failure in the status panel.
Status SaveRunLog(const Program& program) {
  std::string text;
  for (const std::string& line : program.job.runLog) {
    text += line;
    text += "\r\n";
  }
  return WriteFileAtomically(RunLogFile(program), text);
}

}  // namespace tessarik
