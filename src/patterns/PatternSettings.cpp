/*
 * Gives the shift bar's maximum from the cell aspect; an aspect and its reciprocal give the same
 * maximum.
 */
#include "patterns/PatternSettings.h"

#include <algorithm>

#include "core/Arith.h"

namespace tessarik {

// Aspect 2 or 0.5 gives max(4, 16) = 16; aspect 1 gives 8.
int ShiftMaximum(float aspect) { return Round(std::max(8.0 / aspect, 8.0 * aspect)); }

}  // namespace tessarik
