#include "ui/UserInstallation.h"

#include <system_error>

#include "host/ScriptedHost.h"
#include "job/Program.h"
#include "persistence/SettingsStore.h"
#include "ui/Language.h"
#include "ui/ProjectFiles.h"
#include "ui/StartLists.h"
#include "ui/WindowHandlers.h"

namespace tessarik {

namespace fs = std::filesystem;

Result<InstallReport> InstallForUser(const Folders& folders) {
  Result<InstallReport> report = Install(folders);
  if (!report) return report;
  const fs::path project = folders.projects / kDefaultProjectName;
  std::error_code ec;
  if (fs::exists(project, ec)) return report;
  // The designed settings are those a start has when it builds its lists: the lists the project's
  // values depend on (masks, textures), then the project menu, which writes the project exactly as
  // a start that misses it would. The library menu is left to the first start: it would make the
  // emergency library and choose it as the current one before the user has made a library.
  ScriptedHost quiet;
  Program designed(quiet, folders, BindWindowHandlers);
  // The language only, not the start-up reads: installing is not a start and counts none.
  std::string language(kDefaultLanguage);
  if (designed.store.OpenKey(kMainKey)) {
    language = designed.store.ReadString("Language");
    designed.store.CloseKey();
  }
  (void)LoadLanguage(designed, language);
  BuildMaskAndTextureLists(designed);
  BuildProjectMenu(designed);
  if (!fs::is_regular_file(project, ec)) {
    const std::string reason = quiet.messages.empty() ? std::string("The default project could not be written")
                                                      : quiet.messages.back().text;
    return Error{reason, project.string()};
  }
  report->files.push_back(project);
  return report;
}

bool InstallOnFirstStart(Program& program) {
  if (InstallationPresent(program.store)) return true;
  // A store that cannot even be read is tried too: the installation's error names the folder.
  Result<InstallReport> installed = InstallForUser(program.folders);
  if (installed) return true;
  program.host.ShowMessage("Fatal error: Tessarik Pro could not set up its settings and folders for this user.\r\n" +
                               installed.error().Describe() + "\r\nTessarik Pro will now exit.",
                           MessageIcon::Error, MessageButtons::Ok);
  program.window.ended = true;
  program.host.Quit();
  return false;
}

}  // namespace tessarik
