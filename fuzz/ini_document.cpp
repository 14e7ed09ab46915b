// The INI document under the settings store, project files and language files: the text a
// document writes parses to the same text, and a value written to any key of any section reads
// back, also after the text round trip.
#include "FuzzSupport.h"
#include "persistence/IniFile.h"

using namespace tessarik;

namespace {

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

void CheckDocument(std::string_view text) {
  IniFile document = IniFile::Parse(text);
  const std::string written = document.Text();
  FUZZ_CHECK(IniFile::Parse(written).Text() == written, "the text written does not read back as itself");

  // Every key of the first sections takes a new value; a key that CR or LF would split is left out.
  int sections = 0;
  for (const std::string& section : document.Sections()) {
    if (++sections > 8) break;
    if (HasLineBreak(section)) continue;
    for (const std::string& key : document.Keys(section)) {
      if (HasLineBreak(key)) continue;
      document.WriteString(section, key, " new value ");
      FUZZ_CHECK(document.ReadString(section, key) == "new value", "a value written does not read back");
    }
    document.WriteInteger(section, "FuzzAdded", -7);
    FUZZ_CHECK(document.ReadInteger(section, "FuzzAdded", 0) == -7, "a value added does not read back");
  }
  const IniFile reread = IniFile::Parse(document.Text());
  for (const std::string& section : document.Sections())
    for (const std::string& key : document.Keys(section))
      FUZZ_CHECK(reread.ReadString(section, key) == document.ReadString(section, key),
                 "a value reads differently after the text round trip");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckDocument(fuzz::AsText(data, size));
  return 0;
}
