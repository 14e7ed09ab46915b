// The program-wide state that the main window owns: the control models, the settings and job
// state, the working pictures, the current library, the folders, the text table and the host.
// Procedures take it explicitly (`CreateMosaic(Program&)`); there is no global state, so a test
// builds its own Program over a ScriptedHost.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/Random.h"
#include "dialogs/UpdateWindow.h"
#include "engine/Sampling.h"
#include "host/Host.h"
#include "imaging/SourcePicture.h"
#include "job/ControlRegistry.h"
#include "engine/JobState.h"
#include "engine/TilePlan.h"
#include "job/MosaicSettings.h"
#include "job/Paintbrush.h"
#include "job/RunStatus.h"
#include "job/TileEditing.h"
#include "job/PatternTab.h"
#include "library/TileLibrary.h"
#include "patterns/AdaptivePattern.h"
#include "persistence/Folders.h"
#include "persistence/SettingsStore.h"
#include "persistence/StartLists.h"
#include "forms/MainControls.h"
#include "forms/PrintControls.h"
#include "persistence/TextTable.h"
#include "forms/WindowState.h"

namespace tessarik {

// Binds the handlers of the layer above (the window's: ui/WindowHandlers.h) into a program's event
// table while it is constructed.
using HandlerBinding = void (*)(Program& program);

struct Program {
  // A program with the designed controls, its event table, folders and store. The constructor
  // registers every control and binds the handlers of job/, then runs `bindWindowHandlers` (the
  // window and the command line pass BindWindowHandlers; nullptr binds no handler of the window).
  // With no folders given the process's own are resolved.
  Program(Host& host, HandlerBinding bindWindowHandlers);
  Program(Host& host, Folders folders, HandlerBinding bindWindowHandlers);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Host& host;
  MainControls controls;
  PrintControls printControls;  // the print options window's controls
  PrintWindowState printWindow;  // its views and the state it keeps between calls
  ControlRegistry printRegistry;  // the print options window's controls by name and their handlers
  ControlRegistry registry;
  TextTable texts;
  MosaicSettings settings;
  JobState job;
  RunStatus status;  // busy, running, the progress window, the timer, the result view
  SourceState source;
  TileLibrary library;
  CellLayout layout;  // the cells of the last run and their colours
  TilePlan plan;      // the tiles the last run chose for those cells
  AdaptivePattern adaptive;  // the adaptive pattern last generated
  EditingState editing;      // the finished mosaic being edited
  PaintState paint;          // the paintbrush
  Folders folders;
  SettingsStore store;
  RandomGenerator random;
  std::optional<uint64_t> seed;  // a seed given for this run (the command line's --seed)
  StartupValues startup;  // what the store held at start (language, skin, start count, ...)
  StartLists lists;       // recent pictures, masks, textures, libraries, projects, languages
  WindowState window;     // the main window's flags, views, panel windows and skin
  PatternTabState patternTab;  // the pattern preview, its lattice and flags
  UpdateWindow updateWindow;   // Tools > Web update
  UpdateInfo update;           // what the update description page offered last

  std::string activeWorkPage = "TabPreproc";    // the shown tab of the work tabs (PageControl1)
  std::string activeOptionPage = "TabQuality";  // the shown tab of the option tabs (PageControl2)
  std::string caption = "Tessarik Pro";       // the main window's caption

  // Text table entry n.
  const std::string& Txt(int n) const { return texts[n]; }
};

// Registers every control and binds the handlers of job/ (the option controls' change handlers,
// editing, patterns, processing, masks, the paintbrush).
void RegisterMainControls(Program& program);

// Runs the handler bound to the control's event, as a user's action would. Returns false when the
// control has no handler for it, or while a run is busy.
bool Dispatch(Program& program, const std::string& controlName, Event event);

}  // namespace tessarik
