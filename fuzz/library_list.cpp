// A library's list file (one picture path per line): it reads as at most kMaxLibraryTiles lines,
// and writing those lines back and reading them again gives the same lines.
#include "FuzzSupport.h"
#include "library/LibraryMgt.h"

using namespace tessarik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path list = fuzz::Scratch() / "Fuzz.lst";
  fuzz::WriteBytes(list, fuzz::AsText(data, size));

  Result<std::vector<std::string>> lines = ReadListFile(list);
  if (!lines) return 0;
  FUZZ_CHECK(static_cast<int>(lines->size()) <= kMaxLibraryTiles, "more lines than a library may hold");
  for (const std::string& line : *lines) FUZZ_CHECK(line.find('\n') == std::string::npos, "a line holds a line end");

  const Status written = WriteListFile(list, *lines);
  FUZZ_CHECK(written.ok(), "the lines cannot be written back");
  Result<std::vector<std::string>> again = ReadListFile(list);
  FUZZ_CHECK(again.ok() && *again == *lines, "the lines written back read differently");
  return 0;
}
