// The self-test behind the hidden button `Button3`: ten rounds that set every option to random
// values through the controls' own handlers and write a picture per round, to exercise the option
// handlers with combinations nobody would choose by hand.
#pragma once

namespace tessarik {

struct Program;
struct Control;

constexpr int kSelfTestRounds = 10;

// Each round sets the option check boxes (tabs Quality, Color, Masks, Pattern, Special) to random
// states, MethodBox to one of its first three items, PaperBox to one of its first four, MskCombo
// and TxtCombo to one of their items except the last, and each option scroll bar to its minimum
// plus a random 0..max - 2 (kept at the maximum beyond it), running each control's change handler
// as a user's change would. It then writes the picture as 24-bit JPEG to
// "Temp/Automatic_001.jpg" .. "Temp/Automatic_010.jpg" relative to the current directory (the
// folder is created when missing): the result view's for File > Save mosaic, the paintbrush
// view's for File > Save paintbrush, and from the button an empty picture, written as one white
// pixel since a JPEG file holds at least one. No mosaic is built. A handler that fails (throws)
// or a write failure is shown, naming the round and the control, and ends the test.
void Testing(Program& program, Control* sender);

}  // namespace tessarik
