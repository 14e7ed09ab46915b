// The main window's controller: start-up (install check, FormCreate, the first activation), the
// option tabs the View menu shows, the result view's zoom and the locator on the source thumbnail,
// the status bar's timer and insert panel, skins, the colour buttons, the panel windows, "Show
// defaults", "Show log file" and Exit.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "persistence/SettingsStore.h"
#include "forms/WindowState.h"

namespace tessarik {

struct Program;
struct Control;

// The message shown when the settings store's main key is missing; the program then ends. The
// desktop program installs for the user on its first start (ui/UserInstallation.h), so only the
// command line, whose installation is a command of its own, shows it.
inline constexpr const char* kNotInstalledMessage =
    "Tessarik Pro is not installed for this user: run `tessarik-cli install` first.";

// The store exists but holds no main key: damaged, or not a settings store at all. The path follows.
inline constexpr const char* kDamagedStoreMessage =
    "The settings store holds no settings of Tessarik Pro (it is damaged, or another program wrote it). "
    "Run `tessarik-cli install` to write the default settings into it";

// A store that can be read but not written (a read-only or full config folder): the program runs
// all the same. %s is the store's error, with the reason and the path.
inline constexpr const char* kUnsavedSettingsMessage =
    "Tessarik Pro cannot save its settings and runs without saving them: changes are lost when it ends.\r\n%s";

inline constexpr const char* kProgramTitle = "Tessarik Pro ";

// The twelve skins of Tools > Skin, by number.
inline constexpr const char* kSkinNames[kSkinCount] = {
    "Bionix", "Gamestyle", "iMetal dark", "IPX",   "Optima",  "Fine vector",
    "VisionEx", "Cooller", "2010 Black", "iMetal", "Mercury", "Smart style"};

// The key code of Insert.
inline constexpr int kInsertKey = 45;

// The install check and the start-up reads (language, skin, start count, feedback, memory limit,
// wizard). False when the program must end: the store is missing, cannot be read or holds no main
// key (the message, naming the file unless it is missing, has been shown). A store that cannot be
// written is warned about once, and the program runs.
bool CheckInstallation(Program& program);

// Steps of the start that a caller may leave out because it replaces their result at once (the
// command line's --source and --library). The window starts with every step.
struct StartOptions {
  bool openRecentSource = true;    // the first recent picture (or the built-in one) becomes the source
  bool loadCurrentLibrary = true;  // the library stored as current is loaded
};

// Everything the main window does when it is created: the install check, the language, the start
// lists and the shown option tabs, the current library, the first recent source picture, the
// option handlers and the default project. False when the program must end. Without a source the
// handlers size the grid for the standard 800 x 600 picture; the caller then opens its own.
bool FormCreate(Program& program, const StartOptions& options = {});

// The first activation: the print window's texts, the wizard, the feedback prompt every 25th
// start, the message about built-in replacement pictures. Later activations do nothing.
void FormActivate(Program& program);

// Shows the option tabs whose character of `winView` ("11111": Patterns, Specials, Colors, Masks,
// Post-process) is "1", checks the View items to match, shows EditBox with the post-process tab.
void ApplyWinView(Program& program, const std::string& winView);
// A View item was clicked: inverts its check, applies and stores the five checks.
void ChangeWinView(Program& program, Control* sender);
// The View items' checks as a WinView string, applied and written to the store.
void StoreWinView(Program& program);

// The shown work tab changed: the result view's position marker and the locator are hidden.
void ChangePageControl(Program& program, const std::string& activePage);

// Fit, 1x, 2x or the zoom bar (sender nullptr: the bar's position): view scale, label, cursor,
// locator.
void Viewer32Zoom(Program& program, Control* sender);
// Redraws the green frame on the thumbnail's locator layer around the part of the result that
// the result view shows.
void UpdateLocator(Program& program);

// " d mmmm yyyy   hh:mm": the date panel's text, the month named in `language`.
std::string DatePanelText(std::chrono::system_clock::time_point time, std::string_view language = "English");
// The once-a-second update: date panel, memory figures, pending events.
void Timer1Timer(Program& program);
// Every key the window sees: Insert inverts the insert mode; InsPanel shows "Ins" or "Ovr".
void EscapePressed(Program& program, int key);

// Tools > Skin: selects the clicked skin, stores its number and checks its item.
void SelectSkin(Program& program, Control* sender);

// Opens the panel window that shows `panel`, unless it is open. False when it was open already.
bool OpenPanelWindow(Program& program, PanelWindow which, const std::string& panel, const std::string& caption);
// The panel's Exit button: the panel goes back to its tab and the window closes.
void ClosePanelWindow(Program& program, PanelWindow which, const std::string& panel);
// Any panel window closed: no panel window counts as open any more.
void CloseEmptyForm(Program& program);

// Special functions > Show defaults, and its Exit button (DefaultCancelBtn).
void ShowDefaultValues(Program& program, Control* sender);
// Special functions > Show log file: the run log, opened by the desktop, when it exists; when the
// desktop cannot open it, the status panel says so and names the file.
void Showlogfile(Program& program, Control* sender);
// File > Exit.
void ExitClick(Program& program, Control* sender);

// Tools > Language: the clicked language becomes current (texts, captions, stored name).
void LanguageItemClick(Program& program, Control* sender);
// Library > Open: the clicked library becomes current, is stored and loaded.
void LibraryChange(Program& program, Control* sender);

// Writes one value of the settings store's main key; a store that cannot be written is told to the
// user (unless the start already warned that nothing can be saved).
void StoreMainValue(Program& program, std::string_view name, int value);
void StoreMainValue(Program& program, std::string_view name, const std::string& value);

// Binds the main window's own handlers (zoom, View items, skins, colours, panels, Exit).
void RegisterWindowHandlers(Program& program);

}  // namespace tessarik
