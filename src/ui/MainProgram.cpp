#include "ui/MainProgram.h"

#include <algorithm>

#include "imaging/SourcePicture.h"
#include "job/BuildPipeline.h"
#include "imaging/MaskPictures.h"
#include "job/MosaicSettings.h"
#include "library/LibraryMgt.h"
#include "patterns/PatternSettings.h"
#include "persistence/LanguageRead.h"
#include "persistence/ProjectFiles.h"
#include "persistence/StartLists.h"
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
  // A language file that cannot be read leaves the texts empty; the program still works.
  if (Status loaded = LoadLanguage(program, program.startup.language); !loaded) {
    program.host.ShowMessage(loaded.error().Describe(), MessageIcon::Error, MessageButtons::Ok);
  }
  BuildStartLists(program);
  // TODO(main window): ApplyWinView with program.lists.winView, once the option tabs can hide.
  ReadShadeGauges(program);
  if (!program.lists.currentLibraryFile.empty()) (void)LoadLibrary(program, program.lists.currentLibraryFile);

  // The first recent picture is the source (the built-in picture when there is none).
  if (!program.controls.menu.FileOpenMenu.items.empty()) {
    RecentFileChange(program, &program.controls.menu.FileOpenMenu.Item(1));
  }
  if (program.source.picture.Empty()) SetSource(program, PrepareSourcePicture(MakeDefaultSourcePicture(), false), "");
  QualityChange(program, nullptr);
  ShapeBarChange(program, nullptr);
  MaskChange(program);
  // The default project's values are applied; a key it lacks keeps the designed setting.
  program.settings.snapshot = TakeSnapshot(program);
  ProjectFileAction(program, ProjectMode::Open);
  SetStatus(program, program.Txt(kTxtReady), false);
  return true;
}

}  // namespace tessarik
