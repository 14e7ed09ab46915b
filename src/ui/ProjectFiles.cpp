/*
 * Keeps the Projects > Open menu, the program's project list and the project files in step, and
 * moves settings between the files and the program. A project's values are the settings snapshot
 * in positions 1..59 followed by the extra values up to kProjectValueCount; CurrentProjectValues
 * and SetProjectValues join and split them. The project list and the menu share one 1-based
 * numbering: menu position n names lists.projects[n - 1], and currentProject holds that position,
 * with 0 meaning no project. BuildProjectMenu must run first, because it binds the menu to
 * ProjectOpenOrSave and fills the list that ProjectFileAction indexes.
 */
#include "ui/ProjectFiles.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "core/Format.h"
#include "core/FolderListing.h"
#include "forms/MenuList.h"
#include "job/MosaicSettings.h"
#include "job/Program.h"
#include "job/MaskHandlers.h"
#include "persistence/ProjectFormat.h"
#include "ui/StartLists.h"

namespace tessarik {

namespace fs = std::filesystem;

namespace {

// Number of the program text shown when the default project is missing at start.
constexpr int kTxtNoDefaultProject = 307;
// Values up to this index come from the settings snapshot; those above it come from the extra
// values list.
constexpr int kSnapshotValues = 59;
constexpr char kProjectFilter[] = "Tessarik project files (*.tpr)|*.tpr|All files (*.*)|*.*";


void TakeSettingsSnapshot(Program& program) { program.settings.snapshot = TakeSnapshot(program); }

// Reads a project file into the settings list and applies it; a missing file does nothing.
void OpenProjectFile(Program& program, const fs::path& path) {
  std::error_code error;
  // The error_code overload does not throw, so a missing path, a folder or an unreadable entry all
  // end here silently.
  if (!fs::is_regular_file(path, error)) return;
  // Reading starts from the current values, which ReadProjectFile is given to fill in.
  ProjectValues values = CurrentProjectValues(program);
  // A file that cannot be read changes no setting: the values are applied only after a successful
  // read.
  if (Status read = ReadProjectFile(path, values); !read) {
    ShowError(program.host, read.error());
    return;
  }
  SetProjectValues(program, values);
  // Applying the snapshot moves the values just read into the controls.
  ApplySnapshot(program, program.settings.snapshot);
}

void AddProjectItem(Program& program, const std::string& name) {
  MenuList& menu = program.controls.menu.ProjectOpenMenu;
  // The list and the menu grow together, so the new item's menu position still names its list
  // entry.
  program.lists.projects.push_back(name);
  MenuItem& item = menu.Add(NumberedCaption(menu.Count() + 1, StripExtension(name)));
  (void)item;
}

}  // namespace

ProjectValues CurrentProjectValues(const Program& program) {
  ProjectValues values = program.lists.extraValues;
  // Index 0 is never copied; the values are numbered from 1, as the file's keys are.
  for (int n = 1; n <= kSnapshotValues; ++n) values[n] = program.settings.snapshot[n];
  return values;
}

void SetProjectValues(Program& program, const ProjectValues& values) {
  for (int n = 1; n <= kSnapshotValues; ++n) program.settings.snapshot[n] = values[n];
  // The extra values are kept in the program's list so that a file written later carries them on.
  for (int n = kSnapshotValues + 1; n <= kProjectValueCount; ++n) program.lists.extraValues[n] = values[n];
}

void BuildProjectMenu(Program& program) {
  StartLists& lists = program.lists;
  MenuList& menu = program.controls.menu.ProjectOpenMenu;
  // Bound before the menu is filled, so items added later, including those added by a save, reach
  // ProjectOpenOrSave.
  program.registry.BindMenu(menu, &ProjectOpenOrSave);
  bool defaultWritten = false;
  for (;;) {
    lists.currentProject = 0;
    lists.projects = FileNamesWithExtension(program.folders.projects, {".tpr"});
    // The comparison ignores letter case; if several names match, the last one becomes current.
    for (size_t i = 0; i < lists.projects.size(); ++i)
      if (Lower(lists.projects[i]) == Lower(kDefaultProjectName)) lists.currentProject = static_cast<int>(i) + 1;
    // The loop runs at most twice: the second pass lists the folder again after the default was
    // written and stops even if the file is still not found.
    if (lists.currentProject != 0 || defaultWritten) break;

    // The default file is written from the snapshot of the settings as they stand now.
    TakeSettingsSnapshot(program);
    program.host.ShowMessage(program.Txt(kTxtNoDefaultProject), MessageIcon::Error, MessageButtons::Ok);
    std::error_code error;
    fs::create_directories(program.folders.projects, error);
    if (Status written = WriteProjectFile(program.folders.projects / kDefaultProjectName, CurrentProjectValues(program));
        !written) {
      // Without a default project the menu lists what exists; trying again would only fail again.
      ShowError(program.host, written.error());
      break;
    }
    defaultWritten = true;
  }
  menu.Clear();
  for (size_t i = 0; i < lists.projects.size(); ++i)
    menu.Add(NumberedCaption(static_cast<int>(i) + 1, StripExtension(lists.projects[i])));
  menu.Check(lists.currentProject);
}

void ProjectFileAction(Program& program, ProjectMode mode) {
  StartLists& lists = program.lists;
  const fs::path& folder = program.folders.projects;
  switch (mode) {
    case ProjectMode::Save: {
      FileDialogRequest request;
      request.title = "Save file";
      request.filter = kProjectFilter;
      request.initialFolder = folder.string();
      request.defaultExtension = ".tpr";
      request.confirmOverwrite = true;
      const std::optional<std::string> chosen = program.host.ChooseSaveFile(request);
      // An empty name is treated like a cancelled dialog.
      if (!chosen || chosen->empty()) return;
      // The snapshot is refreshed so that the file holds the current settings rather than those
      // last applied.
      TakeSettingsSnapshot(program);
      if (Status written = WriteProjectFile(*chosen, CurrentProjectValues(program), PathOrigin::User); !written) {
        ShowError(program.host, written.error());
        return;
      }
      // Saving under a name already listed adds a second item: the list is not searched.
      AddProjectItem(program, fs::path(*chosen).filename().string());
      MenuList& menu = program.controls.menu.ProjectOpenMenu;
      // The new item is always last, so checking Count() checks it; currentProject is not changed
      // here.
      menu.Check(menu.Count());
      return;
    }
    case ProjectMode::Open:
      // A position outside the list, including 0 for no project, opens nothing.
      if (lists.currentProject < 1 || lists.currentProject > static_cast<int>(lists.projects.size())) return;
      OpenProjectFile(program, folder / lists.projects[static_cast<size_t>(lists.currentProject - 1)]);
      return;
    case ProjectMode::ResetToDefault:
      OpenProjectFile(program, folder / kDefaultProjectName);
      return;
  }
}

void ProjectOpenOrSave(Program& program, Control* sender) {
  MenuControls& menus = program.controls.menu;
  if (sender == &program.controls.menus.Saveproject1) {
    ProjectFileAction(program, ProjectMode::Save);
    return;
  }
  if (sender == &program.controls.menus.Resettodefault1) {
    ProjectFileAction(program, ProjectMode::ResetToDefault);
    return;
  }
  // A sender that is not an item of this menu gets position 0 and is ignored.
  const int position = menus.ProjectOpenMenu.PositionOf(sender);
  if (position == 0) return;
  program.lists.currentProject = position;
  menus.ProjectOpenMenu.Check(position);
  ProjectFileAction(program, ProjectMode::Open);
  MaskGroupShow(program, nullptr);  // the mask controls match the opened settings
}

void OpenGivenFile(Program& program, const std::string& path) {
  // The extension is compared in lower case, so ".TPR" counts as a project too.
  if (Lower(fs::path(path).extension().string()) != ".tpr") {
    OpenSourceFile(program, path);
    return;
  }
  std::error_code error;
  // Checked here because OpenProjectFile ignores a missing file without a word, whereas a file
  // named on the command line is reported.
  if (!fs::is_regular_file(path, error)) {
    ShowError(program.host, Error{"The project file does not exist", path});
    return;
  }
  OpenProjectFile(program, path);
  MaskGroupShow(program, nullptr);
}

}  // namespace tessarik
