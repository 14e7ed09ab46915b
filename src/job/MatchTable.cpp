/*
 * Builds a CSV text with one line per layout cell, giving its position and the tile it got. When
 * the candidate table ranks more than one candidate, each line also carries the recorded rank and
 * distance. Otherwise the tile comes from the plan's chosen tiles.
 */
#include "job/MatchTable.h"

#include <filesystem>

#include "core/Format.h"
#include "job/Program.h"

namespace tessarik {

std::string MatchTableCsv(const Program& program) {
  const CandidateTable& table = program.plan.candidates;
  const std::vector<int>& chosen = program.plan.chosenTile;
  const CellLayout& layout = program.layout;
  const int tileCount = program.library.TileCount;
  // Tile numbers start at 1; a number of 0, one above TileCount or one past the path list gives an
  // empty file name.
  auto fileName = [&](int tile) {
    return tile >= 1 && tile <= tileCount && static_cast<size_t>(tile) < program.library.TilePaths.size()
               ? std::filesystem::path(program.library.TilePaths[static_cast<size_t>(tile)]).filename().string()
               : std::string();
  };
  std::string csv;
  for (int j = 1; j <= layout.Count(); ++j) {
    const LayoutCell& at = layout.cells[static_cast<size_t>(j)];
    // The table is used only if it holds several ranks and covers cell j; otherwise the
    // chosen-tile branch below runs.
    if (table.Ranks() > 1 && j < table.Cells()) {
      const int rank = table.RecordedRank(j);
      // A recorded rank outside the table gives tile 0, and so an empty file name.
      const int tile = rank >= 1 && rank < table.Ranks() ? table.Tile(rank, j) : 0;
      csv += Format("%d,%d,%d,%d,%d,%d,%s\r\n", j, at.column + 1, at.row + 1, rank, tile, table.RecordedDistance(j),
                    fileName(tile).c_str());
    } else {
      // No ranked candidates: the tile each cell was drawn with (entry j of the drawn cells).
      const int tile = static_cast<size_t>(j) < chosen.size() ? chosen[static_cast<size_t>(j)] : 0;
      // The two empty fields keep the columns in line with ranked lines.
      csv += Format("%d,%d,%d,,%d,,%s\r\n", j, at.column + 1, at.row + 1, tile, fileName(tile).c_str());
    }
  }
  return csv;
}

}  // namespace tessarik
