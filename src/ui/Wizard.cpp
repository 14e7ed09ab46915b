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
constexpr int kPercentUnit = 5;   // per cent per step of WizBlendBar and WizColBar (and of BlendBar, ColzBar)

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
  // The wizard starts from the present settings, so that switching it on changes nothing a run
  // uses beyond what its own steps can show.
  WizardControls& w = c.wizard;
  w.WizCellsizeBar.SetPosition(Round(c.quality.CellsizeBar.position / static_cast<double>(kCellsizeUnit)));
  w.WizAmountBar.SetPosition(Round(c.quality.AmountBar.position / static_cast<double>(kAmountUnit)));
  w.WizBlendBar.SetPosition(c.color.BlendBox.checked ? c.color.BlendBar.position : 0);
  w.WizColBar.SetPosition(c.color.ColBox.checked ? c.color.ColzBar.position : 0);
  WizBarChange(program, nullptr);
}

void WizBarChange(Program& program, Control* /*sender*/) {
  MainControls& c = program.controls;
  WizardControls& w = c.wizard;
  w.WizSizeLbl.caption = Format("%d pixels", w.WizCellsizeBar.position * kCellsizeUnit);
  w.WizAmountLbl.caption =
      Format("%d %s", w.WizAmountBar.position * kAmountUnit, Lower(program.Txt(kTxtPictures)).c_str());
  w.WizBlendLbl.caption = Format("%d%s", w.WizBlendBar.position * kPercentUnit, "%");
  w.WizColLbl.caption = Format("%d%s", w.WizColBar.position * kPercentUnit, "%");

  // SetPosition keeps every value inside its bar's range (a stone-mode cell size, an adaptive
  // pattern's smallest amount).
  c.quality.CellsizeBar.SetPosition(w.WizCellsizeBar.position * kCellsizeUnit);
  c.quality.AmountBar.SetPosition(w.WizAmountBar.position * kAmountUnit);
  c.color.BlendBar.SetPosition(w.WizBlendBar.position);
  c.color.ColzBar.SetPosition(w.WizColBar.position);
  c.color.BlendBox.checked = w.WizBlendBar.position > 0;
  c.color.ColBox.checked = w.WizColBar.position > 0;

  // What moving those bars by hand runs: the size handlers (the amount's runs the cell size's
  // QualityChange too), then the colour labels.
  AmountBarChange(program, &c.quality.AmountBar);
  QualityBarChange(program, &c.color.BlendBar);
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
