// Pattern settings of the rectangular grid: the cell aspect and the shift of every second row or
// column.
#pragma once

namespace tessarik {

// The shift bar's maximum for a cell aspect: Round(max(8 / aspect, 8 × aspect)).
int ShiftMaximum(float aspect);

}  // namespace tessarik
