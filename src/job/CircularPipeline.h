// The circular pipeline: what Start does for circles, the spiral and hexagons. Every cell is
// measured, matched and drawn at once through the cell's shape; the result is exactly the mosaic
// area.
#pragma once

#include "patterns/Circulars.h"

namespace tessarik {

struct Program;

void CircularMosaic(Program& program, CircularKind kind);

// The pattern sliders as the controls give them now (with the angle mode).
CircularPattern ResolveCircularPattern(const Program& program);

// The hexagon lattice for the crop view picture as it is now: built again when it was built for
// another picture size or other slider values (so that no row or column it lacks is read).
void EnsureHexLattice(Program& program);

}  // namespace tessarik
