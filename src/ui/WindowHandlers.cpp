/*
 * Binds the main window's own buttons and menu items to their handlers, then has each window
 * layer's register function bind its own controls into the same registry of the program.
 */
#include "ui/WindowHandlers.h"

#include "job/Program.h"
#include "ui/About.h"
#include "ui/BlackAndWhitePanel.h"
#include "ui/HelpAndFeedback.h"
#include "ui/LibraryMaintenance.h"
#include "ui/MacroWindow.h"
#include "ui/MainProgram.h"
#include "ui/MultiMaskPanel.h"
#include "ui/PrintOptions.h"
#include "ui/ProjectFiles.h"
#include "ui/SaveResult.h"
#include "ui/SelfTest.h"
#include "ui/WebUpdate.h"
#include "ui/Wizard.h"

namespace tessarik {

void BindWindowHandlers(Program& program) {
  ControlRegistry& r = program.registry;
  r.Bind("StartBtn", Event::Click, &StartClick);
  r.Bind("PaintBox", Event::Click, &PaintBoxToggle);
  // Saving and resetting the project share one handler, as do the two save-result items below, so
  // each receives its own control as sender.
  r.Bind("Saveproject1", Event::Click, &ProjectOpenOrSave);
  r.Bind("Resettodefault1", Event::Click, &ProjectOpenOrSave);
  r.Bind("Savemosaic1", Event::Click, &SaveResult);
  r.Bind("Savepaintbrush1", Event::Click, &SaveResult);
  r.Bind("Button3", Event::Click, &Testing);
  RegisterWindowHandlers(program);
  RegisterLibraryHandlers(program);
  RegisterWizardHandlers(program);
  RegisterHelpHandlers(program);
  RegisterAboutHandlers(program);
  RegisterWebUpdateHandlers(program);
  RegisterPrintHandlers(program);
  RegisterBlackAndWhiteHandlers(program);
  // All three multi-mask buttons run ShowMultimask, which gets the clicked button as sender.
  for (const char* name : {"MultiMaskBtn", "MultiOKBtn", "MultiCancelBtn"}) r.Bind(name, Event::Click, &ShowMultimask);
  RegisterMacroWindow(program);
}

}  // namespace tessarik
