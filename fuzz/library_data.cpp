// A library's data file (the luminance index and the block means): a file that parses holds values
// the matcher can use (every rank names a tile of the library), and it reads back the same after
// being written out again. A file of L lines is read for max(0, (L - 256) / 10) pictures, the count
// a complete file of that length belongs to, so that mutations reach every part of it.
#include <algorithm>

#include "FuzzSupport.h"
#include "engine/Matching.h"
#include "library/LibraryMgt.h"

using namespace tessarik;

namespace {

constexpr int kMaxTiles = 1000;  // far more than the inputs can describe

int TileCountForLines(std::string_view text) {
  int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  if (!text.empty() && text.back() != '\n') ++lines;
  return std::clamp((lines - kLevels) / 10, 0, kMaxTiles);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(fuzz::AsText(data, size));
  TileLibrary library;
  library.name = "Fuzz.lst";
  library.SizeArrays(TileCountForLines(text));
  const TileLibrary before = library;
  const Status parsed = ParseLibraryData(text, library);
  if (!parsed) {
    FUZZ_CHECK(library == before, "a data file that fails to parse changed the record");
    return 0;
  }
  const int n = library.TileCount;

  TileLibrary again = before;
  FUZZ_CHECK(ParseLibraryData(FormatLibraryData(library), again).ok(), "the record written out does not parse");
  FUZZ_CHECK(again == library, "the record written out reads back differently");

  const Bitmap32 means = TileMeanColours(library);
  FUZZ_CHECK(means.Width() == n, "a mean colour per tile");
  if (n == 0) return 0;

  std::vector<int> distances(n + 1), positions(n + 1);
  for (const int lumWindow : {0, 3, 99}) {
    const int ranks = 2 * std::min(n, 4) + 1;
    TileMatcher matcher(library, lumWindow, ranks, distances, positions);
    for (const int level : {0, 40, 128, 255}) {
      CellSignature cell;
      cell.level = level;
      cell.blocks.green.fill(static_cast<uint8_t>(level));
      matcher.Rank(cell);
      for (int rank = 1; rank <= ranks; ++rank)
        FUZZ_CHECK(matcher.Tile(rank) >= 1 && matcher.Tile(rank) <= n, "a rank names no tile of the library");
    }
  }
  return 0;
}
