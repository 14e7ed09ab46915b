#include "job/PatternTab.h"

#include "job/MosaicSettings.h"
#include "job/Program.h"
#include "patterns/PatternSettings.h"

namespace tessarik {

void ShapeBarChange(Program& program, Control* /*sender*/) {
  MainControls& c = program.controls;
  program.settings.cellAspect = static_cast<float>(c.pattern.ShapeBar.position / 100.0);
  c.pattern.ShiftBar.SetMax(ShiftMaximum(program.settings.cellAspect));
  SizeChange(program);
  // TODO(pattern settings): the sample picture ShapeImg and the rectangular preview on the crop
  // view, once the pattern previews exist.
}

}  // namespace tessarik
