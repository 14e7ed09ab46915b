/*
 * Opens and closes the macro window through the shared panel-window helpers, and binds its two
 * commands together with the macro handlers from RegisterMacroHandlers.
 */
#include "ui/MacroWindow.h"

#include "job/MacroMosaics.h"
#include "job/Program.h"
#include "ui/MainProgram.h"

namespace tessarik {

namespace {

enum : int { kTxtMacroCaption = 213 };

}  // namespace

void ShowMacro(Program& program, Control* sender) {
  MacroControls& m = program.controls.macro;
  if (sender == &m.MacroCancelBtn) {
    ClosePanelWindow(program, PanelWindow::Macro, m.MacroPanel.name);
    return;
  }
  // A second click on the menu item while the window shows does nothing, so UpdateMacroData does
  // not refresh an open panel.
  if (program.window.panelOpen[static_cast<size_t>(PanelWindow::Macro)]) return;
  UpdateMacroData(program);
  OpenPanelWindow(program, PanelWindow::Macro, m.MacroPanel.name, program.Txt(kTxtMacroCaption));
}

void RegisterMacroWindow(Program& program) {
  ControlRegistry& r = program.registry;
  r.Bind("Showmacrocontrols1", Event::Click, &ShowMacro);
  r.Bind("MacroCancelBtn", Event::Click, &ShowMacro);
  RegisterMacroHandlers(program);
}

}  // namespace tessarik
