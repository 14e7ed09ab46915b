// The print options window (`TForm2`): its controls, its two views and the state it keeps between
// calls. The models exist from program start so that the language can set the captions before the
// window is first shown; the printing code (ui/PrintOptions.h) fills the views and runs the handlers.
#pragma once

#include "forms/Controls.h"
#include "forms/WindowState.h"

namespace tessarik {

struct PrintControls {
  PrintControls() { MakeRadioGroup({&Orient1, &Orient2}); }
  PrintControls(const PrintControls&) = delete;
  PrintControls& operator=(const PrintControls&) = delete;

  Button OKBtn{"OKBtn", "OK"};
  Button CancelBtn{"CancelBtn", "Cancel"};
  CheckBox CenterBox{"CenterBox", " Center the picture"};
  CheckBox FillBox{"FillBox", " Page fill", true};
  Panel OrientationBox{"OrientationBox", "Orientation"};  // group boxes are captioned panels
  Panel PositionBox{"PositionBox", "Position and size"};
  RadioButton Orient1{"Orient1", " Landscape", true};
  RadioButton Orient2{"Orient2", " Portrait"};
  Label Label2{"Label2", "Scale"};
  Label Label4{"Label4", "Nr. of pages"};
  Label Label3{"Label3", "100%"};  // the scale's percentage
  Label Label5{"Label5", "1"};     // the number of pages
  // Disabled until the window opens, which sets its range.
  ScrollBar ScaleBar{"ScaleBar", 0, 100, 0};
  // The up-down of the pages per side: a position in a range, kept as a scroll bar's.
  ScrollBar DivsUD{"DivsUD", 1, 16, 1};

  // Every control above, in declaration order.
  std::vector<Control*> All() {
    return {&OKBtn, &CancelBtn, &CenterBox, &FillBox, &OrientationBox, &PositionBox, &Orient1,
            &Orient2, &Label2, &Label4, &Label3, &Label5, &ScaleBar, &DivsUD};
  }
};

// The print options window's views and the state it keeps between calls. Positions are in pixels of
// the window's client area; the left panel holds `PageOutline` with `Preview` above it.
struct PrintWindowState {
  static constexpr int kClientWidth = 481;
  static constexpr int kLeftPanelWidth = 284;  // also the client height once the window opens
  static constexpr int kOutlineSide = 274;     // `PageOutline` and its layers, at (5, 5)

  bool visible = false;
  bool alwaysOnTop = true;
  int clientHeight = 289;

  // `Preview`: the picture at the preview scale, from the view's top left or centred, on white.
  const Bitmap32* picture = nullptr;  // the result view's picture while the window is open
  ViewRect preview{12, 12, 260, 260};
  float previewScale = 1.0f;
  bool previewCentred = false;
  // Where the picture is drawn in `Preview` (view pixels): placed on the preview's page as the print
  // places it on the paper, so that the preview shows what will be printed.
  ViewRect previewPicture;
  Color previewBackground = kWhite;

  // `PageOutline`: its background and the two page outline layers, `Lport` and `Lland`
  // (kOutlineSide square, drawn over the background by their alpha; empty while freed).
  Color outlineBackground = MakeColor(240, 240, 240);  // the skin's button face
  Color tickColor = kWhite;          // the skin's highlight text
  Bitmap32 Lport, Lland;
  bool lportVisible = false, llandVisible = false;

  int landscapePreviewWidth = 260;
  int portraitPreviewHeight = 260;
  float initialScale = 1.0f;  // the preview scale at which the picture is 260 pixels wide
  int pagesPerSide = 1;
};

}  // namespace tessarik
