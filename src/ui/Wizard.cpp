#include "ui/Wizard.h"

#include <algorithm>

#include "core/Arith.h"
#include "core/Format.h"
#include "job/MosaicSettings.h"
#include "job/Program.h"
#include "ui/MainProgram.h"
#include "ui/StartLists.h"

namespace tessarik {

namespace {

constexpr int kTxtPictures = 9;
constexpr int kPaperA4 = 0;
constexpr int kPaperA3 = 1;  // the wizard's largest sizes need the A3 ranges
constexpr int kCellsizeUnit = 4;  // pixels per step of WizCellsizeBar
constexpr int kAmountUnit = 2;    // pictures per step of WizAmountBar
constexpr int kPercentUnit = 5;   // per cent per step of BlendBar and ColzBar
constexpr int kWizardFactor = 5;  // BlendBar and ColzBar steps per step of WizBlendBar and WizColBar

using StepHandler = void (*)(Program&, Control*);
constexpr StepHandler kStepHandlers[3] = {&StepOne, &StepTwo, &StepThree};

// Opening step `open` rolls up the two others without running their handlers, then attaches them.
void OpenOnly(Program& program, int open) {
  WizardState& wizard = program.window.wizard;
  if (wizard.rolledUp[static_cast<size_t>(open)]) return;
  for (size_t step = 0; step < 3; ++step) {
    if (static_cast<int>(step) == open) continue;
    wizard.rolledUp[step] = true;
    wizard.handlerAttached[step] = true;
  }
}

int StepOf(const Program& program, const Control* sender) {
  const WizardControls& w = program.controls.wizard;
  if (sender == &w.Step1Panel) return 0;
  if (sender == &w.Step2Panel) return 1;
  if (sender == &w.Step3Panel) return 2;
  return -1;
}

}  // namespace

bool WizardOn(const Program& program) { return program.controls.menus.StartWizard1.checked; }

void SelectWizard(Program& program, Control* /*sender*/) {
  MainControls& c = program.controls;
  MenuItem& item = c.menus.StartWizard1;
  item.checked = !item.checked;
  c.wizard.WizPanel.visible = item.checked;
  program.window.wizard.optionTabsVisible = !item.checked;
  c.quality.PaperBox.SetItemIndex(item.checked ? kPaperA3 : kPaperA4);
  PaperBoxChange(program, &c.quality.PaperBox);
  if (!item.checked) {
    // The information labels follow the smaller paper's ranges.
    QualityChange(program, nullptr);
    return;
  }
  // The wizard's sliders stand as near the present settings as their steps allow, but nothing is
  // written: the user's values stay until a wizard slider is moved.
  WizardControls& w = c.wizard;
  w.WizCellsizeBar.SetPosition(Round(c.quality.CellsizeBar.position / static_cast<double>(kCellsizeUnit)));
  w.WizAmountBar.SetPosition(Round(c.quality.AmountBar.position / static_cast<double>(kAmountUnit)));
  w.WizBlendBar.SetPosition(Round(c.color.BlendBar.position / static_cast<double>(kWizardFactor)));
  w.WizColBar.SetPosition(Round(c.color.ColzBar.position / static_cast<double>(kWizardFactor)));
  WriteWizardLabels(program);
}

void WriteWizardLabels(Program& program) {
  MainControls& c = program.controls;
  WizardControls& w = c.wizard;
  w.WizSizeLbl.caption = Format("%d pixels", c.quality.CellsizeBar.position);
  w.WizAmountLbl.caption = Format("%d %s", c.quality.AmountBar.position, Lower(program.Txt(kTxtPictures)).c_str());
  // The blend and recolour labels give the strength the Color tab's bars stand for (5 % a step),
  // and say when blending or colorizing is switched off, since the wizard hides those boxes.
  auto strength = [](const ScrollBar& bar, const CheckBox& box) {
    return Format("%d%%%s", bar.position * kPercentUnit, box.checked ? "" : " (off)");
  };
  w.WizBlendLbl.caption = strength(c.color.BlendBar, c.color.BlendBox);
  w.WizColLbl.caption = strength(c.color.ColzBar, c.color.ColBox);
}

void WizBarChange(Program& program, Control* /*sender*/) {
  MainControls& c = program.controls;
  WizardControls& w = c.wizard;
  // SetPosition keeps every value inside its bar's range (a stone-mode cell size, an adaptive
  // pattern's smallest amount, the blend and recolour bars' 20 steps).
  c.quality.CellsizeBar.SetPosition(w.WizCellsizeBar.position * kCellsizeUnit);
  c.quality.AmountBar.SetPosition(w.WizAmountBar.position * kAmountUnit);
  c.color.BlendBar.SetPosition(w.WizBlendBar.position * kWizardFactor);
  c.color.ColzBar.SetPosition(w.WizColBar.position * kWizardFactor);

  // What moving those bars by hand runs: the size handlers (the amount's runs the cell size's
  // QualityChange too), then the colour labels.
  AmountBarChange(program, &c.quality.AmountBar);
  QualityBarChange(program, &c.color.BlendBar);
  WriteWizardLabels(program);
}

void StepOne(Program& program, Control* /*sender*/) { OpenOnly(program, 0); }
void StepTwo(Program& program, Control* /*sender*/) { OpenOnly(program, 1); }

void StepThree(Program& program, Control* /*sender*/) {
  if (program.window.wizard.rolledUp[2]) return;
  OpenOnly(program, 2);
  program.controls.wizard.Step4Lbl.visible = true;
}

void StepPanelClick(Program& program, Control* sender) {
  const int step = StepOf(program, sender);
  if (step < 0) return;
  WizardState& wizard = program.window.wizard;
  const size_t i = static_cast<size_t>(step);
  wizard.rolledUp[i] = !wizard.rolledUp[i];
  if (wizard.handlerAttached[i]) kStepHandlers[i](program, sender);
}

void StartWizardAtStart(Program& program, Control* /*sender*/) {
  // The pair is set from the store during start-up; only a user's later choice is written.
  if (!program.window.activated) return;
  StoreMainValue(program, "Wizard", program.controls.wizard.WizBox.checked ? 1 : 0);
}

void RegisterWizardHandlers(Program& program) {
  ControlRegistry& r = program.registry;
  r.Bind("StartWizard1", Event::Click, &SelectWizard);
  for (const char* name : {"WizCellsizeBar", "WizAmountBar", "WizBlendBar", "WizColBar"}) {
    r.Bind(name, Event::Change, &WizBarChange);
  }
  for (const char* name : {"Step1Panel", "Step2Panel", "Step3Panel"}) r.Bind(name, Event::Click, &StepPanelClick);
  r.Bind("WizBox", Event::Click, &StartWizardAtStart);
  r.Bind("NormalBox", Event::Click, &StartWizardAtStart);
  r.Bind("WizSourceBtn", Event::Click, &NewSource);
}

}  // namespace tessarik
