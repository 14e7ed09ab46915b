// The print options window's controls whose captions come from the text table. The window itself
// (its preview, scale bar and page count) is built by the printing code; these models exist from
// program start so that the language can set their captions before the window is first shown.
#pragma once

#include "forms/Controls.h"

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

  // Every control above, in declaration order.
  std::vector<Control*> All() {
    return {&OKBtn, &CancelBtn, &CenterBox, &FillBox, &OrientationBox, &PositionBox,
            &Orient1, &Orient2, &Label2, &Label4};
  }
};

}  // namespace tessarik
