// The settings store (registry.ini) as the program meets it at start: a fresh program starts over
// the file (install check, start values, language, recent pictures, libraries, shown tabs, the
// default project) and leaves its control models within their rules. The INI document under it
// has a harness of its own (ini_document), many times faster.
#include "FuzzSupport.h"

using namespace tessarik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Folders folders = fuzz::InstalledFolders("home");
  fuzz::WriteBytes(folders.StoreFile(), fuzz::AsText(data, size));
  std::unique_ptr<fuzz::StartedProgram> started = fuzz::StartProgram(folders);
  if (started) fuzz::CheckControlModels(*started->program);
  return 0;
}
