// tessarik: the desktop program.

#include <QAbstractButton>
#include <QApplication>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include <unistd.h>

#include <QDialog>

#include "core/FolderCheck.h"
#include "ui/LibraryMaintenance.h"
#include "AboutBox.h"
#include "ControlBinder.h"
#include "MainWindow.h"
#include "QtHost.h"
#include "Skins.h"
#include "UpdateDialog.h"
#include "imaging/SourcePicture.h"
#include "ui/MainProgram.h"
#include "ui/About.h"
#include "core/Version.h"
#include "job/Paintbrush.h"
#include "job/TileEditing.h"
#include "ui/UserInstallation.h"
#include "ui/PrintOptions.h"
#include "PrintWindow.h"
#include "job/Program.h"
#include "job/SourceHandlers.h"
#include "ui/WindowHandlers.h"

using namespace tessarik;

namespace {

// Printed unchanged to standard output by main for --help or -h before the QApplication exists.
// Every option listed after those two, and --version, is read by ParseOptions, which refuses any
// option it does not know.
const char* const kHelp = R"(tessarik: Tessarik Pro, the photo mosaic generator

Usage:
  tessarik                   Starts the program.
  tessarik FILE              Starts the program with FILE: a project (.tpr) is
                             applied, a picture becomes the source.
  tessarik --help            This text.
  tessarik --version         The program's version.
  tessarik --home DIR        Uses DIR/config for the settings store and DIR/data
                             for the data folders, as tessarik-cli --home does.

Options for documentation and tests (not needed for normal use):
  --screenshot FILE          Shows the main window, saves a picture of it to FILE
                             (PNG, JPEG, ... by the extension) and exits.
  --screenshot-after-start FILE
                             The same after running the Start command once with
                             the current settings.
  --skin N                   With a screenshot: shows skin N (0..11) without
                             storing it.
  --tab NAME                 With a screenshot: shows the tab NAME, a work tab
                             (TabPreproc, TabResult, TabPostproc) or an option
                             tab (TabQuality, TabColor, TabMasks, TabPattern,
                             TabSpecial); may be given twice.
  --set NAME=VALUE           With a screenshot: changes the control NAME first,
                             as a user would (a slider's position, a list's
                             index from 0, 1 or 0 for a check box or a menu
                             switch such as StartWizard1; 1 clicks the title
                             of a wizard step such as Step2Panel); repeatable.
  --about                    With a screenshot: pictures the about box (Tools >
                             About us) instead of the main window.
  --web-update               With a screenshot: pictures the web-update window
                             (Tools > Web update) once the update page was
                             asked for, instead of the main window.
  --panel NAME               With a screenshot: pictures the panel window NAME
                             (BasicPanel: Library > New, MergePanel: Library >
                             Merge libraries, MacroPanel: Special functions >
                             Show macro controls, BlackPanel: Special functions >
                             Show black and white analysis, with --set
                             MethodBox=5) instead of the main window.
  --library-folder DIR       With --panel BasicPanel: chooses DIR and analyses it.
  --size W,H                 With a screenshot: the window's size first.
  --select COLUMN,ROW        With --screenshot-after-start: selects that cell of
                             the mosaic for editing, as Shift over it does.
  --paint COLUMNS            With a screenshot and --set PaintBox=1: paints
                             every cell of the first COLUMNS columns in one
                             stroke, as the brush does.
  --crop X,Y,W,H             With a screenshot: selects that part of the crop
                             view's picture first.
  --print-window             With --screenshot-after-start: pictures the print
                             options window (File > Print mosaic) instead.
  --print-set NAME=VALUE     With --print-window: changes a control of the print
                             options window first (Orient2=1, CenterBox=1,
                             FillBox=0, ScaleBar=N, DivsUD=N); repeatable.
  --startup-report           Starts as usual and, once the window's first
                             activation has run and no events are waiting,
                             prints "ready <ms> ms, <rss> MB" (milliseconds
                             since the process was created, to the kernel's
                             10 ms tick, and the resident memory) and exits.
  --start                    With --startup-report: then clicks Start and
                             prints "result <ms> ms, <rss> MB" (milliseconds
                             from the click to the result shown) before it
                             exits; exit status 1 when no result was made.
In screenshot and start-up report modes messages are printed to standard error
and answered with their first button.

On its first start for a user the program creates its settings store and data
folders itself (the same step as tessarik-cli install). Exit status: 0 normally, 1 when the program
could not start or a screenshot could not be saved, 2 for unknown options or a --home folder that
is empty or cannot be used.
)";

// Filled by ParseOptions. An empty string, an empty list, -1 or 0 means the option was not given.
// After parsing, main reads only these fields and no longer looks at the raw arguments.
struct Options {
  std::optional<QString> home;  // --home, checked by CheckUsableFolder
  QString file;  // a project or picture to open at start
  QString screenshot;
  // True only for --screenshot-after-start. When both screenshot options are given, the later one
  // sets both the file name and this flag.
  bool startFirst = false;
  // Applied in main only when it is 0 or more. The range 0..11 given in the help is not checked
  // here.
  int skin = -1;
  // Applied in order after the Start click. A later tab of the same kind (option or work) replaces
  // an earlier one.
  QStringList tabs;
  QString panel;          // --panel: the panel window to picture instead of the main window
  QString libraryFolder;  // --library-folder: chosen and analysed in the library creation window
  QList<int> crop;  // x, y, w, h in crop view pixels
  QList<int> select;  // column, row of the cell to select after the run
  int paintColumns = 0;  // the paintbrush's columns to paint
  QList<int> size;  // w, h of the window
  QList<QPair<QString, int>> changes;  // --set NAME=VALUE, in order
  bool printWindow = false;            // --print-window
  QList<QPair<QString, int>> printChanges;  // --print-set NAME=VALUE, in order
  // With this flag main waits for the first activation and prints the "ready" line instead of
  // taking a screenshot.
  bool startupReport = false;
  // Accepted only together with startupReport; the check after the loop in ParseOptions refuses it
  // otherwise.
  bool startAfterReport = false;
  bool about = false;  // --about: the about box is pictured
  bool webUpdate = false;  // --web-update: the web-update window is pictured
};

// Qt has taken its own options (-platform, -style, ...) out of the list already.
bool ParseOptions(const QStringList& arguments, Options& options) {
  // Starts at 1 to skip the program's name. A branch that takes a value consumes it with ++i. When
  // that value does not parse, the branch falls through, no later test matches the option's name,
  // and the loop ends in the error below. An option given last without its value fails every `i +
  // 1 < size` test and ends there too.
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    // Both options share one file field. startFirst is set from the option's name, so the last of
    // the two given wins.
    if ((argument == "--screenshot" || argument == "--screenshot-after-start") && i + 1 < arguments.size()) {
      options.screenshot = arguments[++i];
      options.startFirst = argument == "--screenshot-after-start";
      continue;
    }
    if (argument == "--home" && i + 1 < arguments.size()) {
      options.home = arguments[++i];
      // An empty or unusable home is refused: running on the user's own folders instead would
      // change the very store the option was given to keep apart.
      if (Status usable = CheckUsableFolder(options.home->toStdString(), "The home folder (--home)"); !usable) {
        std::fprintf(stderr, "tessarik: %s\n", usable.error().Describe().c_str());
        return false;
      }
      continue;
    }
    if (argument == "--skin" && i + 1 < arguments.size()) {
      bool ok = false;
      // With a non-number `ok` stays false and the branch falls through to the unknown-option
      // error.
      options.skin = arguments[++i].toInt(&ok);
      if (ok) continue;
    }
    if (argument == "--panel" && i + 1 < arguments.size()) {
      options.panel = arguments[++i];
      continue;
    }
    if (argument == "--library-folder" && i + 1 < arguments.size()) {
      options.libraryFolder = arguments[++i];
      continue;
    }
    if (argument == "--tab" && i + 1 < arguments.size()) {
      options.tabs << arguments[++i];
      continue;
    }
    if (argument == "--set" && i + 1 < arguments.size()) {
      // "MethodBox=5" splits into ("MethodBox", 5). "A=1=2" splits into three parts, so `ok` stays
      // false and the argument is reported as unknown.
      const QStringList parts = arguments[++i].split('=');
      bool ok = false;
      const int value = parts.size() == 2 ? parts[1].toInt(&ok) : 0;
      if (ok) {
        options.changes.append({parts[0], value});
        continue;
      }
    }
    if (argument == "--print-window") {
      options.printWindow = true;
      continue;
    }
    if (argument == "--print-set" && i + 1 < arguments.size()) {
      const QStringList parts = arguments[++i].split('=');
      bool ok = false;
      const int value = parts.size() == 2 ? parts[1].toInt(&ok) : 0;
      if (ok) {
        options.printChanges.append({parts[0], value});
        continue;
      }
    }
    if (argument == "--size" && i + 1 < arguments.size()) {
      // Parts are appended to the list, so a second --size makes it four long and is refused. A
      // part that is not a number becomes 0 without error: "--size a,b" is accepted as 0 by 0.
      for (const QString& part : arguments[++i].split(',')) options.size << part.toInt();
      if (options.size.size() == 2) continue;
    }
    if (argument == "--select" && i + 1 < arguments.size()) {
      // As with --size, only the count of numbers is checked, and repeating the option makes the
      // list too long.
      for (const QString& part : arguments[++i].split(',')) options.select << part.toInt();
      if (options.select.size() == 2) continue;
    }
    if (argument == "--paint" && i + 1 < arguments.size()) {
      // A value of 0, a negative value or a non-number is refused.
      options.paintColumns = arguments[++i].toInt();
      if (options.paintColumns > 0) continue;
    }
    if (argument == "--crop" && i + 1 < arguments.size()) {
      // Needs exactly four numbers, x, y, w and h; a repeated --crop is refused because the list
      // then grows to eight.
      for (const QString& part : arguments[++i].split(',')) options.crop << part.toInt();
      if (options.crop.size() == 4) continue;
    }
    if (argument == "--about") {
      options.about = true;
      continue;
    }
    if (argument == "--web-update") {
      options.webUpdate = true;
      continue;
    }
    if (argument == "--startup-report") {
      options.startupReport = true;
      continue;
    }
    if (argument == "--start") {
      options.startAfterReport = true;
      continue;
    }
    // Only the first argument that does not start with "-" becomes the file. A second one reaches
    // the error below.
    if (!argument.startsWith("-") && options.file.isEmpty()) {
      options.file = argument;
      continue;
    }
    std::fprintf(stderr, "tessarik: unknown or incomplete option %s; try tessarik --help\n", qPrintable(argument));
    return false;
  }
  // Checked after the loop so that the two options may come in either order.
  if (options.startAfterReport && !options.startupReport) {
    std::fputs("tessarik: --start goes with --startup-report; try tessarik --help\n", stderr);
    return false;
  }
  return true;
}

// Milliseconds since the kernel created this process, so that loading the shared libraries and
// connecting to the display count too. The kernel keeps the start in clock ticks (usually 10 ms), on the
// boot-time clock. -1 when /proc cannot tell.
double MillisecondsSinceProcessStart() {
  // If the file cannot be opened the line stays empty, rfind finds no ')', and the function
  // returns -1.
  std::ifstream statFile("/proc/self/stat");
  std::string line;
  std::getline(statFile, line);
  // The command name (field 2) may hold blanks and parentheses: count fields after its last ')'.
  const size_t nameEnd = line.rfind(')');
  if (nameEnd == std::string::npos) return -1;
  // The text after the last ')' starts with field 3, the process state.
  std::istringstream fields(line.substr(nameEnd + 1));
  std::string field;
  // Each pass reads one field and keeps only the last one read, so after field 22 `field` holds
  // the start time in ticks.
  for (int number = 3; number <= 22; ++number) {  // field 22 is the start time
    if (!(fields >> field)) return -1;
  }
  timespec now{};
  if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
  // For example, 12345 ticks at 100 ticks per second is 123450 ms after boot. Subtracting that
  // from the boot-time clock's reading gives the process's age.
  const double startedMs = std::stod(field) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6 - startedMs;
}

// The resident set size (VmRSS) in megabytes, -1 when /proc cannot tell.
double ResidentMegabytes() {
  std::ifstream statusFile("/proc/self/status");
  for (std::string line; std::getline(statusFile, line);) {
    // For a line "VmRSS:   20480 kB", stod skips the blanks and stops at " kB", so the result is
    // 20480 / 1024 = 20 MB.
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;  // the value is in kB
  }
  return -1;
}

// Calls `then` on the event loop's next pass after the first activation has run. The activation
// is itself a queued call; polling every millisecond costs nothing while it waits.
void WhenActivated(QObject* context, const Program& program, const std::function<void()>& then) {
  // A 0 ms timer runs `then` only after the events already queued, so the activation's own
  // follow-up work comes first.
  if (program.window.activated) {
    QTimer::singleShot(0, context, then);
    return;
  }
  // Polls again one millisecond later. Because `context` is the timer's receiver, the chain ends
  // if that object is destroyed. `program` is captured by reference and must outlive the wait.
  QTimer::singleShot(1, context, [context, &program, then] { WhenActivated(context, program, then); });
}

// Prints the start-up line and, when asked, clicks Start and prints the run's line; then ends
// the event loop.
void ReportStartup(gui::MainWindow& window, const Program& program, bool start) {
  // The ready line is printed before anything else is tried, so it appears even when the Start run
  // below fails.
  std::printf("ready %.0f ms, %.0f MB\n", MillisecondsSinceProcessStart(), ResidentMegabytes());
  std::fflush(stdout);
  if (!start) {
    QApplication::exit(0);
    return;
  }
  // Bound returns whatever widget is bound to that name; the cast gives null when there is none or
  // when it is not a button.
  auto* startButton = qobject_cast<QAbstractButton*>(window.Binder().Bound("StartBtn"));
  if (startButton == nullptr) {
    std::fputs("tessarik: the window has no Start button\n", stderr);
    QApplication::exit(1);
    return;
  }
  const auto clicked = std::chrono::steady_clock::now();
  // The run is synchronous: when click() returns the result is in the view, and one pass of the
  // event loop paints it.
  startButton->click();
  // One pass lets the result view be painted, so the time measured includes showing the result.
  QApplication::processEvents();
  const double runMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - clicked).count();
  // An empty result view after the run means Start made nothing, and the process exits with status
  // 1 as the help states.
  const Bitmap32& result = program.status.resultView;
  if (result.Empty()) {
    std::fputs("tessarik: Start made no result\n", stderr);
    QApplication::exit(1);
    return;
  }
  std::printf("result %.0f ms, %.0f MB\n", runMs, ResidentMegabytes());
  std::fflush(stdout);
  // The result's size goes to standard error, so standard output keeps only the two report lines.
  std::fprintf(stderr, "tessarik: result of %d x %d pixels\n", result.Width(), result.Height());
  QApplication::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file size limit (ulimit -f) a write then fails with EFBIG, which the program reports,
  // instead of the program being ended without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  // Help needs no display, so it is answered before Qt connects to one.
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (argument == "--version") {
      // Prints the full version string, then on a second line what ExtractVersion derives from it.
      std::printf("tessarik (Tessarik Pro) %s\n%s\n", ProgramVersion(), ExtractVersion(ProgramVersion()).c_str());
      return 0;
    }
  }
  // The QApplication takes Qt's own options out of its argument list, which is why ParseOptions
  // never sees them.
  QApplication application(argc, argv);
  QApplication::setApplicationName("tessarik");
  Options options;
  // Status 2 for bad options, as the help lists.
  if (!ParseOptions(QApplication::arguments(), options)) return 2;

  gui::QtHost host;
  // Screenshots and start-up reports run unattended: a message must not wait for a user.
  host.unattended = !options.screenshot.isEmpty() || options.startupReport;
  // The home folder is overridden only when --home was given; otherwise ResolveFolders picks the
  // usual folders.
  FolderOverrides overrides;
  if (options.home) overrides.home = std::filesystem::path(options.home->toStdString());
  Program program(host, ResolveFolders(overrides), BindWindowHandlers);
  // The host is attached before installation and form creation, the first steps that may report
  // through it.
  host.Attach(program);
  // Creates the settings store and data folders on a first start. Failure here, or in FormCreate,
  // ends with status 1.
  if (!InstallOnFirstStart(program)) return 1;
  if (!FormCreate(program)) return 1;
  // The skin is applied before the main window is built.
  if (options.skin >= 0) gui::ApplySkin(application, options.skin);

  gui::MainWindow window(program, host);
  window.show();
  // The given file is opened only after the window is shown.
  if (!options.file.isEmpty()) window.OpenGivenFile(options.file);

  if (!options.screenshot.isEmpty()) {
    // Runs 100 ms into the event loop. It captures main's locals by reference, which live until
    // exec returns. The steps run in a fixed order: --set changes, painting, cropping, Start and
    // --select, tabs, size, then the window choices. Among those choices a later one replaces an
    // earlier one, so the print window wins over the web-update window, which wins over the about
    // box, which wins over a panel.
    QTimer::singleShot(100, &window, [&window, &options, &program, &host] {
      // Changes are applied one by one in command-line order. Each one is dispatched and the
      // window synchronised before the next, as with a user's clicks.
      for (const auto& [name, value] : options.changes) {
        Control* control = program.registry.Find(name.toStdString());
        if (control != nullptr && control->Kind() == ControlKind::MenuItem) {
          // A menu switch's own click turns it: clicked only when it is not as asked already.
          if (ControlValue(*control) != value) Dispatch(program, control->name, Event::Click);
          window.SyncFromProgram(true);
          continue;
        }
        if (control != nullptr && control->Kind() == ControlKind::Panel) {
          // A roll-up section (the wizard's steps): 1 clicks its title.
          if (value != 0) Dispatch(program, control->name, Event::Click);
          window.SyncFromProgram(false);
          continue;
        }
        // An unknown name or a value SetControlValue refuses ends the event loop with status 2
        // before any picture is taken.
        const std::string problem = control == nullptr ? "there is no control named " + name.toStdString()
                                                       : SetControlValue(*control, value);
        if (!problem.empty()) {
          std::fprintf(stderr, "tessarik: %s\n", problem.c_str());
          QApplication::exit(2);
          return;
        }
        const ControlKind kind = control->Kind();
        // Check boxes and radio buttons receive a click once their value is set; sliders, lists
        // and the other kinds receive a change.
        const bool click = kind == ControlKind::CheckBox || kind == ControlKind::RadioButton;
        Dispatch(program, control->name, click ? Event::Click : Event::Change);
        window.SyncFromProgram(false);
      }
      // Painting needs the mosaic that program.editing.builtWith describes. It runs before the
      // Start click below, so it acts on what was built before this call.
      if (options.paintColumns > 0 && program.editing.builtWith) {
        // One stroke over the cells' centres, the canvas taken at scale 1.
        const GridQuantities& g = program.editing.builtWith->grid;
        // An origin of 0 and a scale of 1 make the mouse coordinates below equal to canvas
        // coordinates.
        program.paint.left = program.paint.top = 0;
        program.paint.scale = 1.0;
        PainterMouseDown(program);
        // Columns and rows count from 1, and the column count is limited to the grid: --paint 50
        // on a 40-column grid paints 40 columns.
        for (int column = 1; column <= std::min(options.paintColumns, g.cols); ++column) {
          for (int row = 1; row <= g.rows; ++row) {
            const int cell = CellAt(program, column, row);
            // CellAt gives 0 where there is no cell, and such positions are skipped.
            if (cell == 0) continue;
            const LayoutCell& at = program.layout.cells[static_cast<size_t>(cell)];
            // For example, margin 4 and jitter 2 give an offset of 10. A cell at x = 100 with
            // cellW = 30 is then stroked at x = 100 + 10 + 15 = 125.
            const int offset = 2 * g.margin + g.jitter;
            PainterMouseMove(program, at.x + offset + g.cellW / 2, at.y + offset + g.cellH / 2);
          }
        }
        // Mouse down, the moves and mouse up form a single stroke, as the help describes.
        PainterMouseUp(program);
        window.SyncFromProgram(true);
        window.PainterChanged();
      }
      if (options.crop.size() == 4) {
        CropViewState& crop = program.window.crop;
        crop.hasSelection = true;
        // The rectangle is stored as the crop view's selection; the mouse-up handler then takes it
        // as if the user had finished dragging it.
        crop.selection = {options.crop[0], options.crop[1], options.crop[2], options.crop[3]};
        ImgEnCropMouseUp(program);
        window.SyncFromProgram(true);
      }
      if (options.startFirst) {
        // Without a Start button nothing is clicked and the screenshot still goes ahead.
        if (auto* start = qobject_cast<QAbstractButton*>(window.Binder().Bound("StartBtn"))) start->click();
        // The cell is chosen only after the Start click, on the mosaic that run made.
        if (options.select.size() == 2) {
          SelectCell(program, CellAt(program, options.select[0], options.select[1]));
          PickSubstitute(program, 2);
          window.SyncFromProgram(false);
        }
      }
      for (const QString& tab : options.tabs) {
        // Names outside these five are taken as work tabs, unchecked, so a misspelt option tab
        // lands on the work page.
        const bool optionTab = tab == "TabQuality" || tab == "TabColor" || tab == "TabMasks" || tab == "TabPattern" ||
                               tab == "TabSpecial";
        (optionTab ? program.activeOptionPage : program.activeWorkPage) = tab.toStdString();
        window.SyncFromProgram(false);
      }
      // The window is resized after the tabs and before any grab.
      if (options.size.size() == 2) window.resize(options.size[0], options.size[1]);
      QWidget* pictured = &window;
      if (!options.panel.isEmpty()) {
        // Any panel name other than the three listed, BasicPanel included, runs Create1.
        const char* command = options.panel == "MergePanel"   ? "Mergelibraries1"
                              : options.panel == "MacroPanel" ? "Showmacrocontrols1"
                              : options.panel == "BlackPanel" ? "Showblackandwhiteanalysis1"
                                                              : "Create1";
        Dispatch(program, command, Event::Click);
        // The library folder is used only together with --panel.
        if (!options.libraryFolder.isEmpty()) {
          ChangeLibraryFolder(program, options.libraryFolder.toStdString());
          Dispatch(program, "AnaDirBtn", Event::Click);
        }
        window.SyncFromProgram(false);
        // If no panel window of that name exists, the main window stays the picture.
        if (QDialog* shown = window.PanelWindow(options.panel.toStdString())) pictured = shown;
      }
      if (options.about) {
        Dispatch(program, "Aboutus1", Event::Click);
        window.SyncFromProgram(false);
        pictured = window.About();
      }
      if (options.webUpdate) {
        Dispatch(program, "Webupdate1", Event::Click);
        window.SyncFromProgram(false);
        // The web-update window is pictured only when the host holds one after the command.
        if (host.Update() != nullptr) pictured = host.Update();
      }
      if (options.printWindow) {
        Dispatch(program, "Printmosaic1", Event::Click);
        window.SyncFromProgram(false);
        for (const auto& [name, value] : options.printChanges) {
          // Print controls are looked up in the print window's own registry, not the main one.
          Control* control = program.printRegistry.Find(name.toStdString());
          const std::string problem = control == nullptr ? "the print window has no control named " + name.toStdString()
                                                         : SetControlValue(*control, value);
          if (!problem.empty()) {
            std::fprintf(stderr, "tessarik: %s\n", problem.c_str());
            QApplication::exit(2);
            return;
          }
          const ControlKind kind = control->Kind();
          // Scroll bars receive a change; every other print control receives a click.
          DispatchPrintWindow(program, control->name, kind == ControlKind::ScrollBar ? Event::Change : Event::Click);
          window.SyncFromProgram(false);
        }
        // The print options window is pictured only when it is visible.
        if (window.PrintOptions()->isVisible()) pictured = window.PrintOptions();
      }
      // Pending paint events run before the grab, so the picture shows the final state.
      QApplication::processEvents();
      // The image format is chosen from the file's extension.
      const bool saved = pictured->grab().save(options.screenshot);
      if (!saved) std::fprintf(stderr, "tessarik: could not save %s\n", qPrintable(options.screenshot));
      QApplication::exit(saved ? 0 : 1);
    });
  }
  // Both this report and a screenshot may be requested. Whichever calls QApplication::exit first
  // decides the exit status.
  if (options.startupReport) {
    WhenActivated(&window, program,
                  [&window, &program, &options] { ReportStartup(window, program, options.startAfterReport); });
  }
  // Returns the status passed to QApplication::exit by the screenshot or report code, or the
  // status of a normal quit.
  return QApplication::exec();
}
