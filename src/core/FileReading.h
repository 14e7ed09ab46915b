// Reading a whole file without ever waiting on it.
//
// Any path the program reads may name something other than a file: a folder, a named pipe (FIFO)
// or a device. open() of a named pipe waits until another process opens it for writing, so a pipe
// in a recent-pictures list or a tile list would stop the program for good. A path that is not a
// regular file is therefore refused before it is opened, and the file is opened with O_NONBLOCK
// and checked again on the open descriptor (the path may have changed in between); only regular
// files are read.
#pragma once

#include <filesystem>
#include <string>

#include "core/Result.h"

namespace tessarik {

// Why a file could not be read.
enum class ReadProblem {
  None,
  Missing,     // the path does not exist (or a folder on the way is missing)
  Folder,      // the path is a folder
  NotAFile,    // a named pipe, a socket or a device
  Unreadable,  // the system refused to open or read it; errorNumber says why
};

struct FileRead {
  ReadProblem problem = ReadProblem::None;
  int errorNumber = 0;  // errno of an Unreadable file
  bool ok() const { return problem == ReadProblem::None; }
  // A sentence for the user, without the path: "The file does not exist", "The path is a named
  // pipe or a device, not a file", "The file cannot be read (Permission denied)".
  std::string Message() const;
};

// Reads the whole regular file at `path` into `bytes` (replacing what it held). Never blocks on a
// pipe or device; allocation failure propagates as std::bad_alloc.
FileRead ReadRegularFile(const std::filesystem::path& path, std::string& bytes);

}  // namespace tessarik
