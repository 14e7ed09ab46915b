// The match table of the last run: one line per drawn cell, for scripts that look at what was
// chosen where (the command line's `match --csv`).
#pragma once

#include <string>

namespace tessarik {

struct Program;

// One line per cell of the layout, CR LF: cell number, column, row (both from 1), the rank the cell
// uses, its tile, that rank's distance, and the tile's file name. Patterns that rank no candidates
// (circles, spirals, hexagons: each cell's tile is chosen as it is drawn) leave rank and distance
// empty and give the tile the cell was drawn with. The candidate table is read only where it
// covers the cell, so a table left by another pattern's run is never read past its end.
std::string MatchTableCsv(const Program& program);

}  // namespace tessarik
