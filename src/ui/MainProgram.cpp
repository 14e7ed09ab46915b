#include "ui/MainProgram.h"

#include "imaging/SourcePicture.h"
#include "job/BuildPipeline.h"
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

bool FormCreate(Program& program) {
  if (!CheckInstallation(program)) return false;
  // TODO(main window): the rest of the start-up (language, layers, start lists, library, the first
  // recent source picture, the default project) as each part arrives.
  SetSource(program, PrepareSourcePicture(MakeDefaultSourcePicture(), false), "");
  RunOptionHandlers(program);
  SetStatus(program, program.Txt(kTxtReady), false);
  return true;
}

}  // namespace tessarik
