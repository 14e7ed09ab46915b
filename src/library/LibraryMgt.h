// Library files: loading a tile library from its list file (".lst", one picture path per line)
// and its data file (".dat", the block signatures and the luminance index), computing the data
// file when it is missing, the block measurement and the luminance index.
//
// Both files are plain text with CR LF line ends; the data file's fields are "%5d". A library's
// files live in the Libraries folder; its name is the list file's name without ".lst".
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/Result.h"
#include "imaging/Bitmap32.h"
#include "library/TileLibrary.h"

namespace tessarik {

struct Program;

// The block measurement of one picture (24-bit): blocks of Round((W - 3) / 3) × Round((H - 3) / 3)
// sampled on a grid of at most 8 × 8 pixels. False when the picture's pixels cannot be read (a
// picture too small for a block); `result` then keeps what was measured before the failure.
bool MeasureBlocks(const Bitmap24& picture, BlockMeasurement& result);

// Builds SortedLum, SortedTile and LumStart from the luminances `luminance[1..N]` (entry 0
// unused) with the Shell sort of gaps 1, 4, 13, 40, ...
void BuildLumIndex(TileLibrary& library, const std::vector<int>& luminance);

// Ascending Shell sort of keys[1..n] carrying companion[1..n] along (gaps 1, 4, 13, 40, ...; an
// element moves down only past strictly greater keys). Matching uses it too.
void SortPairs(std::vector<int>& keys, std::vector<int>& companion, int n);

}  // namespace tessarik
