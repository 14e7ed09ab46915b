// The main window's own state: start-up flags, the views' geometry and layers, the panel windows,
// the status figures and the skin. The front end keeps the views' client sizes and scroll offsets
// current; the core's handlers compute scales, frames and layers from them and the front end draws
// what they leave here.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "imaging/Bitmap32.h"

namespace tessarik {

// A rectangle in view or picture pixels.
struct ViewRect {
  int left = 0, top = 0, width = 0, height = 0;
  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  bool Empty() const { return width <= 0 || height <= 0; }
  bool operator==(const ViewRect&) const = default;
};

enum class ViewCursor { Arrow, HandPoint };

// The result view `Viewer32`.
struct ResultViewState {
  int clientWidth = 0, clientHeight = 0;      // the view's client size
  int viewportWidth = 0, viewportHeight = 0;  // the part of the client that shows the picture
  int offsetX = 0, offsetY = 0;               // the picture's position in the view; <= 0 when scrolled
  double scale = 1.0;
  ViewCursor cursor = ViewCursor::Arrow;
  bool editPosVisible = false;  // the cell-position marker of tile editing
  int editPosX = 0, editPosY = 0;  // the marker's top-left corner in result picture pixels
};

// The source thumbnail `ImgSource32`: the source preview, layer 1 (the crop frame, source-sized)
// and layer 2 (the green locator, in view pixels).
struct SourceThumbnailState {
  int clientWidth = 0, clientHeight = 0;
  ViewRect pictureRect;  // where the thumbnail shows its picture
  Bitmap32 preview;      // the source, or the source over a chessboard when it has transparency
  Bitmap32 overlayLayer;
  Bitmap32 locatorLayer;
  bool locatorVisible = false;
};

// The crop view `ImgEnCrop`: the crop view picture as bottom layer, the pattern preview and the
// texture preview above it, and the user's selection in crop view picture pixels.
struct CropViewState {
  int clientWidth = 0, clientHeight = 0;
  Bitmap32 picture;  // the source fitted into the view (opaque)
  // The picture as fitted, before the brightness, contrast and saturation preview adjusted it, so
  // that moving those bars again starts from it rather than from an adjusted picture.
  Bitmap32 unadjusted;
  bool hasSelection = false;
  ViewRect selection;
  Bitmap32 patternLayer;
  int patternOpacity = 255;
  bool patternVisible = false;
  Bitmap32 textureLayer;
  int textureOpacity = 255;
  bool textureVisible = false;
  double idealZoom = 0;  // the zoom at which the whole source fits the view
  Color background = kWhite;
};

// The post-process view `PostImgView`: the result reduced to fit the view (base), the colorize
// layer and the blend layer above it, each with its opacity (0..255), centred in the view.
struct PostProcessViewState {
  int clientWidth = 0, clientHeight = 0;
  ViewRect fitted;  // where the layers are drawn
  Bitmap32 base, colorize, blend;
  Bitmap32 fittedResult;  // the base as made from the result, before ContrastBar2's contrast
  int colorizeOpacity = 0, blendOpacity = 0;
};

// The multi-mask window: the offered files (left list), the set being edited (right list) and the
// set the renderer uses, all full paths; overlays (" 32 Bit") or masks (" Alpha").
struct MultiMaskState {
  bool overlays = true;
  std::vector<std::string> left;
  std::vector<std::string> right;
  std::vector<std::string> maskSet;
  int nextIndex = 0;  // during a run: the set entry the next filled cell uses
};

// The macro window: the preview `MacroImg` with the part grid as a layer above it, where the
// window's parts lie (panel pixels) and the marks of HorLbl and VerLbl.
struct MacroViewState {
  Bitmap32 preview;       // the source resampled to the preview's size
  Bitmap32 grid;          // the part grid, the preview's size
  int gridOpacity = 128;  // of 255
  ViewRect image, sizeBar, sizeLabel, vertBar, horzBar, verLabel, horLabel;
  bool acrossComplete = false, downComplete = false;  // HorLbl, VerLbl: check mark (true) or cross
  Bitmap32 horMark, verMark;
};

// The pictures of the black-and-white window: the histograms (`Hist32`, its size kept by the front
// end and cleared to the result view's background), the grey scale (`Gray32`) and the
// reconstruction (`Recon32`).
struct BlackWhiteViews {
  int histogramWidth = 390, histogramHeight = 150;
  Color background = kWhite;
  Bitmap32 histogram, grayScale, reconstruction;
};

// The windows that show a panel of a hidden tab.
enum class PanelWindow { Library, Defaults, MultiMask, Macro, BlackAndWhite };
inline constexpr int kPanelWindowCount = 5;

// The library creation window's lists and the state of its scan and analysis.
struct LibraryCreationState {
  std::vector<std::string> ListBox2;        // the pictures found, absolute paths in the order found
  std::vector<std::string> LibFolderFiles;  // their file names, in the same order
  std::string scannedFolder;                // the folder last scanned ("" before the first scan)
  bool scannedSubfolders = false;           // SubBox as it was for that scan
  int scannedCount = 0;
  bool scanning = false;        // a scan is in progress: no second one starts
  bool analysing = false;       // an analysis runs (AnaDirBtn shows its stop caption)
  bool stopRequested = false;   // AnaDirBtn was pressed again while measuring
  bool copying = false;         // resized copies are being written
  bool namePromptOpen = false;  // no second name prompt
  Bitmap32 LibPic32;            // the preview of the copies' shape
};

// The start wizard's three roll-up steps: which are rolled up and which have their roll-state
// handler attached (step 1 alone at first; the others get theirs when step 1 is first opened).
struct WizardState {
  std::array<bool, 3> rolledUp{true, true, true};
  std::array<bool, 3> handlerAttached{true, false, false};
  bool optionTabsVisible = true;  // `PageControl2`: hidden while the wizard panel takes its place
};

// The about box `TForm3`: shown or hidden, its caption, the version label and its client size.
struct AboutBoxState {
  bool visible = false;
  std::string caption = "About Tessarik Pro";
  std::string versionLabel = "Tessarik Pro v8.3 build 110";
  int clientWidth = 324, clientHeight = 62;
};

struct WindowState {
  bool creating = true;   // during FormCreate
  bool activated = false;  // the first activation has run
  bool insertMode = true;  // paintbrush: insert (true) or overwrite
  double fitScale = 0;     // the scale at which the result fits the result view
  int workingSetMB = 0, availableMB = 0;
  int datePanelWidth = 168;
  int skin = 0;
  int startClientWidth = 1022, startClientHeight = 701;
  // The designed widths of BasicPanel, MacroPanel, BlackPanel, MergePanel, DefaultPanel.
  std::array<int, 5> panelWidths{360, 420, 420, 360, 420};
  std::array<bool, kPanelWindowCount> panelOpen{};
  int saveFilterIndex = 3;  // the save dialog's filter position, kept between saves
  int printDensity = 300;   // dots per inch of written and printed pictures
  bool ended = false;       // the program was asked to end
  std::string openDialogFolder;       // where the picture open dialog starts
  std::string libraryCreationFolder;  // the folder list of library creation

  ResultViewState result;
  BlackWhiteViews blackWhite;
  SourceThumbnailState thumbnail;
  CropViewState crop;
  Bitmap32 sourceChart;  // `ImgSrc32`: the source's cell colours on the Cb/Cr plane
  int sourceChartSize = 150;  // `ImgSrc32`'s width; the front end keeps it current
  Bitmap32 libraryChart;      // `ImgLib32`: the library's tile colours, the same kind of chart
  Bitmap32 paintView;    // the paintbrush view's picture
  Bitmap32 maskPreview;  // `MaskImage`: the current mask or overlay as loaded, transparent parts white
  PostProcessViewState post;
  MultiMaskState multiMask;
  LibraryCreationState libraryCreation;
  MacroViewState macro;
  WizardState wizard;
  AboutBoxState about;
};

}  // namespace tessarik
