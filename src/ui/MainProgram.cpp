#include "ui/MainProgram.h"

#include <algorithm>

#include "imaging/SourcePicture.h"
#include "job/BuildPipeline.h"
#include "library/LibraryMgt.h"
#include "ui/Program.h"

namespace tessarik {

namespace {
constexpr int kTxtReady = 186;
}  // namespace

bool CheckInstallation(Program& program) {
  if (!InstallationPresent(program.store)) {
    program.host.ShowMessage(kNotInstalledMessage, MessageIcon::Error, MessageButtons::Ok);
    return false;
  }
  Result<StartupValues> values = ReadStartupValues(program.store);
  if (!values) {
    program.host.ShowMessage(values.error().Describe(), MessageIcon::Error, MessageButtons::Ok);
    return false;
  }
  program.startup = *values;
  program.job.memoryLimit = values->maxmem;
  return true;
}

void LoadCurrentLibrary(Program& program) {
  const std::vector<std::string> libraries = ListLibraries(program.folders);
  if (libraries.empty()) return;  // TODO(start lists): the emergency library of the textures
  std::string current;
  bool valueExists = false;
  if (program.store.OpenKey(kMainKey)) {
    valueExists = program.store.ValueExists("Library");
    current = program.store.ReadString("Library");
    program.store.CloseKey();
  }
  const bool listed = std::find(libraries.begin(), libraries.end(), current) != libraries.end();
  if (!listed) {
    // A library that is gone is replaced by the first one found; the stored value is only
    // written when there was none, until the user chooses a library.
    current = libraries.front();
    if (!valueExists && program.store.OpenKey(kMainKey)) {
      (void)program.store.WriteString("Library", current);
      program.store.CloseKey();
    }
  }
  (void)LoadLibrary(program, current);
}

bool FormCreate(Program& program) {
  if (!CheckInstallation(program)) return false;
  LoadCurrentLibrary(program);
  // TODO(main window): the rest of the start-up (language, layers, start lists, library, the first
  // recent source picture, the default project) as each part arrives.
  SetSource(program, PrepareSourcePicture(MakeDefaultSourcePicture(), false), "");
  RunOptionHandlers(program);
  SetStatus(program, program.Txt(kTxtReady), false);
  return true;
}

}  // namespace tessarik
