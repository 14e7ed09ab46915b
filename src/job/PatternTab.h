// The handlers of the pattern tab's controls.
#pragma once

namespace tessarik {

struct Program;
struct Control;

// Change of ShapeBar or ShiftBar: the cell aspect, the shift maximum and the sizes.
void ShapeBarChange(Program& program, Control* sender);

}  // namespace tessarik
