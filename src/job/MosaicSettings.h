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

#include "engine/RunSettings.h"
#include "imaging/Bitmap32.h"

namespace tessarik {

struct Program;
struct Control;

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
  bool generatingAdaptive = false;  // the adaptive pattern is being generated
  // The circular patterns' centre, as fractions of the crop view picture's width and height.
  double patternCentreX = 0.5, patternCentreY = 0.5;
  SettingsSnapshot snapshot{};      // the snapshot taken by the last run
};

// Change handlers (bound to the controls in the program's event table).
void QualityChange(Program& program, Control* sender);
void SizeChange(Program& program);

// srcW, srcH := the working source's size, then the sizes and tile-sheet labels, the zoom, the cell
// colours and the source colour chart.
void UpdateSourceData(Program& program);
// The height of an adaptive mosaic area mosW wide: the crop's aspect (the source's standard
// shape before there is one).
int AdaptiveMosaicHeight(const Program& program, int mosW);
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

// BackColorBtn or GridColorBtn: the colour dialog (when `askUser`), then the shape beside the
// button and the background or grid colour. Without `askUser` the dialog's current colour is taken.
void CreateColorGlyph(Program& program, Control* sender, bool askUser = true);

// BackgroundBox: unchecked, the background returns to white.
void SetBackgroundColor(Program& program, Control* sender);

}  // namespace tessarik
