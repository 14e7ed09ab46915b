#include "engine/Engine.h"

#include <algorithm>
#include <new>

#include "imaging/Functions32.h"
#include "ui/Program.h"

namespace tessarik {

void MatchCropWithCellSize(Program& program) {
  GridQuantities& g = program.settings.grid;
  Bitmap32& source = program.job.workingSource;
  // A cell larger than the working source would leave no picture at all: keep one whole cell.
  const int width = std::max(1, source.Width() / g.cellW) * g.cellW;
  const int height = std::max(1, source.Height() / g.cellH) * g.cellH;
  Resize(source, width, height, ResizeFilter(program.controls.quality.HighQBox.checked));
  g.srcW = width;
  g.srcH = height;
}

void InitialiseResult(Program& program) {
  const GridQuantities& g = program.settings.grid;
  // The result, the resized source and a copy of the working source live at the same time.
  const int64_t needed = (int64_t{g.resultW} * g.resultH + int64_t{g.mosW} * g.mosH +
                          program.job.workingSource.PixelCount()) * int64_t{sizeof(Pixel32)};
  const int64_t available = program.host.Memory().availableBytes;
  if (available > 0 && needed > available) throw std::bad_alloc();

  Bitmap32& result = program.job.result;
  result.SetSize(g.resultW, g.resultH, ColorToPixel(program.settings.backgroundColor));
  Bitmap32 copy = program.job.workingSource;
  SetAlphaFromIntensity(copy, program.job.sourceAlpha);
  Resize(copy, g.mosW, g.mosH, ResizeFilter(program.controls.quality.HighQBox.checked));
  const int offset = 2 * g.margin + g.jitter;
  CopyRect(result, offset, offset, copy);
}

}  // namespace tessarik
