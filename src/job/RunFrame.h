// The frame of a run and of every long command: the status panel and the status bar timer, and the
// opening and closing that every mosaic pattern's run shares. The progress window is
// job/Progress.h.
#pragma once

#include <string>

namespace tessarik {

struct Program;

// The status panel: " " + text, green while busy.
void SetStatus(Program& program, const std::string& text, bool busy);

// The status bar timer's interval.
void SetTimerInterval(Program& program, int milliseconds);

// Opens a run: the busy status, the fast timer, the run's outcome flags cleared; a library whose
// arrays hold tiles cut from the source (a tile sheet run) is loaded again from its files.
void OpenRunFrame(Program& program);

// The finished result moves into the result view, so that the largest picture of the run is
// never held twice; job.result is left empty.
void MoveResultIntoView(Program& program);

// Closes a run: the progress window closed, what is left of job.result released, the result view
// shown whole and repainted, the settings report and the run log written (a log that cannot be
// written says so in the status and does not stop the run from finishing), the slow timer, the
// ready status, and "stopped" when the run was stopped (not when it ran out of memory).
void CloseRunFrame(Program& program);

// Closes the frame when a run ends by an exception, so that the program stays usable; the
// exception goes on to the front end, which shows it.
class RunFrameGuard {
 public:
  explicit RunFrameGuard(Program& program) : program_(program) {}
  ~RunFrameGuard();
  RunFrameGuard(const RunFrameGuard&) = delete;
  RunFrameGuard& operator=(const RunFrameGuard&) = delete;

 private:
  Program& program_;
};

}  // namespace tessarik
