// Pattern settings of the rectangular grid: the cell aspect and the shift of every second row or
// column.
#pragma once

namespace tessarik {

struct Program;
struct Control;

// The shift bar's maximum for a cell aspect: Round(max(8 / aspect, 8 × aspect)).
int ShiftMaximum(float aspect);

// Change of ShapeBar or ShiftBar: the cell aspect, the shift maximum and the sizes.
void ShapeBarChange(Program& program, Control* sender);

}  // namespace tessarik
