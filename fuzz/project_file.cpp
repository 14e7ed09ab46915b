// A project file opened as Projects > Open and the command line's --project open it: read into the
// settings list, then applied through every handler. Whatever the file holds, the control models
// keep their rules, and the settings then taken (what Projects > Save would write) apply to the
// same settings again.
#include "FuzzSupport.h"
#include "job/MosaicSettings.h"
#include "ui/ProjectFiles.h"

using namespace tessarik;

namespace {

struct Fixture {
  std::unique_ptr<fuzz::StartedProgram> started;
  ProjectValues initial{};
};

Fixture& Started() {
  static Fixture fixture = [] {
    Fixture f;
    f.started = fuzz::StartProgram(fuzz::InstalledFolders("home"));
    if (!f.started) fuzz::Violated(__FILE__, __LINE__, "the program does not start");
    f.initial = CurrentProjectValues(*f.started->program);
    return f;
  }();
  return fixture;
}

void Open(Program& program, const ProjectValues& values) {
  SetProjectValues(program, values);
  ApplySnapshot(program, program.settings.snapshot);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fixture& fixture = Started();
  Program& program = *fixture.started->program;
  static const std::filesystem::path file = fuzz::Scratch() / "Fuzz.tpr";
  fuzz::WriteBytes(file, fuzz::AsText(data, size));

  // Each input starts from the settings the program started with.
  Open(program, fixture.initial);
  fixture.started->host.ClearRecords();

  ProjectValues values = CurrentProjectValues(program);
  if (Status read = ReadProjectFile(file, values); !read) return 0;
  Open(program, values);
  fuzz::CheckControlModels(program);

  const SettingsSnapshot saved = TakeSnapshot(program);
  ApplySnapshot(program, saved);
  fuzz::CheckControlModels(program);
  const SettingsSnapshot reopened = TakeSnapshot(program);
  for (size_t n = 1; n < saved.size(); ++n)
    FUZZ_CHECK(reopened[n] == saved[n], "setting " + std::to_string(n) + " changes when saved and opened again: " +
                                            std::to_string(saved[n]) + " -> " + std::to_string(reopened[n]));
  return 0;
}
