// The start wizard: a simpler face of the option tabs for new users. Its panel takes the place of
// the option tabs; three roll-up steps choose the source picture, the mosaic size and two colour
// settings, and its four sliders write the real settings (cell size, pictures across, blend and
// colorize). The wizard is on while Special functions > Start Wizard is checked.
#pragma once

namespace tessarik {

struct Program;
struct Control;

// Whether the wizard panel is shown in place of the option tabs.
bool WizardOn(const Program& program);

// Special functions > Start Wizard: switches the wizard on or off. On, the panel replaces the
// option tabs, the paper class becomes "A3" and the wizard's sliders stand as near the present
// settings as their steps allow, without writing anything back; the labels tell the settings. Off, the option tabs come back with paper "A4". The ranges of the size bars follow the paper.
void SelectWizard(Program& program, Control* sender);

// The wizard's four labels from the settings they stand for: the cell size in pixels, the pictures
// across, and the blend and recolour strengths the run uses (BlendBar and ColzBar at 5 % a step,
// "(off)" while BlendBox or ColBox is unchecked).
void WriteWizardLabels(Program& program);

// Any of the four wizard sliders moved: CellsizeBar = 4 × cell size step, AmountBar = 2 × pictures
// step, BlendBar and ColzBar = 5 × the blend and recolour steps, each kept inside its bar's range
// (BlendBox and ColBox stay as they are); then the settings handlers of those bars and the labels.
void WizBarChange(Program& program, Control* sender);

// A step's section was rolled up or opened. Opening one rolls up the other two (an accordion),
// and then attaches the other steps' handlers; step 3 also shows the "press Start" line.
void StepOne(Program& program, Control* sender);
void StepTwo(Program& program, Control* sender);
void StepThree(Program& program, Control* sender);
// A click on a step's title: its section rolls up or opens, and its handler runs when attached.
void StepPanelClick(Program& program, Control* sender);

// WizBox or NormalBox clicked: once the window has been activated, the start mode is stored
// (`Wizard`).
void StartWizardAtStart(Program& program, Control* sender);

// Binds the wizard's controls and Special functions > Start Wizard.
void RegisterWizardHandlers(Program& program);

}  // namespace tessarik
