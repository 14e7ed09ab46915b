// The run log: the memo of every run since the program started (source, matching, library
// coverage, settings, sizes and times), written whole to the Sources folder's TessarikPro.log
// after every run, one memo line per line, CR LF.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Result.h"

namespace tessarik {

struct Program;

// The memo's first two lines.
std::vector<std::string> NewRunLogMemo();

void AddLogLine(Program& program, std::string line);

// Appends "label: seconds sec" with the time from `since` to now.
void DumpElapsedTime(Program& program, const std::string& label, std::chrono::system_clock::time_point since);

// Appends the settings report of the run and sets RenderLbl to the run's time.
void WriteSettingsReport(Program& program);

std::filesystem::path RunLogFile(const Program& program);

// Writes the whole memo to the log file, replacing it atomically.
Status SaveRunLog(const Program& program);

}  // namespace tessarik
