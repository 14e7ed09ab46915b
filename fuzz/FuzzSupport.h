// Shared pieces of the fuzz harnesses: a scratch folder of the process's own, input bytes written
// to a file for readers that take a path, an installed home with a started program, and checks of
// the promises a parser makes (a broken promise stops the fuzzer like a crash, and libFuzzer keeps
// the input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/Result.h"
#include "host/ScriptedHost.h"
#include "imaging/PictureIO.h"
#include "job/Program.h"
#include "persistence/Folders.h"

namespace tessarik::fuzz {

// A folder of this process (under /dev/shm when there is one, so that file round trips cost no
// disk), created on first use and removed at exit.
const std::filesystem::path& Scratch();

// Replaces `path` with the bytes.
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);
inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Prints what went wrong and aborts.
[[noreturn]] void Violated(const char* file, int line, const std::string& what);
#define FUZZ_CHECK(condition, what)                                         \
  do {                                                                      \
    if (!(condition)) ::tessarik::fuzz::Violated(__FILE__, __LINE__, what); \
  } while (false)

// A home installed as `tessarik-cli install` does (store, data folders, starter masks, textures and
// sample picture) in the scratch folder's subfolder `name`. Aborts when the installation fails.
Folders InstalledFolders(const std::string& name);

// A program over a scripted host in an installed home, started as the command line starts it when
// it is given --source and --library (no recent picture opened, no library loaded).
struct StartedProgram {
  ScriptedHost host;
  Folders folders;
  std::unique_ptr<Program> program;
};
std::unique_ptr<StartedProgram> StartProgram(const Folders& folders);

// What a picture reader promises: an error with a message, or a picture within the size limits
// whose alpha is 255 everywhere unless it says it has transparency.
void CheckDecodedPicture(const Result<DecodedPicture>& decoded);

// The rules every control model keeps whatever a file held: a scroll bar's position inside its
// range, a list's index -1 or one of its items, at most one radio button of a group checked.
void CheckControlModels(const Program& program);

}  // namespace tessarik::fuzz
