// What the engine tells the run that drives it, and asks of it: the progress window, letting
// pending events run, the run log, the texts of the program's language, the clock and memory.
// (The stop button clears the running flag, which the engine reads from its EngineRun.)
// The run implements it over the program and its host; tests may implement it as they need.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace tessarik {

class RunFeedback {
 public:
  virtual ~RunFeedback() = default;

  // Lets pending events run (the stop button among them).
  virtual void ProcessMessages() = 0;
  virtual void SetStepText(const std::string& text) = 0;
  virtual void SetProgressMaximum(int maximum) = 0;
  virtual void SetProgressPosition(int position) = 0;
  // Adds a line to the run log.
  virtual void Log(const std::string& line) = 0;
  // Text table entry n of the program's language.
  virtual const std::string& Text(int entry) const = 0;
  virtual std::chrono::system_clock::time_point Now() const = 0;
  // Bytes of memory the system has available; 0 when unknown.
  virtual int64_t AvailableMemory() const = 0;
};

}  // namespace tessarik
