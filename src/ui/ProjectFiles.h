// Project files: the settings of a mosaic under a name, in the Projects folder. A project file is
// an INI file (".tpr") with one section "Project" holding 75 integers under the keys "Var1" ..
// "Var75". Values 1..59 are the settings snapshot; 60..75 carry no setting and are copied between
// files and the program's settings list. Other sections and keys of a file are kept when it is
// written and ignored when it is read. Files are written atomically.
//
// "Default.tpr" (found in any letter case) holds the settings applied at start and by Projects >
// Reset to default; it is written from the designed settings when it is missing at start.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "core/Result.h"
#include "persistence/ProjectFormat.h"
#include "persistence/StartLists.h"

namespace tessarik {

struct Program;
struct Control;

inline constexpr char kDefaultProjectName[] = "Default.tpr";

// The settings list: the snapshot values 1..59 and the extra values 60..75.
ProjectValues CurrentProjectValues(const Program& program);
void SetProjectValues(Program& program, const ProjectValues& values);

// Lists the Projects folder's "*.tpr" files into the project list; makes sure the default project
// exists (when it is missing: the snapshot is taken, text entry 307 is shown and "Default.tpr" is
// written; a file that cannot be written is reported instead) and builds Projects > Open with the
// default project checked and current.
void BuildProjectMenu(Program& program);

enum class ProjectMode { Save = 0, Open = 1, ResetToDefault = 2 };
// Save: the save dialog, then the snapshot written to the chosen file and a new item appended and
// checked (a file that cannot be written is reported and adds nothing). Open: the current
// project's file in the Projects folder is read into the settings list and applied; a missing file
// does nothing. ResetToDefault: the same with "Default.tpr".
void ProjectFileAction(Program& program, ProjectMode mode);

// Handler of every Projects item: Save, Reset to default, or a project of Projects > Open.
void ProjectOpenOrSave(Program& program, Control* sender);

// A file given to the program on its command line (as a file manager passes a double-clicked
// file): a project (".tpr" in any letter case) is read and applied as Projects > Open applies one;
// any other file becomes the source picture, as File > New makes it. A project that is missing or
// cannot be read is reported and changes nothing.
void OpenGivenFile(Program& program, const std::string& path);

}  // namespace tessarik
