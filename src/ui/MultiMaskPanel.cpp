/*
 * Handles the multi-mask window: its OK and Cancel buttons settle the right list against the
 * stored mask set and close the window, and any other sender opens it.
 */
#include "ui/MultiMaskPanel.h"

#include "job/MultiMask.h"
#include "job/Program.h"
#include "ui/MainProgram.h"

namespace tessarik {

namespace {

enum : int { kTxtMultiMaskCaption = 156 };

}  // namespace

void ShowMultimask(Program& program, Control* sender) {
  WindowControls& w = program.controls.window;
  MultiMaskState& state = program.window.multiMask;
  if (sender == &w.MultiOKBtn || sender == &w.MultiCancelBtn) {
    if (sender == &w.MultiOKBtn) {
      state.maskSet = state.right;
      state.nextIndex = 0;
    } else {
      state.right = state.maskSet;
    }
    // Both buttons run this after the set is settled, so MultiChk is enabled by the set as
    // accepted or restored.
    EnableMultiChk(program);
    ClosePanelWindow(program, PanelWindow::MultiMask, w.MultiPanel.name);
    return;
  }
  if (state.left.empty()) MultiTypeSelect(program, nullptr);
  OpenPanelWindow(program, PanelWindow::MultiMask, w.MultiPanel.name, program.Txt(kTxtMultiMaskCaption));
}

}  // namespace tessarik
