#pragma once

namespace tessarik {

struct Program;
struct Control;

// Special functions > Show macro controls opens the macro window (caption: text table entry 213)
// with the estimates of the current grid; its "Return" button puts the panel back and closes it.
void ShowMacro(Program& program, Control* sender);

// Binds the macro window's commands and change handlers.
void RegisterMacroWindow(Program& program);

}  // namespace tessarik
