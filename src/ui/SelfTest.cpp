#include "ui/SelfTest.h"

#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/Format.h"
#include "imaging/Functions32.h"
#include "imaging/PictureIO.h"
#include "job/Program.h"
#include "ui/SaveResult.h"

namespace tessarik {

namespace {

// The check boxes of the option tabs, in the order the tabs show them.
std::vector<CheckBox*> OptionCheckBoxes(MainControls& c) {
  return {&c.quality.HighQBox,  &c.color.ColBox,        &c.color.LumBox,       &c.color.BlendBox,
          &c.color.BlurBox,     &c.color.GridBox,       &c.color.BackgroundBox, &c.masks.MaskBox,
          &c.masks.OverBox,     &c.masks.ResMaskBox,    &c.masks.RotMaskBox,   &c.masks.AlsoBox,
          &c.masks.AltBox,      &c.masks.MultiChk,      &c.masks.TxtBox,       &c.masks.ShadBox,
          &c.pattern.RandBox,   &c.pattern.RandSeqBox,  &c.pattern.SmartRB,    &c.pattern.RedrawBox,
          &c.special.MosaCkBox, &c.special.SingleBox,   &c.special.AutoBox,    &c.special.SourceBox};
}

// The scroll bars of the option tabs, in the order the tabs show them.
std::vector<ScrollBar*> OptionScrollBars(MainControls& c) {
  return {&c.quality.AmountBar,      &c.quality.CellsizeBar,     &c.quality.DistBar,
          &c.quality.QBar,           &c.quality.MaskSizeBar,     &c.color.ColzBar,
          &c.color.BlendBar,         &c.masks.AngBar1,           &c.masks.AngBar2,
          &c.masks.AngBar3,          &c.masks.TransBar3,         &c.masks.SizeBar3,
          &c.masks.ShadeSizeBar,     &c.masks.ShadeDepthBar,     &c.pattern.ShapeBar,
          &c.pattern.ShiftBar,       &c.pattern.DensityBar,      &c.pattern.RandomBar,
          &c.pattern.NestBar,        &c.pattern.AccuBar,         &c.pattern.CircAmountBar,
          &c.pattern.CircDensityBar, &c.pattern.CircBalanceBar,  &c.pattern.CircAngleBar,
          &c.special.MosBar,         &c.special.ThresholdBar};
}

// One round of random changes. Each is a user's change: the model takes the value, then the
// handler bound to the event runs. `changing` names the control being changed, for the report of a
// handler that fails.
void RandomRound(Program& program, std::string& changing) {
  MainControls& c = program.controls;
  RandomGenerator& random = program.random;
  auto apply = [&](Control& control, int value, Event event) {
    changing = control.name;
    (void)SetControlValue(control, value);
    Dispatch(program, control.name, event);
  };
  for (CheckBox* box : OptionCheckBoxes(c)) apply(*box, random(2), Event::Click);
  apply(c.quality.MethodBox, random(3), Event::Change);
  apply(c.quality.PaperBox, random(4), Event::Change);
  for (ComboBox* list : {&c.masks.MskCombo, &c.masks.TxtCombo}) {
    apply(*list, random(static_cast<int>(list->items.size()) - 1), Event::Change);
  }
  for (ScrollBar* bar : OptionScrollBars(c)) apply(*bar, bar->min + random(bar->max - 1), Event::Change);
}

}  // namespace

void Testing(Program& program, Control* sender) {
  Bitmap32 picture;
  if (sender == &program.controls.menus.Savemosaic1) {
    picture = program.status.resultView;
  } else if (sender == &program.controls.window.Savepaintbrush1) {
    picture = program.window.paintView;
  }
  if (picture.Empty()) picture.SetSize(1, 1, ColorToPixel(kWhite));
  picture = ToBitmap32(ToBitmap24(picture));

  const std::filesystem::path folder = "Temp";
  std::error_code error;
  std::filesystem::create_directories(folder, error);  // a failure shows in the first write
  for (int round = 1; round <= kSelfTestRounds; ++round) {
    std::string changing;
    try {
      RandomRound(program, changing);
    } catch (const std::exception& failure) {
      // What the test is for: a combination of options that a handler cannot take.
      program.host.ShowMessage(Format("Self-test round %d, %s: %s", round, changing.c_str(), failure.what()),
                               MessageIcon::Error, MessageButtons::Ok);
      return;
    }
    const std::filesystem::path file = folder / Format("Automatic_%3.3d.jpg", round);
    const Status written = WriteJpeg(file, picture, kSaveJpegQuality, program.window.printDensity);
    if (!written) {
      ShowError(program.host, written.error());
      return;
    }
  }
}

}  // namespace tessarik
