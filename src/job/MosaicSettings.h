// Mosaic settings: the quantities derived from the option controls, the change handlers that keep
// them and the information labels current, and the 59-value settings snapshot.
//
// The options themselves are the control models of MainControls (a scroll bar's position, a check
// box's state); this unit derives everything else from them. Rounding is Round (halves to even);
// the size factor, density factor and cell aspect are single precision.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "imaging/Bitmap32.h"

namespace tessarik {

struct Program;
struct Control;

// Quantities derived from the options and the working source's size.
struct GridQuantities {
  // read by QualityChange
  int lumWindow = 80;        // 10 × QBar
  int variety = 6;           // V, the DistBar position
  int jitter = 0;            // RandomBar when RandBox is checked
  float density = 1.0f;      // d, the random grid's density factor
  int threshold = 200;       // source-mask threshold 0..250
  // read by ReadShadeGauges
  int colorizeWeight = 204;  // 255 = no colorizing, 0 = the cell colour
  int blendWeight = 204;
  float sizeFactor = 1.0f;   // SF
  int shadowSize = 2;        // blur radius of the shadow picture
  int shadowDepth = 3;       // horizontal and vertical shadow offset
  int margin = 8;            // free border around every cell and the mosaic
  // computed by SizeChange
  int srcW = 0, srcH = 0;    // the working source's size
  int cellW = 0, cellH = 0;
  int cols = 0, rows = 0;
  int mosW = 0, mosH = 0;
  int resultW = 0, resultH = 0;
  double estimate = 0;       // megabytes of the mosaic area
  int printWidthCm = 0, printHeightCm = 0;
  std::string paperClass = "A5";
};

// 59 values numbered 1..59; entry 0 is unused.
using SettingsSnapshot = std::array<int, 60>;

// Settings state held beside the controls.
struct MosaicSettings {
  GridQuantities grid;
  float cellAspect = 1.0f;          // width / height of a rectangular cell
  Color backgroundColor = kWhite;   // behind the tiles when BackgroundBox is checked
  Color gridColor = kWhite;         // grid lines when GridBox is checked
  Color colorDialogColor = kWhite;  // the colour dialog's current colour
  bool applyingSnapshot = false;    // read by the colour buttons
  bool adaptiveFlag = false;        // adaptive patterns are on
  // The circular patterns' centre, as fractions of the crop view picture's width and height.
  double patternCentreX = 0.5, patternCentreY = 0.5;
  SettingsSnapshot snapshot{};      // the snapshot taken by the last run
};

// Change handlers (bound to the controls in the program's event table).
void QualityChange(Program& program, Control* sender);
void SizeChange(Program& program);
void ReadShadeGauges(Program& program);
void PaperBoxChange(Program& program, Control* sender);
void QualityBarChange(Program& program, Control* sender);
void AngBarChange(Program& program, Control* sender);
void MaskSizeBarChange(Program& program, Control* sender);
void MosaSizeChange(Program& program, Control* sender);
void AmountBarChange(Program& program, Control* sender);
void NestBarChange(Program& program, Control* sender);
void SaveMosaicData(Program& program, Control* sender);     // toggles stone mode
void SetSaveMosaicData(Program& program, Control* sender);  // toggles "Save mosaic data"

bool StoneMode(const Program& program);

// The size panel's text for an estimate in megabytes, after the word `word`.
std::string EstimateText(const std::string& word, double estimate);

// The paper class name of a mosaic area ("A5" ... "XXL") at 300 dots per inch.
std::string PaperClassName(int mosW, int mosH);

SettingsSnapshot TakeSnapshot(Program& program);
void ApplySnapshot(Program& program, const SettingsSnapshot& snapshot);

// Colour code of snapshot value 53: "1RRRGGGBBB" read as an integer (white = 1255255255).
int EncodeColor(Color color);
// nullopt when the code is not of that form or a component exceeds 255.
std::optional<Color> DecodeColor(int code);

}  // namespace tessarik
