/*
 * Handles the black-and-white analysis commands, but only while the method box selects that
 * method. It reruns the gray analysis and opens its panel window when that window is not open;
 * called from the Start button, it only reruns the analysis.
 */
#include "ui/BlackAndWhitePanel.h"

#include "engine/Matching.h"
#include "job/GrayAnalysis.h"
#include "job/Program.h"
#include "ui/MainProgram.h"

namespace tessarik {

namespace {

enum : int { kTxtBlackAndWhiteMethod = 215 };

}  // namespace

void ShowBWAnalysis(Program& program, Control* sender) {
  MainControls& c = program.controls;
  if (c.quality.MethodBox.itemIndex != kMethodBlackAndWhite) return;
  RunGrayAnalysis(program);
  if (sender == &c.info.StartBtn) return;
  // Leaves an open window as it is, so repeated clicks refresh the analysis without opening a
  // second window.
  if (program.window.panelOpen[static_cast<size_t>(PanelWindow::BlackAndWhite)]) return;
  OpenPanelWindow(program, PanelWindow::BlackAndWhite, "BlackPanel",
                  "Tessarik Pro - " + program.Txt(kTxtBlackAndWhiteMethod));
}

void RegisterBlackAndWhiteHandlers(Program& program) {
  ControlRegistry& r = program.registry;
  r.Bind("Showblackandwhiteanalysis1", Event::Click, &ShowBWAnalysis);
  r.Bind("RefreshBtn", Event::Click, &ShowBWAnalysis);
  r.Bind("RBTrueRatio", Event::Click, &ShowBWAnalysis);
  r.Bind("AutoBlend", Event::Click, &ShowBWAnalysis);
}

}  // namespace tessarik
