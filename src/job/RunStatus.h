// The state of a run as the window shows it: whether a command is busy, the running flag that the
// progress window's stop button clears, the progress window's model, the status timer, the run's
// times, and the picture the result view shows. The program owns it; the engine is handed the
// running flag it polls (EngineRun) and knows nothing else of the window.
#pragma once

#include <chrono>

#include "dialogs/ProgressWindow.h"
#include "imaging/Bitmap32.h"

namespace tessarik {

struct RunStatus {
  bool busy = false;     // a Start command is running; a second Start is ignored
  bool running = false;  // set by opening the progress window, cleared by its stop button
  std::chrono::system_clock::time_point startTime, lapTime;
  float cropAspect = 1.0f;   // only for the "Mosaic size" label while a crop is dragged
  int timerInterval = 1000;  // the status bar timer, milliseconds

  ProgressWindow progress;

  Bitmap32 resultView;  // what the result view shows
};

}  // namespace tessarik
