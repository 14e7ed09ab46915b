// The source colour chart of the pre-processing tab.
#pragma once

namespace tessarik {

struct Program;

// window.sourceChart := the colour chart of the cell colours (the low-resolution copy of the
// working source), window.sourceChartSize pixels square.
void UpdateSourceChart(Program& program);

}  // namespace tessarik
