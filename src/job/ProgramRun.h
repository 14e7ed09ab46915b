// A run of the engine over the program: the option controls resolved once into the run's settings
// values, the run's feedback through the progress window, the run log and the host, and the
// engine's view of the program's job state, cell grid, library and source.
#pragma once

#include "engine/EngineRun.h"
#include "engine/RunFeedback.h"
#include "engine/RunSettings.h"

namespace tessarik {

struct Program;

// The layout options of the rectangular grid as the controls give them now.
PatternSettings ResolvePatternSettings(const Program& program);
// The settings of a run as the controls give them now.
RunSettings ResolveRunSettings(const Program& program);

// The run's feedback over the program.
class ProgramFeedback : public RunFeedback {
 public:
  explicit ProgramFeedback(Program& program) : program_(program) {}
  void ProcessMessages() override;
  void SetStepText(const std::string& text) override;
  void SetProgressMaximum(int maximum) override;
  void SetProgressPosition(int position) override;
  void Log(const std::string& line) override;
  const std::string& Text(int entry) const override;
  std::chrono::system_clock::time_point Now() const override;
  int64_t AvailableMemory() const override;

 private:
  Program& program_;
};

// Settings, feedback and the engine's view together, for as long as the engine works.
class ProgramRun {
 public:
  explicit ProgramRun(Program& program);
  ProgramRun(Program& program, const RunSettings& settings);
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  const RunSettings settings;
  ProgramFeedback feedback;
  EngineRun engine;

  // The engine's view; also on a temporary: `MatchCells(ProgramRun(program).Engine())`.
  EngineRun& Engine() { return engine; }
};

}  // namespace tessarik
