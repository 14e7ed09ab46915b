// A tile plan: what matching decided for the cells of a run's cell layout. Rendering, the run log,
// the reports, substitution, the paintbrush and macro parts read it; whoever runs the matching owns
// it (the program its last run's, an adaptive level its own, a macro part its own).
//
// Render positions are 1..cells (entry 0 of every array carries nothing): position i draws layout
// cell cellOrder[i] with tile chosenTile[i] (tile 0: no tile). Matching fills position i for cell
// i; the final sort then groups the positions by tile, carrying the cell order along.
#pragma once

#include <vector>

#include "engine/CandidateTable.h"

namespace tessarik {

struct TilePlan {
  std::vector<int> chosenTile;
  std::vector<int> cellOrder;
  std::vector<int> drawnMarks;  // 1 at the positions the last render drew
  CandidateTable candidates;    // every cell's ranked tiles and the rank it uses

  // The plan of no cell: one (unused) entry each and a 1 × 1 candidate table, what a run leaves
  // when it could not allocate its arrays.
  void Shrink() {
    chosenTile.assign(1, 0);
    cellOrder.assign(1, 0);
    drawnMarks.assign(1, 0);
    candidates = CandidateTable();
    candidates.Resize(1, 1);
  }
};

}  // namespace tessarik
