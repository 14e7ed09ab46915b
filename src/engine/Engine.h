// The grid engine's preparation of a run: the working source trimmed to whole cells and the
// result picture initialised with the background colour and the resized source.
#pragma once

namespace tessarik {

struct Program;

// Resizes the working source to whole multiples of the cell size (at least one cell each way);
// srcW, srcH take the new size.
void MatchCropWithCellSize(Program& program);

// The result picture := resultW × resultH of the background colour with the working source,
// resized to mosW × mosH with the source alpha picture's intensity as its alpha, copied in at the
// mosaic offset. Throws std::bad_alloc when the pictures cannot be allocated (the memory the host
// reports as available counts as the limit).
void InitialiseResult(Program& program);

}  // namespace tessarik
