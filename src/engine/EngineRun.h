// What the engine works on during a run: the run's settings as values, the job's working pictures,
// the tile plan, the cell grid, the library, the source, the one random generator, the
// run's feedback and the running flag it polls. The run builds it once at Start; tests build their own.
#pragma once

#include <functional>

#include "core/Random.h"
#include "engine/JobState.h"
#include "engine/RunFeedback.h"
#include "engine/RunSettings.h"
#include "engine/TilePlan.h"
#include "engine/Sampling.h"
#include "imaging/SourcePicture.h"
#include "library/TileLibrary.h"

namespace tessarik {

struct EngineRun {
  const RunSettings& settings;
  JobState& job;
  TilePlan& plan;  // what matching decides for the layout's cells; rendering reads it
  CellLayout& layout;
  const TileLibrary& library;
  const SourceState& source;
  RandomGenerator& random;
  RunFeedback& feedback;
  // The running flag: the progress window's stop button clears it, and the loops stop once it is.
  const bool& running;
  // Loads the next mask of the mask set into the job's mask pictures (multiple masks).
  std::function<void()> nextMask;

  const GridQuantities& Grid() const { return settings.grid; }
};

}  // namespace tessarik
