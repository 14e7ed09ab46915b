#include "job/SourceChart.h"

#include "imaging/Adjust.h"
#include "imaging/ColorChart.h"
#include "imaging/Functions32.h"
#include "job/Program.h"

namespace tessarik {

void UpdateSourceChart(Program& program) {
  if (!program.host.ShowsViews()) return;
  // The cell colours of the working source as it is now (after a run the low-resolution copy is
  // that of the trimmed, adjusted run), with the pre-processing bars applied.
  const GridQuantities& g = program.settings.grid;
  const Bitmap32& source = program.job.workingSource;
  Bitmap32 cells = source.Empty() || g.cols <= 0 || g.rows <= 0
                       ? program.job.lowRes
                       : Resized(source, g.cols, g.rows, Resampler::Triangle);
  const ProcessingControls& pr = program.controls.processing;
  AdjustBrightnessContrastSaturation(cells, pr.BrightBar.position, pr.ContrastBar.position, pr.SatBar.position);
  program.window.sourceChart = DrawColorChart(cells, program.window.sourceChartSize);
}

}  // namespace tessarik
