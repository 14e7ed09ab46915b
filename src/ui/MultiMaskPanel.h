#pragma once


namespace tessarik {

struct Program;
struct Control;

// MultiMaskBtn opens the multi-mask window (unless it is open), filling the lists first when they
// are empty. MultiOKBtn makes the right list the set, MultiCancelBtn rebuilds the right list from
// the set; both then enable MultiChk by the set's size and close the window.
void ShowMultimask(Program& program, Control* sender);

}  // namespace tessarik
