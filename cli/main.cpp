// tessarik-cli: the program without a window. It drives the same core as the desktop program:
// `--set NAME=VALUE` changes a control by name and runs that control's handler exactly as the
// user's change in the window does.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CliHost.h"
#include "core/Arith.h"
#include "core/AtomicFile.h"
#include "core/FileSet.h"
#include "core/FolderCheck.h"
#include "core/Format.h"
#include "core/NumberText.h"
#include "engine/Matching.h"
#include "engine/Similarity.h"
#include "job/ControlRegistry.h"
#include "imaging/PictureIO.h"
#include "imaging/SourcePicture.h"
#include "job/BuildPipeline.h"
#include "job/GrayAnalysis.h"
#include "job/MosaicSettings.h"
#include "job/Progress.h"
#include "job/LibraryLoad.h"
#include "job/MacroMosaics.h"
#include "job/MatchTable.h"
#include "job/WebExport.h"
#include "library/LibraryCreation.h"
#include "library/LibraryMgt.h"
#include "ui/LibraryMaintenance.h"
#include "ui/About.h"
#include "core/Version.h"
#include "imaging/Artwork.h"
#include "persistence/LanguageRead.h"
#include "ui/Language.h"
#include "ui/ProjectFiles.h"
#include "ui/StartLists.h"
#include "persistence/Installation.h"
#include "ui/UserInstallation.h"
#include "ui/MainProgram.h"
#include "ui/NamedOptions.h"
#include "Json.h"
#include "job/Program.h"
#include "job/SourceHandlers.h"
#include "job/TileEditing.h"
#include "job/AdaptivePatterns.h"
#include "job/PatternTab.h"
#include "persistence/ProjectFormat.h"
#include "ui/SaveResult.h"
#include "ui/PrintOptions.h"
#include "output/PdfPrinter.h"
#include "ui/WindowHandlers.h"

namespace fs = std::filesystem;
using namespace tessarik;

namespace {

// Fail defaults to kUsageError, so every failure that happens once a run has started has to pass
// kRunFailed or kInterrupted itself to end with the status the help text promises.
constexpr int kRunFailed = 1;
constexpr int kUsageError = 2;
constexpr int kInterrupted = 130;  // what a shell reports for a program ended by Ctrl+C

// Ctrl+C and SIGTERM only raise this flag: the run stops at its next progress point as the stop
// button stops it, so nothing is left half-written.
volatile std::sig_atomic_t gInterrupted = 0;
// The handler only stores to a volatile sig_atomic_t, the kind of write the C standard lets a
// signal handler make to a static object; the run's progress hook polls the flag.
extern "C" void OnInterrupt(int) { gInterrupted = 1; }

// Installs a hook the host calls while a job pumps messages: when the flag is up and a run is in
// progress, the stop button's handler runs, so the run ends at its own stop point. The lambda
// holds program by reference, so program has to outlive every call of the hook.
void StopRunsOnInterrupt(ScriptedHost& host, Program& program) {
  host.onProcessMessages = [&program] {
    // Checking running keeps a signal that arrives between runs from pressing stop on nothing; the
    // flag stays raised, so the next run's first progress point stops it.
    if (gInterrupted && program.status.running) ProgressStopClick(program);
  };
}
// The density passed to SaveMosaicPicture for every JPEG or BMP written here (mosaic, demo,
// artwork and print's --out); macro parts take --dpi instead.
constexpr int kDotsPerInch = 300;

// Besides being printed by --help, this text is parsed: PrintHelp splits it at "Exit status:", and
// UsageOf takes a command's block as its "  tessarik-cli COMMAND" line plus the following lines
// indented past column ten that start with '[' or '-'. Editing the layout of those lines changes
// what a refused option prints as usage.
const char* const kHelp = R"(tessarik-cli: Tessarik Pro photo mosaics from the command line

Usage:
  tessarik-cli install [--home DIR]
      Creates the settings store with its default values and the data folders
      (Libraries, Sources, Masks, Textures, Projects). Run it once; running it
      again keeps every value a user has changed.

  tessarik-cli settings [--home DIR] [--project FILE.tpr] [--source PICTURE]
                        [--set NAME=VALUE]...
      Prints the 59 settings snapshot values ("SnapshotN: value") and the
      derived quantities and information labels ("name: value") of the
      designed settings, after the given changes.

  tessarik-cli demo [--home DIR] [--out FILE.jpg|FILE.bmp]
      A mosaic of the built-in picture, with tiles cut from the picture itself
      unless a tile library exists. Writes the pictures folder's
      Tessarik-demo.jpg unless --out says otherwise, and prints its path.

  tessarik-cli mosaic [--home DIR] [--source PICTURE]
                      [--library NAME | --tiles-from-source] [--set NAME=VALUE]...
                      [--seed N] [--report-similarity]
                      [--substitute COLUMN,ROW,RANK[,all]]...
                      [--mosaic-data] [--stone-data] [--report-dir DIR]
                      [--web DIR [--web-names none]]
                      --out FILE.jpg|FILE.bmp
      Runs the Start command as the window's Start button does and writes the
      result view's picture: JPEG at quality 95 or 24-bit BMP, 300 dots per
      inch. Prints the run log's lines and the size of the picture written;
      --report-similarity also prints how close the mosaic is to its source
      (mean difference per channel and PSNR, both reduced to 2 pixels a cell).
      --substitute gives the cell at COLUMN,ROW (from 1; for adaptive patterns
      the finest grid's) its candidate of rank RANK, as the window's "Change
      selected" does; with ",all" every cell showing the same tile changes, as
      "Change all" does. They apply in order, after the run. Circles, spirals
      and hexagons rank no candidates: --substitute is refused with them.
      --mosaic-data writes MosaicDetails.csv (how often each tile is used),
      --stone-data TileDetails.csv, TileDetails.jpg and Mosaic_Layout.jpg (the
      tiles used, their catalogue and the layout plan), as the Special
      functions menu's items do, into the pictures folder or --report-dir DIR.
      They describe the columns and rows of the rectangular grid and are
      refused with other patterns. The reports' folder is checked (and made)
      before the run; when a report cannot be written the mosaic is not
      written either (status 1).
      --web DIR also writes the mosaic as a zoomable web page (--out may then
      be left out): see "The zoomable web page" below.

  tessarik-cli macro [--home DIR] [--source PICTURE]
                     [--library NAME | --tiles-from-source] [--set NAME=VALUE]...
                     [--seed N] [--project FILE.tpr] --parts H,V --tile-size S
                     [--dpi D] [--bmp] [--only-part I,J] --out BASE
                     [--web DIR [--web-names none] [--join-parts]]
      Matches the mosaic as `mosaic` does, then renders it again in H x V parts
      (1..24 each) with tiles S pixels wide (48..1000) and saves every part as
      BASE_ I_ J.jpg (quality 100, EXIF) or, with --bmp, BASE_ I_ J.bmp, at D
      dots per inch (24..300, default 72). --only-part I,J renders part (I, J)
      alone. With the same --seed, settings, library and source, separate
      processes agree on every tile, so parts can be spread over processes and
      machines (see the README). Parts are cut from the columns and rows of the
      rectangular grid: other patterns are refused before the run.
      --web DIR joins the saved JPEG parts into a
      zoomable web page; with --join-parts the parts are not rendered but
      read as saved by earlier runs (--only-part on other machines).
  tessarik-cli print [the options of mosaic] --pdf FILE.pdf [--pages N]
                     [--landscape | --portrait] [--center] [--fill | --scale P]
                     [--out FILE.jpg|FILE.bmp]
      Runs the Start command as mosaic does and prints the result as File >
      Print mosaic does, into a PDF file of A4 pages at 300 dots per inch:
      on one page, or split over N x N pages (N 1..16, printed column by
      column) that put side by side form the picture N times as large.
      --landscape (the window's choice) or --portrait pages; --center (with
      no value) centres the picture on the page, --center FX,FY stays the
      pattern centre; --fill (the default) fills the page's width or height,
      --scale P prints at P percent (10..100) of that, in the middle of the
      area it would fill. --out also writes the mosaic picture, once the PDF
      file is written. Prints the number of pages written.

  tessarik-cli preview [--home DIR] [--source PICTURE] [--set NAME=VALUE]...
                       [--center FX,FY] --out FILE.png
      Writes the crop view as the window shows it, with the cells of the chosen
      pattern drawn over it (rectangular, --set Radio2=1 circle, Radio3=1 spiral,
      Radio4=1 hexagons, --set SmartRB=1 the adaptive pattern generated from
      the picture), so that a pattern can be looked at before a run.
      --center FX,FY (mosaic, macro, match and preview) puts the centre of
      circles, spirals and hexagons at those fractions (0..1, both written
      out) of the picture's width and height.

  tessarik-cli library create --folder DIR --name NAME [--subfolders] [--replace]
                              [--resize SIZE [--ratio R] --copies-to DIR]
  tessarik-cli library analyze --folder DIR [--subfolders]
  tessarik-cli library merge A B --name C [--replace]
  tessarik-cli library delete NAME
  tessarik-cli library use NAME
  tessarik-cli library list
  tessarik-cli library info NAME
      create: a tile library of a folder's JPEG and BMP pictures (measuring
      every picture once); --resize writes SIZE-pixel JPEG copies (aspect
      setting R, -20..20, 0 square) into --copies-to and lists those; copies
      that exist already are kept. --replace replaces a library of that name
      (in any letter case). Beyond the 65535 pictures a library may hold,
      empty files are left out (and counted). analyze: the number of
      pictures and the smallest and largest sizes; a picture under 16 pixels
      a side ends it (status 1), as in the window: remove it and analyse
      again. merge: one library of the pictures of two different libraries A
      and B (both loaded once before). delete: a library's files (never the
      last library). use: makes a library the current one, as Library > Open
      does. list, info: the libraries; what one holds. Library names are
      compared in any letter case, and are at most 200 bytes long, without
      "/", "\", "..", control characters or a leading ".".

  tessarik-cli match --library NAME [--source PICTURE] [--set NAME=VALUE]...
                     [--seed N] [--csv FILE]
      Runs the Start command as far as matching: prints the grid size and the
      matching method's log lines; --csv writes one line per cell: cell number,
      column, row, chosen rank, chosen tile, its distance, the tile's file name.
      Circles, spirals and hexagons are drawn whole (they choose each cell's
      tile as they draw it): their lines leave rank and distance empty.

  tessarik-cli gray --library NAME [--source PICTURE] [--set NAME=VALUE]...
                    [--seed N] [--out-dir DIR]
      The black-and-white analysis of the method "Black and white optimized"
      (which it selects): prints the grid, the library, the deviation in grey
      levels and the "Gray quality" label; --out-dir writes the window's
      pictures there: histograms.png (source above, library below),
      grey-scale.png, reconstruction.png (as the window scales it) and
      reconstruction-cells.png (one pixel per cell).

  tessarik-cli project save FILE.tpr [--project FILE.tpr] [--set NAME=VALUE]...
      Saves the designed settings (or a project's), with the changes, as a
      project file.

  tessarik-cli lists
      Prints the lists the program builds at start, as its menus show them:
      recent pictures, libraries, masks, textures, projects and languages.

  tessarik-cli artwork NAME --out FILE.jpg|FILE.bmp
      Writes one of the built-in pictures (Emergency, aMask, tMask, Chessboard).

  tessarik-cli --help
      This text.

  tessarik-cli --version
      The program's version.

The zoomable web page (mosaic and macro, --web DIR):
      DIR gets index.html, which any browser opens from the folder or from a
      web server, with the picture pyramid (mosaic.dzi, mosaic_files/), the
      cell table (mosaic_cells.js) and the viewer (openseadragon/); nothing is
      loaded from the network. Hovering a cell at close zoom shows its tile's
      file name (without folders), its rank and whether it was changed by hand;
      --web-names none leaves the names out. DIR must be new, empty or an
      earlier web page, which is replaced once the new one is complete.

Options:
  Each command takes the options its usage above shows (and the settings by
  name where it takes --set); any other is refused with the command's usage.
  Files, folders and names must not be empty; numbers are written out in
  full (no blanks, "+", exponents or trailing characters).
  --home DIR         Use DIR/config for the settings store and DIR/data for
                     the data folders, instead of TESSARIK_CONFIG_DIR and
                     TESSARIK_DATA_DIR (or ~/.config/Vandrel/TessarikPro and
                     ~/.local/share/Vandrel/Tessarik Pro). DIR must be a folder
                     this user may write in, or not exist yet.
  --source PICTURE   The source picture (JPEG, PNG, BMP, TIFF, GIF, WebP).
                     Without it a built-in picture is used.
  --set NAME=VALUE   Sets the control NAME (as the window names it: CellsizeBar,
                     MaskSizeBar, ColBox, MethodBox, ...) and runs its handler.
                     VALUE is a slider position, 0 or 1 for a check box, radio
                     button or menu switch, or a list index from 0.
  --seed N           Seeds the random generator, so that a run can be repeated.
  --project FILE     Applies a project file's settings first, as Projects >
                     Open does (settings, match, mosaic, project save).
  --language NAME    The language of this run's texts (English, Deutsch, ...);
                     the language stored for the program stays as it is.
  --library NAME     Uses that tile library for this run only; the library
                     stored as current stays as it is.
  --out FILE         The picture to write; the extension chooses the format.
  --tiles-from-source
                     Cuts the tiles from the source picture itself instead of
                     using a library (the Special tab's option).
  --json             settings, lists, library list and library info print
                     JSON, for scripts.
  --quiet            mosaic and demo print nothing but errors.
  --bash-completion  Prints a bash completion script for tessarik-cli.

Exit status:
  0    success
  1    the command failed: the run made no mosaic (Start refused to run, no
       tile, no memory for the result) or a file could not be written
  2    bad input: an unknown command, option, control or value, an option
       the command does not take, or a file, folder (--home, --report-dir,
       ...), library or language that does not exist or cannot be used
  130  Ctrl+C (or SIGTERM) stopped the run
A mosaic, table or project file is written only when the status is 0: what
can be checked before the run (the folders, the options, the pattern) is
checked before it, and a mosaic whose reports or PDF file could not be
written is not written.
)";

// One --substitute COLUMN,ROW,RANK[,all]: the cell at that column and row takes its candidate of
// that rank; with "all", every cell showing the same tile does.
struct Substitution {
  // After ParseSubstitution each of column, row and rank lies in 1..100000, and given keeps the
  // typed text so error messages can quote it.
  int column = 0, row = 0, rank = 0;
  bool all = false;
  std::string given;
};

// Everything the command line asked for, filled by ParseArguments in one pass. An empty optional
// means the option was not given, so later code can tell a default from an explicit value (for
// example --landscape from no orientation at all).
struct Options {
  std::string command;
  std::vector<std::string> operands;  // what follows the command: a subcommand, a name
  std::optional<fs::path> home;
  std::optional<fs::path> source;
  std::optional<fs::path> out;
  std::optional<fs::path> csv;
  std::optional<fs::path> outDir;  // gray: where the analysis pictures go
  std::optional<fs::path> folder;
  std::optional<std::string> name;
  std::optional<std::string> library;
  std::optional<fs::path> project;
  std::optional<int> resize;          // library create: the copies' size
  int ratio = 0;                      // library create: the copies' aspect setting
  std::optional<fs::path> copiesTo;   // library create: the folder of the copies
  bool replace = false;               // library create and merge: an existing library is replaced
  std::optional<std::string> language;
  bool subfolders = false;
  bool tilesFromSource = false;
  bool reportSimilarity = false;
  std::vector<Substitution> substitutions;  // mosaic: applied in order after the run
  std::optional<uint64_t> seed;
  // Both --set NAME=VALUE and the named settings options append here in the order typed;
  // StartProgram applies them in that order, after the project, library and source, so a later
  // change of the same control wins.
  std::vector<SettingChange> changes;
  bool json = false;   // settings, lists, library list and info print JSON
  bool quiet = false;  // mosaic prints nothing but errors
  std::optional<std::pair<double, double>> centre;  // --center: the pattern centre's fractions
  std::optional<std::pair<int, int>> parts;     // macro: H, V
  std::optional<int> tileSize;                  // macro: the tile width in a part
  std::optional<int> dpi;                       // macro: the parts' density
  bool bmp = false;                             // macro: BMP parts
  std::optional<std::pair<int, int>> onlyPart;  // macro: part I, J alone
  std::optional<fs::path> pdf;        // print: the PDF file
  int pages = 1;                      // print: pages per side
  std::optional<bool> landscape;      // print: --landscape or --portrait
  bool centrePicture = false;         // print: --center without a value
  bool fill = false;                  // print: --fill
  std::optional<int> scale;           // print: --scale PERCENT
  bool mosaicData = false;            // mosaic: Special functions > Save mosaic data
  bool stoneData = false;             // mosaic: Special functions > Save stone data
  std::optional<fs::path> reportDir;  // mosaic: the reports' folder instead of the pictures folder
  // Every option given, as typed ("--cells"), with the key the command table knows it by ("--set"
  // for --set and the named settings options), in order.
  std::vector<std::pair<std::string, std::string>> given;
  // mosaic and macro: the zoomable web page
  std::optional<fs::path> web;        // --web DIR
  bool webNames = true;               // --web-names none leaves the tiles' names out
  bool joinParts = false;             // macro: the parts exist already; only match and join them
};

// The help text, with the named settings options from their table before the exit status.
void PrintHelp() {
  // Everything before "Exit status:" prints first, then the named options' table, then the rest
  // from that heading on.
  const std::string help(kHelp);
  const size_t exitStatus = help.find("Exit status:");
  std::printf("%s", help.substr(0, exitStatus).c_str());
  std::printf("Settings by name (each changes a control of the window, as --set does;\n"
              "a value outside the control's range is refused):\n%s\n",
              NamedOptionsHelp().c_str());
  std::printf("%s", help.substr(exitStatus).c_str());
}

// Bad input by default; a failed run or write passes kRunFailed.
[[noreturn]] void Fail(const std::string& message, int status = kUsageError) {
  // Every refusal prints one prefixed line on standard error and exits at once. std::exit does not
  // unwind the stack, so destructors of the callers' local objects (such as StartProgram's
  // StopEcho) do not run.
  std::fprintf(stderr, "tessarik-cli: %s\n", message.c_str());
  std::exit(status);
}

// Whole numbers as typed: no blanks, "+", trailing characters or values beyond the type's range.
std::optional<long long> ParseInteger(const std::string& text) { return ParseWholeNumber(text); }

// Read both by the check that the command exists and by the bash completion; main dispatches each
// name, with mosaic reached as the last case.
const std::vector<std::string> kCommands = {"install", "settings", "mosaic", "demo",  "library",
                                            "match",   "artwork",  "project", "lists", "preview", "print",
                                            "gray",    "macro"};
// The options besides the named settings options, for the shell completion.
const std::vector<std::string> kOtherOptions = {
    "--home",  "--source",  "--out",         "--csv",   "--folder",           "--name",
    "--library", "--project", "--language",  "--subfolders", "--tiles-from-source", "--report-similarity",
    "--seed",  "--set",     "--json",        "--quiet", "--help",         "--resize",
    "--ratio", "--copies-to", "--replace", "--substitute", "--center", "--mosaic-data", "--stone-data",
    "--report-dir", "--pdf", "--pages", "--landscape", "--portrait", "--fill", "--scale", "--out-dir",
    "--parts", "--tile-size", "--dpi", "--bmp", "--only-part",
    "--web", "--web-names", "--join-parts"};

// Splits on every comma: "3,4,2" gives three parts, "3,4,2,all" four. A trailing comma adds an
// empty last part, so "3,4,2," has four parts without "all" and fails the shape check.
Substitution ParseSubstitution(const std::string& text) {
  Substitution s;
  s.given = text;
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    // substr with npos takes the rest of the text, so the last part needs no length of its own.
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Only exactly three parts, or four ending in the lower-case word "all", are accepted.
  const bool all = parts.size() == 4 && parts[3] == "all";
  if (parts.size() != 3 && !all) Fail("--substitute takes COLUMN,ROW,RANK or COLUMN,ROW,RANK,all, not \"" + text + "\"");
  // The pointer table lets one loop parse and store the fields in order column, row, rank.
  int* fields[] = {&s.column, &s.row, &s.rank};
  for (int k = 0; k < 3; ++k) {
    const std::optional<long long> value = ParseInteger(parts[static_cast<size_t>(k)]);
    // Each field must be 1..100000; "0,2,1" is refused because columns count from 1, and the range
    // check comes before the int cast.
    if (!value || *value < 1 || *value > 100000) {
      Fail("--substitute takes whole numbers from 1 for COLUMN, ROW and RANK, not \"" + text + "\"");
    }
    *fields[k] = static_cast<int>(*value);
  }
  s.all = all;
  return s;
}

// "A,B" of two whole numbers in lo..hi, for `option`.
std::pair<int, int> ParsePair(const std::string& option, const std::string& text, const char* names, int lo, int hi) {
  // Only the first comma splits, so "2,3,4" leaves "3,4" as the second number, which ParseInteger
  // refuses.
  const size_t comma = text.find(',');
  const std::optional<long long> a = comma == std::string::npos ? std::nullopt : ParseInteger(text.substr(0, comma));
  const std::optional<long long> b = comma == std::string::npos ? std::nullopt : ParseInteger(text.substr(comma + 1));
  // For --parts with 1..24, "4,3" gives {4, 3}; "4" with no comma, "0,3" or "25,1" fail with
  // status 2.
  if (!a || !b || *a < lo || *a > hi || *b < lo || *b > hi) {
    Fail(Format("%s takes %s, two whole numbers from %d to %d, not \"%s\"", option.c_str(), names, lo, hi, text.c_str()));
  }
  return {static_cast<int>(*a), static_cast<int>(*b)};
}

// The bounds are checked on the long long before narrowing, so a value such as 99999999999 is
// refused instead of being wrapped by the int cast.
int ParseBounded(const std::string& option, const std::string& text, int lo, int hi) {
  const std::optional<long long> v = ParseInteger(text);
  if (!v || *v < lo || *v > hi) {
    Fail(Format("%s takes a whole number from %d to %d, not \"%s\"", option.c_str(), lo, hi, text.c_str()));
  }
  return static_cast<int>(*v);
}

// The options each command takes, besides --help; "--set" stands for --set and every named settings
// option. Anything else given to the command is refused with its usage, rather than ignored.
struct CommandOptions {
  std::string_view command;
  std::string_view subcommand;  // library: create, analyze, ...; empty for the others
  std::vector<std::string_view> options;
};

// A function-local static, built on the first call and shared by every later one. The macro keeps
// the seven Start-run options the same for mosaic, print, macro, match and gray, and is undefined
// right after the table.
const std::vector<CommandOptions>& CommandOptionTable() {
  // What every run of the Start command takes (mosaic, print, macro, match, gray).
#define TESSARIK_RUN_OPTIONS "--home", "--source", "--library", "--set", "--seed", "--project", "--language"
  // Rows are matched on command and subcommand together; each library subcommand has a row of its
  // own, and no pair appears twice.
  static const std::vector<CommandOptions> kTable = {
      {"install", "", {"--home"}},
      {"settings", "", {"--home", "--source", "--project", "--set", "--language", "--library", "--json"}},
      {"mosaic", "", {TESSARIK_RUN_OPTIONS, "--tiles-from-source", "--report-similarity", "--substitute",
                      "--mosaic-data", "--stone-data", "--report-dir", "--center", "--out", "--quiet", "--web", "--web-names"}},
      {"print", "", {TESSARIK_RUN_OPTIONS, "--tiles-from-source", "--report-similarity", "--substitute",
                     "--mosaic-data", "--stone-data", "--report-dir", "--center", "--out", "--quiet", "--pdf",
                     "--pages", "--landscape", "--portrait", "--fill", "--scale"}},
      {"macro", "", {TESSARIK_RUN_OPTIONS, "--tiles-from-source", "--center", "--parts", "--tile-size", "--dpi",
                     "--bmp", "--only-part", "--out", "--quiet", "--web", "--web-names",
                     "--join-parts"}},
      {"match", "", {TESSARIK_RUN_OPTIONS, "--center", "--csv"}},
      {"gray", "", {TESSARIK_RUN_OPTIONS, "--out-dir"}},
      {"demo", "", {"--home", "--set", "--seed", "--language", "--tiles-from-source", "--out", "--quiet"}},
      {"preview", "", {"--home", "--source", "--project", "--set", "--seed", "--language", "--center", "--out",
                       "--quiet"}},
      {"project", "", {"--home", "--project", "--set"}},
      {"lists", "", {"--home", "--language", "--json"}},
      {"artwork", "", {"--out"}},
      {"library", "create",
       {"--home", "--folder", "--name", "--subfolders", "--replace", "--resize", "--ratio", "--copies-to"}},
      {"library", "analyze", {"--home", "--folder", "--subfolders"}},
      {"library", "merge", {"--home", "--name", "--replace"}},
      {"library", "delete", {"--home"}},
      {"library", "use", {"--home"}},
      {"library", "list", {"--home", "--json"}},
      {"library", "info", {"--home", "--json"}},
  };
#undef TESSARIK_RUN_OPTIONS
  return kTable;
}

// The help's usage lines of a command (of one library subcommand when `subcommand` is one).
std::string UsageOf(const std::string& command, const std::string& subcommand) {
  // For "library" and "create" the head is "  tessarik-cli library create", so its lines match
  // while those of "library analyze" do not.
  const std::string head = "  tessarik-cli " + command + (subcommand.empty() ? "" : " " + subcommand);
  std::string usage;
  bool inside = false;
  size_t start = 0;
  const std::string help(kHelp);
  while (start < help.size()) {
    const size_t end = help.find('\n', start);
    const std::string line = help.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? help.size() : end + 1;
    const size_t first = line.find_first_not_of(' ');
    // A line opens the block only when the head is followed by a blank or by the line's end, so a
    // command name that merely starts another word does not match.
    if (line.starts_with(head) && (line.size() == head.size() || line[head.size()] == ' ')) {
      inside = true;
    } else if (!(inside && first != std::string::npos && first > 10 && (line[first] == '[' || line[first] == '-'))) {
      inside = false;
    }
    if (inside) usage += line + "\n";
  }
  return usage;
}

// Compares each option's table key, not its typed form, so every named settings option passes
// wherever --set does. The first option the command does not take prints the message and the
// command's usage lines and exits with status 2.
void CheckOptionsOfCommand(const Options& options) {
  const std::string subcommand = options.command == "library" && !options.operands.empty() ? options.operands[0] : "";
  const CommandOptions* entry = nullptr;
  for (const CommandOptions& row : CommandOptionTable()) {
    // The loop keeps the last matching row; as the table has at most one row per pair, that is the
    // only one.
    if (row.command == options.command && row.subcommand == subcommand) entry = &row;
  }
  // An unknown library subcommand is refused as such when the command runs.
  if (entry == nullptr) return;
  for (const auto& [typed, key] : options.given) {
    if (std::find(entry->options.begin(), entry->options.end(), key) != entry->options.end()) continue;
    const std::string name = options.command + (subcommand.empty() ? "" : " " + subcommand);
    std::fprintf(stderr, "tessarik-cli: %s does not take %s\nUsage:\n%s", name.c_str(), typed.c_str(),
                 UsageOf(options.command, subcommand).c_str());
    std::exit(kUsageError);
  }
}

// --web and its companions: only for mosaic and macro, and the page's folder usable before any run.
void CheckWebOptions(const Options& options) {
  // webNames defaults to true, so only --web-names none (false) or --join-parts count as
  // companions; --web-names all sets the default again and passes without --web.
  const bool companions = !options.webNames || options.joinParts;
  if (!options.web) {
    if (companions) Fail("--web-names and --join-parts go with --web DIR");
    return;
  }
  if (options.command != "mosaic" && options.command != "macro") Fail("--web is for mosaic and macro");
  if (options.joinParts && options.command != "macro") Fail("--join-parts is for macro");
  if (options.command == "macro" && options.bmp) Fail("--web joins JPEG parts: leave out --bmp");
  if (options.command == "macro" && options.onlyPart) Fail("--web needs every part: leave out --only-part");
  // The folder is judged before any run, so a folder that cannot hold the page ends the command
  // with status 2 before anything is matched.
  if (Status usable = CheckWebPageFolder(*options.web); !usable) Fail(usable.error().Describe());
  // Only a macro mosaic's page reads its part files through the libvips module.
  if (options.command == "macro") {
    // Unlike the folder check, a missing exporter ends with status 1.
    if (Status exporter = CheckWebPageExporter(); !exporter) Fail(exporter.error().Describe(), kRunFailed);
  }
}

// Reads the arguments left to right in one pass: options and their values are consumed as they
// come, the first word not starting with '-' becomes the command and later ones its operands, so
// options may come before or after the command. After the pass it checks the command, the options
// it takes, the combinations that need more than one option and the number of operands.
Options ParseArguments(int argc, char** argv) {
  Options options;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) Fail("no command given; try tessarik-cli --help");
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Consumes the next argument as this option's value by advancing i, whatever it looks like, so
    // "--out --quiet" takes "--quiet" as the file name.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) Fail(arg + " needs a value");
      return args[++i];
    };
    // A file, folder or name: an empty one names nothing (it would mean the working folder, or
    // a file named only by its suffix).
    auto path = [&]() -> const std::string& {
      const std::string& text = value();
      if (text.empty()) Fail(arg + " needs a file, folder or name, not an empty value");
      return text;
    };
    // Only arguments longer than two characters that start with "--" are recorded for the
    // per-command check; "-h" and bare words are not, and a named settings option is recorded
    // under the key "--set".
    if (arg.size() > 2 && arg.starts_with("--")) {
      const bool settingsOption = arg == "--set" || FindNamedOption(arg) != nullptr;
      options.given.emplace_back(arg, settingsOption ? std::string("--set") : arg);
    }
    // --help and --version exit at once wherever they stand, before the command or any later
    // argument is looked at.
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      std::exit(0);
    } else if (arg == "--version") {
      // The build's version, and as the about box shows it.
      std::printf("tessarik-cli (Tessarik Pro) %s\n%s\n", ProgramVersion(), ExtractVersion(ProgramVersion()).c_str());
      std::exit(0);
    } else if (arg == "--home") {
      options.home = value();  // an empty one is refused by its own check, which says why
    } else if (arg == "--source") {
      options.source = path();
    } else if (arg == "--out") {
      options.out = path();
    } else if (arg == "--out-dir") {
      options.outDir = path();
    } else if (arg == "--csv") {
      options.csv = path();
    } else if (arg == "--folder") {
      options.folder = path();
    } else if (arg == "--name") {
      options.name = value();  // an empty one is refused by its own check, which says why
    } else if (arg == "--library") {
      options.library = value();  // an empty one is refused by its own check, which says why
    } else if (arg == "--project") {
      options.project = path();
    } else if (arg == "--language") {
      options.language = path();
    } else if (arg == "--resize" || arg == "--ratio") {
      const std::string& text = value();
      std::optional<long long> number = ParseInteger(text);
      const bool size = arg == "--resize";
      if (!number || *number < (size ? 48 : -20) || *number > (size ? 1800 : 20))
        Fail(arg + (size ? " takes a size of 48 to 1800 pixels" : " takes an aspect setting of -20 to 20") +
             ", not \"" + text + "\"");
      if (size) options.resize = static_cast<int>(*number);
      else options.ratio = static_cast<int>(*number);
    } else if (arg == "--copies-to") {
      options.copiesTo = path();
    } else if (arg == "--replace") {
      options.replace = true;
    } else if (arg == "--subfolders") {
      options.subfolders = true;
    } else if (arg == "--tiles-from-source") {
      options.tilesFromSource = true;
    } else if (arg == "--report-similarity") {
      options.reportSimilarity = true;
    } else if (arg == "--substitute") {
      options.substitutions.push_back(ParseSubstitution(value()));
    } else if (arg == "--seed") {
      const std::string& text = value();
      std::optional<long long> seed = ParseInteger(text);
      // Zero is a valid seed; negative values are refused because the seed is kept unsigned, so
      // seeds run from 0 to the largest long long.
      if (!seed || *seed < 0) Fail("--seed takes a non-negative whole number, not \"" + text + "\"");
      options.seed = static_cast<uint64_t>(*seed);
    } else if (arg == "--set") {
      const std::string& text = value();
      // Only the first '=' splits, so the name never holds one while the value may ("A=1=2" has
      // the value "1=2", which fails as a number); "=5" with an empty name is refused. The control
      // name itself is judged later, by ValidateChanges.
      const size_t equals = text.find('=');
      if (equals == std::string::npos || equals == 0) Fail("--set takes NAME=VALUE, not \"" + text + "\"");
      const std::string number = text.substr(equals + 1);
      std::optional<long long> parsed = ParseInteger(number);
      // The int32 bounds are checked before the cast, so "CellsizeBar=3000000000" fails instead of
      // wrapping.
      if (!parsed || *parsed < INT32_MIN || *parsed > INT32_MAX) {
        Fail("the value of " + text.substr(0, equals) + " must be a whole number, not \"" + number + "\"");
      }
      options.changes.push_back({text.substr(0, equals), static_cast<int>(*parsed)});
    } else if (arg == "--center" && (i + 1 >= args.size() || args[i + 1].find(',') == std::string::npos)) {
      // Without a pair of fractions after it: the print's choice of centring the picture.
      options.centrePicture = true;
    } else if (arg == "--center") {
      // Both fractions written out: ",0.5" or "0.5," leaves one of them out.
      const std::string& text = value();
      // The look-ahead before this branch decides which form was meant: "--center 0.5" (no comma)
      // counts as print's switch and leaves "0.5" to be read as the next word, command or operand.
      const size_t comma = text.find(',');
      const std::optional<double> fx =
          comma == std::string::npos ? std::nullopt : ParseDecimalNumber(std::string_view(text).substr(0, comma));
      const std::optional<double> fy =
          comma == std::string::npos ? std::nullopt : ParseDecimalNumber(std::string_view(text).substr(comma + 1));
      // Both fractions must lie in 0..1 inclusive; "0.25,1" puts the centre at a quarter of the
      // width and the full height.
      if (!fx || !fy || *fx < 0 || *fx > 1 || *fy < 0 || *fy > 1) {
        Fail("--center takes two fractions 0..1 as FX,FY, not \"" + text + "\"");
      }
      options.centre = std::make_pair(*fx, *fy);
    } else if (arg == "--parts") {
      // --parts and --only-part share the 1..24 range; whether --only-part lies inside --parts is
      // checked in RunMacro, once both are known.
      options.parts = ParsePair(arg, value(), "H,V", 1, 24);
    } else if (arg == "--tile-size") {
      options.tileSize = ParseBounded(arg, value(), 48, 1000);
    } else if (arg == "--dpi") {
      options.dpi = ParseBounded(arg, value(), 24, 300);
    } else if (arg == "--bmp") {
      options.bmp = true;
    } else if (arg == "--only-part") {
      options.onlyPart = ParsePair(arg, value(), "I,J", 1, 24);
    } else if (arg == "--web") {
      // Taken as typed, even empty; CheckWebPageFolder judges the folder after the pass.
      options.web = value();
    } else if (arg == "--web-names") {
      const std::string& names = value();
      if (names != "none" && names != "all") Fail("--web-names takes none or all, not \"" + names + "\"");
      // none gives false and all true; any other word is refused.
      options.webNames = names == "all";
    } else if (arg == "--join-parts") {
      options.joinParts = true;
    } else if (arg == "--pdf") {
      options.pdf = path();
    } else if (arg == "--pages" || arg == "--scale") {
      const std::string& text = value();
      const std::optional<long long> number = ParseInteger(text);
      const bool pages = arg == "--pages";
      if (!number || *number < (pages ? 1 : 10) || *number > (pages ? 16 : 100)) {
        Fail(arg + (pages ? " takes 1 to 16 pages per side" : " takes a percentage of 10 to 100") + ", not \"" + text + "\"");
      }
      if (pages) options.pages = static_cast<int>(*number);
      else options.scale = static_cast<int>(*number);
    } else if (arg == "--landscape" || arg == "--portrait") {
      const bool landscape = arg == "--landscape";
      // Repeating the same choice is accepted; --landscape together with --portrait fails.
      if (options.landscape && *options.landscape != landscape) Fail("choose either --landscape or --portrait");
      options.landscape = landscape;
    } else if (arg == "--fill") {
      options.fill = true;
    } else if (arg == "--mosaic-data") {
      options.mosaicData = true;
    } else if (arg == "--stone-data") {
      options.stoneData = true;
    } else if (arg == "--report-dir") {
      options.reportDir = value();  // an empty one is refused by its own check, which says why
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--bash-completion") {
      // Prints the script built from the command list and the other options, then exits, wherever
      // it stands among the arguments.
      std::fputs(BashCompletion("tessarik-cli", kCommands, kOtherOptions).c_str(), stdout);
      std::exit(0);
    } else if (const NamedOption* named = FindNamedOption(arg)) {
      // A Switch option takes no value and is expanded with an empty string; every other kind
      // consumes the next argument. One named option may expand to several control changes,
      // appended in order.
      const std::string given = named->value == NamedValue::Switch ? std::string() : value();
      Result<std::vector<SettingChange>> changes = ExpandNamedOption(*named, given);
      if (!changes) Fail(changes.error().message);
      options.changes.insert(options.changes.end(), changes->begin(), changes->end());
    } else if (!arg.empty() && arg[0] == '-') {
      Fail("unknown option " + arg + "; try tessarik-cli --help");
    } else if (options.command.empty()) {
      options.command = arg;
    } else {
      options.operands.push_back(arg);
    }
  }
  // An empty command, when only options were given, fails here too, since "" is not in kCommands.
  if (std::find(kCommands.begin(), kCommands.end(), options.command) == kCommands.end()) {
    Fail("unknown command \"" + options.command + "\"; try tessarik-cli --help");
  }
  CheckOptionsOfCommand(options);
  // Without a pair, --center is print's switch only; for any other command it means the fractions
  // were left out.
  if (options.centrePicture && options.command != "print") Fail("--center takes two fractions 0..1 as FX,FY");
  if (options.reportDir && !options.mosaicData && !options.stoneData) {
    Fail("--report-dir is the folder of the reports: it goes with --mosaic-data or --stone-data");
  }
  CheckWebOptions(options);
  // library takes up to three words (a subcommand and, for merge, two names), artwork and project
  // up to two, every other command none; the first word beyond that is named in the error.
  const size_t allowedOperands = options.command == "library"                                ? 3
                                 : options.command == "artwork" || options.command == "project" ? 2
                                                                                                : 0;
  if (options.operands.size() > allowedOperands) {
    Fail("unexpected argument \"" + options.operands[allowedOperands] + "\"; try tessarik-cli --help");
  }
  return options;
}

// Refuses unknown controls and values a control cannot take before anything runs, so that bad
// input writes nothing (not even the start count). What depends on the started program (the
// entries of the lists filled at start, the ranges that follow the paper class of the settings the
// start applies) is checked when the changes are applied.
void ValidateChanges(const std::vector<SettingChange>& changes) {
  // The scratch program is never started with FormCreate, and the first problem ends the command
  // with status 2 before main reaches any command.
  CliHost host;
  Program scratch(host, Folders{}, BindWindowHandlers);
  for (const SettingChange& change : changes) {
    if (const std::string problem = ApplySettingChange(scratch, change, false); !problem.empty()) Fail(problem);
  }
}

// A user's change: the control takes the value and its handler runs.
void ApplyChange(Program& program, const SettingChange& change) {
  // Unlike ValidateChanges this runs on the started program with the default third argument, so
  // the values that depend on start-up are judged now; a problem still ends with status 2, after
  // start-up.
  if (const std::string problem = ApplySettingChange(program, change); !problem.empty()) Fail(problem);
}

// Only --home is overridden; without it the overrides stay empty and ResolveFolders decides every
// folder itself.
Folders FoldersFor(const Options& options) {
  FolderOverrides overrides;
  overrides.home = options.home;
  return ResolveFolders(overrides);
}

int RunInstall(const Options& options) {
  const Folders folders = FoldersFor(options);
  Result<InstallReport> report = InstallForUser(folders);
  if (!report) {
    std::fprintf(stderr, "tessarik-cli: %s\n", report.error().Describe().c_str());
    // A failed install returns 1 directly rather than through Fail, after the same prefixed line.
    return 1;
  }
  for (const std::string& line : report->Lines()) std::printf("%s\n", line.c_str());
  if (report->NothingCreated()) std::printf("Already installed; nothing changed.\n");
  std::printf("Settings store: %s\nData folder: %s\n", folders.StoreFile().c_str(), folders.data.c_str());
  return 0;
}

// The run log's lines from `first` on, on standard error: what a library load that failed had to
// say (the pictures it left out and why).
void PrintLogLines(const Program& program, size_t first) {
  // Callers pass the log size taken before their operation, so only the lines that operation added
  // are printed.
  for (size_t i = first; i < program.job.runLog.size(); ++i)
    std::fprintf(stderr, "tessarik-cli: %s\n", program.job.runLog[i].c_str());
}

// Starts the program as the window does, with the source and the changes applied. `--library`
// loads that library for this run only: the store keeps naming the user's current library. What
// loading a library logs (the pictures it left out and why) goes to standard error as it comes.
bool StartProgram(Program& program, const Options& options) {
  // The cast holds because every caller in this file builds its Program around a CliHost.
  CliHost& host = static_cast<CliHost&>(program.host);
  StopRunsOnInterrupt(host, program);
  host.EchoRunLog(&program.job.runLog);
  // StopEcho prints the last log lines and detaches the echo when StartProgram returns, whether
  // with true or false; a Fail inside exits without running it, as std::exit does not unwind.
  struct StopEcho {
    CliHost& host;
    ~StopEcho() {
      host.EchoNewLogLines();
      host.EchoRunLog(nullptr);
    }
  } stopEcho{host};
  // The library is checked before start-up, so a bad name or a missing library ends with status 2
  // before anything loads.
  if (options.library) {
    if (Status checked = CheckLibraryName(*options.library); !checked) Fail(checked.error().Describe());
    Result<LibraryInfo> info = GetLibraryInfo(FoldersFor(options), *options.library);
    if (!info) Fail("there is no library named " + *options.library + " (" + info.error().Describe() + ")");
  }
  if (options.language) {
    const std::vector<std::string> languages = BuildLanguageList(FoldersFor(options));
    if (std::find(languages.begin(), languages.end(), *options.language) == languages.end()) {
      Fail("there is no language named " + *options.language);
    }
  }
  if (options.project) {
    std::error_code ignored;
    // fs::status with an error_code does not throw; a path that cannot be examined has an unknown
    // status, which fs::exists reports as not existing, so it gets the first message.
    const fs::file_status status = fs::status(*options.project, ignored);
    const std::string path = options.project->string();
    if (!fs::exists(status)) Fail("the project file does not exist: " + path);
    if (fs::is_directory(status)) Fail("the project file is a folder, not a file: " + path);
    if (!fs::is_regular_file(status)) Fail("the project file is a named pipe or a device, not a file: " + path);
  }
  // What the command line replaces at once is not done at start: a --source makes decoding the
  // recent picture needless, and a --library the current library's load whenever the sizes and
  // labels are worked out again after it (opening the source does, and so does the Start command).
  StartOptions start;
  start.openRecentSource = !options.source;
  // The current library is left unloaded only when --library is given without --source and the
  // command is not mosaic, print or match: "gray --library X" skips it, while "mosaic --library X"
  // still loads it.
  start.loadCurrentLibrary =
      !options.library || options.source || options.command == "mosaic" || options.command == "print" ||
      options.command == "match";
  // A refused start returns false, which every caller turns into exit status 1.
  if (!FormCreate(program, start)) return false;
  if (options.language) {
    // For this run's texts only: the store keeps the user's language.
    if (Status loaded = LoadLanguage(program, *options.language); !loaded) Fail(loaded.error().Describe());
    ApplySnapshot(program, TakeSnapshot(program));  // every label again, in that language
  }
  // Order matters: project first, then the library, the seed, the source, the report switches and
  // the changes, so a --set always wins over the project's value for the same control.
  if (options.project) {
    // As Projects > Open does: the file's values, then every handler in its order.
    ProjectValues values = CurrentProjectValues(program);
    if (Status read = ReadProjectFile(*options.project, values); !read) Fail(read.error().Describe());
    SetProjectValues(program, values);
    ApplySnapshot(program, program.settings.snapshot);
  }
  if (options.library) {
    // A failed load returns false (status 1), its log lines reaching standard error through the
    // echo; a cancelled computation fails with status 2.
    Result<LibraryLoad> loaded = LoadLibrary(program, ListFileName(*options.library));
    if (!loaded) return false;
    if (*loaded == LibraryLoad::Cancelled) Fail("computing the library's data was cancelled");
  }
  // The generator is reseeded after the library load and before the source opens; program.seed
  // keeps whether a seed was given, nullopt when not.
  if (options.seed) program.random.Seed(*options.seed);
  program.seed = options.seed;
  if (options.source) {
    Status opened = OpenSource(program, *options.source);
    if (!opened) Fail(opened.error().Describe());
  }
  // The report switches as their menu items: stone mode sets its own cell size range first, which
  // --set may then change.
  if (options.stoneData && !program.controls.menu.Savestonedata1.checked) SaveMosaicData(program, nullptr);
  if (options.mosaicData && !program.controls.menu.Savemosaicdata1.checked) SetSaveMosaicData(program, nullptr);
  for (const SettingChange& change : options.changes) ApplyChange(program, change);
  return true;
}

void PrintSettings(Program& program, bool json) {
  const SettingsSnapshot snapshot = TakeSnapshot(program);
  const GridQuantities& g = program.settings.grid;
  struct Line { const char* name; std::string value; };
  // %g drops trailing zeros, so 1.5 prints as "1.5", not "1.500000". The tile cache's size is
  // shifted right by 20 to whole mebibytes, rounding down: 52428800 bytes prints as 50 MB.
  const Line derived[] = {
      {"SF", Format("%g", g.sizeFactor)},
      {"cellAspect", Format("%g", program.settings.cellAspect)},
      {"density", Format("%g", g.density)},
      {"srcW", std::to_string(g.srcW)},
      {"srcH", std::to_string(g.srcH)},
      {"cellW", std::to_string(g.cellW)},
      {"cellH", std::to_string(g.cellH)},
      {"cols", std::to_string(g.cols)},
      {"rows", std::to_string(g.rows)},
      {"mosW", std::to_string(g.mosW)},
      {"mosH", std::to_string(g.mosH)},
      {"margin", std::to_string(g.margin)},
      {"jitter", std::to_string(g.jitter)},
      {"shadowSize", std::to_string(g.shadowSize)},
      {"shadowDepth", std::to_string(g.shadowDepth)},
      {"resultW", std::to_string(g.resultW)},
      {"resultH", std::to_string(g.resultH)},
      {"estimate", Format("%.6g", g.estimate)},
      {"colorizeWeight", std::to_string(g.colorizeWeight)},
      {"blendWeight", std::to_string(g.blendWeight)},
      {"lumWindow", std::to_string(g.lumWindow)},
      {"variety", std::to_string(g.variety)},
      {"threshold", std::to_string(g.threshold)},
      {"printSize", Format("%d x %d cm", g.printWidthCm, g.printHeightCm)},
      {"paperClass", g.paperClass},
      // Where prepared tiles are kept between runs: a run reads them back instead of decoding.
      {"tileCache", program.folders.tileCacheBytes == 0
                        ? std::string("off")
                        : Format("%s, at most %llu MB", program.folders.tileCache.string().c_str(),
                                 static_cast<unsigned long long>(program.folders.tileCacheBytes >> 20))},
  };
  std::vector<Line> labels;
  // Labels are gathered in registry order; SizePanel is the one panel included, by its caption.
  for (Control* control : program.registry.All()) {
    if (control->Kind() == ControlKind::Label) {
      labels.push_back({control->name.c_str(), static_cast<Label*>(control)->caption});
    } else if (control->name == "SizePanel") {
      labels.push_back({control->name.c_str(), static_cast<Panel*>(control)->caption});
    }
  }
  if (!json) {
    // Index 0 of the snapshot is skipped, so the lines run from Snapshot1 and count
    // snapshot.size() - 1.
    for (int n = 1; n < static_cast<int>(snapshot.size()); ++n) std::printf("Snapshot%d: %d\n", n, snapshot[n]);
    for (const Line& line : derived) std::printf("%s: %s\n", line.name, line.value.c_str());
    for (const Line& line : labels) std::printf("%s: %s\n", line.name, line.value.c_str());
    return;
  }
  // JSON adds the value of every control a user sets, by the window's names.
  json::List snapshotValues('[', ']', true);
  // The compact list keeps the snapshot array on one line inside the indented object.
  for (int n = 1; n < static_cast<int>(snapshot.size()); ++n) snapshotValues.Item(std::to_string(snapshot[n]));
  json::List derivedValues('{', '}');
  // NumberOrString keeps "1.5" as a JSON number but quotes "off" or "21 x 30 cm"; texts holding x,
  // X, n or N stay strings even when strtod reads them, so hex forms, "inf" and "nan" are quoted.
  for (const Line& line : derived) derivedValues.Member(line.name, json::NumberOrString(line.value));
  json::List controls('{', '}');
  for (Control* control : program.registry.All()) {
    const ControlKind kind = control->Kind();
    // Only the four kinds a user sets carry values here; labels and the panel go in their own
    // member.
    if (kind == ControlKind::ScrollBar || kind == ControlKind::CheckBox || kind == ControlKind::RadioButton ||
        kind == ControlKind::ComboBox)
      controls.Member(control->name, std::to_string(ControlValue(*control)));
  }
  json::List labelTexts('{', '}');
  for (const Line& line : labels) labelTexts.Member(line.name, json::Quoted(line.value));
  // Member adds no quoting to values, so each nested list goes in as its closed, already valid
  // JSON text.
  json::List all('{', '}');
  all.Member("snapshot", snapshotValues.Close());
  all.Member("derived", derivedValues.Close());
  all.Member("controls", controls.Close());
  all.Member("labels", labelTexts.Close());
  std::printf("%s\n", all.Close().c_str());
}

// Whether the changes ask for high-quality rendering (HighQBox), which resized copies follow.
bool HighQualityAsked(const Options& options) {
  // The last HighQBox change wins: HighQBox=1 then HighQBox=0 gives false. Only this command's
  // changes are read, named options that expand to HighQBox included; a stored setting is not
  // consulted.
  bool high = false;
  for (const SettingChange& change : options.changes) {
    if (change.control == "HighQBox") high = change.value == 1;
  }
  return high;
}

// The list file's last change as the library information shows it.
std::string ListFileDate(const fs::path& listFile) {
  struct stat info;
  // A file that cannot be examined gives an empty date instead of an error.
  if (::stat(listFile.c_str(), &info) != 0) return {};
  return LibraryDateText(info.st_mtime);
}

// A progress bar on standard error while it is a terminal, with lines of its own between updates.
class TerminalProgress {
 public:
  // isatty(2) tests standard error, where the bar is drawn; when it is piped or redirected no bar
  // is drawn, while Line's messages still print.
  TerminalProgress(std::string what, int count) : what_(std::move(what)), count_(count), terminal_(isatty(2) != 0) {}
  void Show(int done) {
    // count_ <= 0 returns before the division, so an empty list never divides by zero.
    if (!terminal_ || count_ <= 0) return;
    // 37 done of 120 gives 30 percent; the line is redrawn only when that whole percentage
    // changes.
    const int percent = done * 100 / count_;
    if (percent == shown_) return;
    shown_ = percent;
    std::fprintf(stderr, "\r\033[K%s: %d%% (%d of %d)", what_.c_str(), percent, done, count_);
    std::fflush(stderr);
  }
  void Line(const std::string& text) {
    // The bar is erased first so the message starts at column 0; setting shown_ to -1 makes the
    // next Show redraw the bar below it even at the same percentage.
    if (terminal_ && shown_ >= 0) std::fprintf(stderr, "\r\033[K");
    std::fprintf(stderr, "tessarik-cli: %s\n", text.c_str());
    shown_ = -1;
  }
  // Called once the work ends, leaving the terminal line empty for the output that follows.
  void Done() {
    if (terminal_ && shown_ >= 0) std::fprintf(stderr, "\r\033[K");
    shown_ = -1;
  }

 private:
  std::string what_;
  int count_;
  bool terminal_;
  int shown_ = -1;
};

// Dispatches on the first operand. list, info and analyze need no program; create builds one
// without starting it; merge, delete and use start one and drive the window's own menu and button
// handlers. A missing or unknown subcommand falls through to the refusal at the end.
int RunLibrary(const Options& options) {
  const std::string sub = options.operands.empty() ? std::string() : options.operands[0];
  const Folders folders = FoldersFor(options);
  if (sub == "list") {
    // JSON collects the names into one array printed after the loop; the plain form prints one
    // name per line as it goes.
    json::List names('[', ']');
    for (const std::string& list : ListLibraries(folders)) {
      if (options.json) names.Item(json::Quoted(LibraryName(list)));
      else std::printf("%s\n", LibraryName(list).c_str());
    }
    if (options.json) std::printf("%s\n", names.Close().c_str());
    return 0;
  }
  if (sub == "info") {
    if (options.operands.size() < 2) Fail("library info needs the library's name");
    Result<LibraryInfo> info = GetLibraryInfo(folders, options.operands[1]);
    if (!info) Fail(info.error().Describe());
    if (options.json) {
      json::List fields('{', '}');
      fields.Member("name", json::Quoted(info->name));
      fields.Member("tiles", std::to_string(info->tileCount));
      fields.Member("dataFile", info->dataFilePresent ? "true" : "false");
      fields.Member("listFile", json::Quoted(info->listFile.string()));
      fields.Member("folder", json::Quoted(folders.libraries.string()));
      fields.Member("date", json::Quoted(ListFileDate(info->listFile)));
      std::printf("%s\n", fields.Close().c_str());
      return 0;
    }
    std::printf("name: %s\nfolder: %s\ntiles: %d\ndate: %s\ndata file: %s\nlist file: %s\n", info->name.c_str(),
                folders.libraries.c_str(), info->tileCount, ListFileDate(info->listFile).c_str(),
                info->dataFilePresent ? "present" : "missing", info->listFile.c_str());
    return 0;
  }
  if (sub == "analyze") {
    if (!options.folder) Fail("library analyze needs --folder DIR");
    Result<std::vector<std::string>> pictures = ScanPictureFolder(*options.folder, options.subfolders);
    if (!pictures) Fail(pictures.error().Describe());
    const int count = static_cast<int>(pictures->size());
    TerminalProgress progress("Analysing", count);
    // The window's rule: unreadable pictures are named and passed over, an empty one ends it.
    SurveyCallbacks callbacks;
    // The callback returns !gInterrupted at every step, so after Ctrl+C it returns false at the
    // next picture.
    callbacks.proceed = [&](int k) {
      progress.Show(k);
      return !gInterrupted;
    };
    callbacks.unreadable = [&](const std::string& path, const std::string& why) {
      progress.Line("unreadable: " + path + " (" + why + ")");
    };
    const PictureSizeSurvey survey = SurveyPictureSizes(*pictures, callbacks);
    progress.Done();
    // The stop is reported after Done has cleared the bar, with status 130.
    if (gInterrupted) Fail("the analysis was stopped", kInterrupted);
    std::printf("pictures: %d\n", count);
    // An empty picture ends with status 1 after the count has printed, and the sizes are not
    // printed.
    if (!survey.emptyPicture.empty()) {
      Fail(Format("the picture %s is empty (%d x %d pixels): remove it from the folder; the analysis stops there",
                  survey.emptyPicture.c_str(), survey.emptyW, survey.emptyH),
           kRunFailed);
    }
    // When no picture could be measured, for instance when all were unreadable, only the count
    // prints.
    if (survey.measured > 0) {
      std::printf("smallest: %d x %d\nlargest: %d x %d\n", survey.minW, survey.minH, survey.maxW, survey.maxH);
    }
    return 0;
  }
  if (sub == "create") {
    if (!options.folder || !options.name) Fail("library create needs --folder DIR and --name NAME");
    if (!fs::is_directory(*options.folder)) Fail("the folder does not exist: " + options.folder->string());
    if (Status checked = CheckLibraryName(*options.name); !checked) Fail(checked.error().Describe());
    // --resize and --copies-to must both be given or both left out; --ratio is used only in the
    // copies' branch, so alone it changes nothing.
    if (options.resize.has_value() != options.copiesTo.has_value())
      Fail("--resize SIZE and --copies-to DIR go together");
    CliHost host;
    Program program(host, folders, BindWindowHandlers);
    if (!CheckInstallation(program)) return 1;
    // Names are compared ignoring case, so an existing "Flowers" blocks a new "flowers" unless
    // --replace is given.
    if (!options.replace && !FindLibraryIgnoringCase(folders, *options.name).empty())
      Fail("a library named " + *options.name + " exists already; --replace replaces it");
    Result<std::vector<std::string>> pictures = FolderPictures(*options.folder, options.subfolders);
    if (!pictures) Fail(pictures.error().Describe());
    if (pictures->empty()) Fail("the folder holds no JPEG or BMP pictures: " + options.folder->string());
    // Marks where this command's log lines begin, so the failure path and the success listing
    // print only lines it added.
    const size_t firstLine = program.job.runLog.size();
    if (options.resize) {
      std::error_code error;
      // The copies' folder is made when it does not exist; when that fails the command ends with
      // status 1 before any copy.
      if (!fs::is_directory(*options.copiesTo, error) && !fs::create_directories(*options.copiesTo, error))
        Fail("the folder for the copies cannot be made: " + options.copiesTo->string() + " (" + error.message() + ")",
             kRunFailed);
      const CopySize size = ResizedCopySize(*options.resize, options.ratio);
      const int count = static_cast<int>(pictures->size());
      TerminalProgress progress(Format("Copies of %d x %d", size.width, size.height), count);
      const auto started = std::chrono::steady_clock::now();
      // The copies go to the absolute form of --copies-to, and the callback returns !gInterrupted
      // for every picture.
      const ResizedCopies copies =
          MakeResizedCopies(*pictures, fs::absolute(*options.copiesTo), size.width, size.height,
                            ResizeFilter(HighQualityAsked(options)), 0, [&](int k) {
            progress.Show(k);
            return !gInterrupted;
          });
      progress.Done();
      // Failed copies are named on standard error; the library is then built from copies.paths
      // instead of the original pictures.
      for (const std::string& failure : copies.failed) std::fprintf(stderr, "tessarik-cli: not copied: %s\n", failure.c_str());
      if (copies.stopped) Fail("stopped; no library was made", kInterrupted);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
      std::printf("Copies: %d written, %d kept as they were, %d not made\n", copies.written, copies.reused,
                  static_cast<int>(copies.failed.size()));
      std::printf("Copies took %.2f s\n", took.count());
      *pictures = copies.paths;
    }
    CreateOptions create;
    create.subfolders = options.subfolders;
    create.replace = options.replace;
    // The interrupt hook is installed only now, after copying, so Ctrl+C during creation stops it
    // as the stop button would.
    StopRunsOnInterrupt(host, program);
    Result<LibraryInfo> created = CreateLibraryFromList(program, *options.name, *pictures, create);
    if (!created) {
      PrintLogLines(program, firstLine);
      // A file that could not be written is a failed command; anything else was input it cannot use.
      Fail(created.error().Describe(), gInterrupted                               ? kInterrupted
                                       : created.error().kind == ErrorKind::Write ? kRunFailed
                                                                                  : kUsageError);
    }
    // On success the same log lines go to standard output, before the summary.
    for (size_t i = firstLine; i < program.job.runLog.size(); ++i) std::printf("%s\n", program.job.runLog[i].c_str());
    std::printf("Created library %s: %d tiles\n", created->name.c_str(), created->tileCount);
    return 0;
  }
  if (sub == "merge" || sub == "delete" || sub == "use") {
    // merge takes the subcommand and two names (three operands), delete and use one name (two).
    const size_t needed = sub == "merge" ? 3 : 2;
    if (options.operands.size() != needed)
      Fail(sub == "merge" ? "library merge needs two library names: library merge A B --name C"
                          : "library " + sub + " needs the library's name");
    CliHost host;
    Program program(host, folders, BindWindowHandlers);
    StartOptions start;
    start.openRecentSource = false;
    // Only merge loads the current library at start; delete and use start without it.
    start.loadCurrentLibrary = sub == "merge";
    if (!FormCreate(program, start)) return 1;
    // The menus are filled before positions are looked up, since delete and use act on menu items
    // by position.
    RefreshLibraryMenus(program);
    // The position (1-based) of a library in the program's list, by name in any letter case.
    auto position = [&](const std::string& name) {
      if (Status checked = CheckLibraryName(name); !checked) Fail(checked.error().Describe());
      const std::string found = FindLibraryIgnoringCase(folders, name);
      const auto at = std::find(program.lists.libraries.begin(), program.lists.libraries.end(), found);
      if (found.empty() || at == program.lists.libraries.end()) Fail("there is no library named " + name);
      return static_cast<int>(at - program.lists.libraries.begin()) + 1;
    };
    // Only error messages the host receives from here on count as a failure; those from start-up
    // do not.
    const size_t errorsBefore = host.messages.size();
    auto failedMessages = [&] {
      for (size_t i = errorsBefore; i < host.messages.size(); ++i)
        if (host.messages[i].icon == MessageIcon::Error) return true;
      return false;
    };
    if (sub == "merge") {
      if (!options.name) Fail("library merge needs --name C, the merged library's name");
      if (Status checked = CheckLibraryName(*options.name); !checked) Fail(checked.error().Describe());
      if (!options.replace && !FindLibraryIgnoringCase(folders, *options.name).empty())
        Fail("a library named " + *options.name + " exists already; --replace replaces it");
      const int first = position(options.operands[1]);
      const int second = position(options.operands[2]);
      // Equal positions catch one library named in two letter cases, the name comparison any other
      // pair of names for the same library.
      if (first == second || SameLibraryName(options.operands[1], options.operands[2])) {
        Fail("library merge needs two different libraries: merged with itself, " + options.operands[1] +
             " would hold every picture twice");
      }
      // The merge runs as a user would do it: open the merge window, choose both libraries by list
      // index (0-based, hence the - 1), type the new name, press the button.
      Dispatch(program, "Mergelibraries1", Event::Click);
      program.controls.library.LibOneBox.SetItemIndex(first - 1);
      program.controls.library.LibTwoBox.SetItemIndex(second - 1);
      program.controls.library.NewLibEdit.text = *options.name;
      Dispatch(program, "MergeLibBtn", Event::Click);
      // Success is judged by whether the host received an error message; status 1 if it did.
      if (failedMessages()) return kRunFailed;
      std::printf("Merged library %s: %d tiles\n", LibraryName(program.library.name).c_str(), program.library.TileCount);
      return 0;
    }
    const int at = position(options.operands[1]);
    if (sub == "delete") {
      // With one library or none in the list, the delete is refused with status 2.
      if (program.lists.libraries.size() <= 1) Fail("the last library is not deleted");
      // The list file is copied before the delete, as it is needed afterwards to check the file is
      // gone and to name it.
      const std::string listFile = program.lists.libraries[static_cast<size_t>(at - 1)];
      MenuList& menu = program.controls.menu.LibraryDeleteMenu;
      // Calls the delete menu's handler with the item at the library's position, as a click on
      // that item would.
      program.registry.MenuHandler(menu)(program, &menu.Item(at));
      // A delete that reported no error but left the list file in place still ends with status 1.
      if (failedMessages() || fs::exists(ListFilePath(folders, listFile))) return kRunFailed;
      std::printf("Deleted library %s\n", LibraryName(listFile).c_str());
      return 0;
    }
    MenuList& menu = program.controls.menu.LibraryOpenMenu;
    program.registry.MenuHandler(menu)(program, &menu.Item(at));
    // use succeeds only when the opened library became the current one at the same position.
    if (failedMessages() || program.lists.currentLibrary != at) return kRunFailed;
    std::printf("Current library: %s, %d tiles\n", LibraryName(program.library.name).c_str(), program.library.TileCount);
    return 0;
  }
  Fail("library takes create, analyze, merge, delete, use, list or info; try tessarik-cli --help");
}

// Declared here because the run commands below use it before its definition.
void ApplyCentre(Program& program, const Options& options);

int RunMatch(const Options& options) {
  if (!options.library) Fail("match needs --library NAME");
  CliHost host;
  Program program(host, FoldersFor(options), BindWindowHandlers);
  if (!StartProgram(program, options)) return 1;
  ApplyCentre(program, options);
  const size_t firstLine = program.job.runLog.size();
  // Set before Start is pressed, so the run ends once the cells are matched, as the help describes
  // for match.
  program.job.stopAfterMatching = true;
  CreateMosaic(program, &program.controls.info.StartBtn);
  if (program.job.allocationFailure) return kRunFailed;
  if (!program.job.mosaicComplete || program.job.noTiles) {
    // Start refused to run (the host has said why), or there was no tile to match.
    std::fprintf(stderr, "tessarik-cli: %s\n", program.job.noTiles ? "the library holds no tile; nothing was matched"
                                                                    : "nothing was matched");
    return kRunFailed;
  }
  const GridQuantities& g = program.settings.grid;
  // A 40 x 30 grid prints "grid: 40 x 30 = 1200 cells".
  std::printf("grid: %d x %d = %d cells\nlibrary: %s, %d tiles\n", g.cols, g.rows, g.cols * g.rows,
              LibraryName(program.library.name).c_str(), program.library.TileCount);
  for (size_t i = firstLine; i < program.job.runLog.size(); ++i) std::printf("%s\n", program.job.runLog[i].c_str());
  if (options.csv) {
    // The table goes through WriteFileAtomically with Durability::Synced; a failure ends with
    // status 1 and prints no "Wrote" line.
    Status written = WriteFileAtomically(*options.csv, MatchTableCsv(program), "The table could not be saved",
                                         Durability::Synced, PathOrigin::User);
    if (!written) Fail(written.error().Describe(), kRunFailed);
    std::printf("Wrote %s\n", options.csv->c_str());
  }
  return 0;
}

bool OutputIsBmp(const fs::path& out);

// The black-and-white analysis, printed and optionally written as pictures.
int RunGray(const Options& options) {
  if (!options.library) Fail("gray needs --library NAME");
  CliHost host;
  Program program(host, FoldersFor(options), BindWindowHandlers);
  if (!StartProgram(program, options)) return 1;
  // The black-and-white method is chosen after start-up, so it overrides a MethodBox value from
  // --set or from a project.
  program.controls.quality.MethodBox.SetItemIndex(kMethodBlackAndWhite);
  // A failed analysis and one with no valid cells both end with status 1.
  if (!RunGrayAnalysis(program) || !program.job.gray.Valid()) Fail("the source gives no cells to analyse", kRunFailed);
  const GrayAnalysis& gray = program.job.gray;
  std::printf("grid: %d x %d = %d cells\nlibrary: %s, %d tiles\n", gray.cols, gray.rows, gray.Cells(),
              LibraryName(program.library.name).c_str(), gray.tileCount);
  std::printf("peaks: source %.3f, library %.3f\ndeviation: %d\n%s\n", gray.Ps, gray.Pl, gray.D,
              program.controls.editing.GrayQLbl.caption.c_str());
  if (options.outDir) {
    std::error_code error;
    // With an error_code, an existing folder is no error; only a folder that cannot be made fails.
    fs::create_directories(*options.outDir, error);
    if (error) Fail("the folder could not be made: " + options.outDir->string() + ": " + error.message(), kRunFailed);
    const BlackWhiteViews& views = program.window.blackWhite;
    // The first three pictures come from the window's views, the last from the analysis itself.
    const std::pair<const char*, const Bitmap32*> pictures[] = {{"histograms.png", &views.histogram},
                                                                {"grey-scale.png", &views.grayScale},
                                                                {"reconstruction.png", &views.reconstruction},
                                                                {"reconstruction-cells.png", &gray.reconstruction}};
    // The four pictures of one analysis: all of them, or none.
    Status written = Ok();
    {
      // Each write runs only while the previous ones succeeded, and Commit only when all four did,
      // so the first failure is the error reported; the FileSet is destroyed when its block ends,
      // before the status is examined.
      FileSet files;
      for (const auto& [name, picture] : pictures)
        if (written) written = WritePng(files, *options.outDir / name, *picture, PathOrigin::User);
      if (written) written = files.Commit();
    }
    if (!written) Fail(written.error().Describe(), kRunFailed);
    for (const auto& [name, picture] : pictures) std::printf("Wrote %s\n", (*options.outDir / name).c_str());
  }
  return 0;
}

// Writes one of the built-in pictures to a file.
int RunArtwork(const Options& options) {
  if (options.operands.empty()) Fail("artwork needs a picture's name: Emergency, aMask, tMask or Chessboard");
  if (!options.out) Fail("artwork needs --out FILE.jpg or FILE.bmp");
  // Checked before the picture loads, so a wrong extension or a missing folder fails first, with
  // status 2.
  const bool bmp = OutputIsBmp(*options.out);
  Result<Bitmap32> picture = LoadArtworkPicture(options.operands[0]);
  if (!picture) Fail(picture.error().Describe());
  Status written = SaveMosaicPicture(*options.out, *picture, bmp ? MosaicFileType::Bmp : MosaicFileType::Jpeg,
                                     kDotsPerInch);
  if (!written) Fail(written.error().Describe(), kRunFailed);
  std::printf("Wrote %s: %d x %d pixels\n", options.out->c_str(), picture->Width(), picture->Height());
  return 0;
}

// project save FILE.tpr: the settings (the designed ones, or a project's, with the changes) as a
// project file.
int RunProject(const Options& options) {
  if (options.operands.size() != 2 || options.operands[0] != "save") Fail("project takes save FILE.tpr");
  const fs::path file = options.operands[1];
  // A bare file name has an empty parent, so the working folder "." is checked instead.
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  if (!fs::is_directory(folder)) Fail("the folder does not exist: " + folder.string());
  CliHost host;
  Program program(host, FoldersFor(options), BindWindowHandlers);
  if (!StartProgram(program, options)) return 1;
  // The snapshot is retaken from the controls after the changes, before the project values are
  // read from the program.
  program.settings.snapshot = TakeSnapshot(program);
  Status written = WriteProjectFile(file, CurrentProjectValues(program), PathOrigin::User);
  if (!written) Fail(written.error().Describe(), kRunFailed);
  std::printf("Saved %s\n", file.c_str());
  return 0;
}

// The start lists as the menus show them.
int RunLists(const Options& options) {
  CliHost host;
  Program program(host, FoldersFor(options), BindWindowHandlers);
  if (!StartProgram(program, options)) return 1;
  const MenuControls& menus = program.controls.menu;
  json::List lists('{', '}');
  // The menus' captions as text; for scripts the names themselves (full paths for the pictures).
  auto print = [&](const char* title, const std::vector<std::string>& captions, const char* key,
                   const std::vector<std::string>& names) {
    if (options.json) {
      json::List items('[', ']', true);
      for (const std::string& name : names) items.Item(json::Quoted(name));
      lists.Member(key, items.Close());
      return;
    }
    std::printf("%s:\n", title);
    for (const std::string& line : captions) std::printf("  %s\n", line.c_str());
  };
  // Turns file paths into bare names with stem(): a path ending in "Flowers.txt" gives "Flowers".
  auto stems = [](const std::vector<std::string>& files) {
    std::vector<std::string> names;
    for (const std::string& file : files) names.push_back(fs::path(file).stem().string());
    return names;
  };
  const StartLists& found = program.lists;
  const std::vector<std::string>& masks = program.controls.masks.MskCombo.items;
  const std::vector<std::string>& textures = program.controls.masks.TxtCombo.items;
  print("Recent pictures", menus.FileOpenMenu.Captions(), "recentPictures", found.recentFiles);
  print("Libraries", menus.LibraryOpenMenu.Captions(), "libraries", stems(found.libraries));
  // Masks and textures have no menu, so the combo items serve as both captions and names.
  print("Masks", masks, "masks", masks);
  print("Textures", textures, "textures", textures);
  print("Projects", menus.ProjectOpenMenu.Captions(), "projects", stems(found.projects));
  print("Languages", menus.LanguageMenu.Captions(), "languages", stems(found.languages));
  if (options.json) std::printf("%s\n", lists.Close().c_str());
  return 0;
}

int RunSettingsCommand(const Options& options) {
  CliHost host;
  Program program(host, FoldersFor(options), BindWindowHandlers);
  if (!StartProgram(program, options)) return 1;
  // The figures are those of the run a Start would make now: its own preparation, without drawing.
  if (!program.job.workingSource.Empty()) PrepareMosaic(program);
  PrintSettings(program, options.json);
  return 0;
}

// The output picture's format from its extension; bad input when it is neither JPEG nor BMP or
// its folder does not exist.
bool OutputIsBmp(const fs::path& out) {
  std::string extension = out.extension().string();
  // The extension is compared in lower case, so "OUT.JPG" and "a.Bmp" are accepted, and ".jpeg"
  // counts as JPEG.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool bmp = extension == ".bmp";
  if (!bmp && extension != ".jpg" && extension != ".jpeg") {
    Fail("the output must end in .jpg, .jpeg or .bmp: " + out.string());
  }
  // A bare file name has an empty parent, so the working folder "." is checked.
  const fs::path folder = out.parent_path().empty() ? fs::path(".") : out.parent_path();
  if (!fs::is_directory(folder)) Fail("the output folder does not exist: " + folder.string());
  return bmp;
}

// The exit status of a Start command that gave no mosaic, after saying why; nullopt when it gave one.
std::optional<int> RunGaveNoMosaic(const Program& program) {
  // The checks run in order: allocation failure first (status 1, no line here), then a stop by
  // signal or stop button (130), then a refused or tileless run (1).
  if (program.job.allocationFailure) return kRunFailed;
  if (gInterrupted || program.job.runStopped) {
    std::fprintf(stderr, "tessarik-cli: the run was stopped; nothing written\n");
    return kInterrupted;
  }
  if (!program.job.mosaicComplete || program.job.noTiles) {
    // Start refused to run (the host has said why), or there was no tile: the result view holds
    // the source, which is no mosaic.
    std::fprintf(stderr, "tessarik-cli: %s; nothing written\n",
                 program.job.noTiles ? "the library holds no tile, so no mosaic was made" : "no mosaic was made");
    return kRunFailed;
  }
  return std::nullopt;
}

// Runs the Start command and writes the result view's picture with the save command's writer.
int MakeMosaic(Program& program, const Options& options, const fs::path& out, bool bmp,
               PathOrigin origin = PathOrigin::User) {
  // Applied after StartProgram's changes, so tiles from the source stay on whatever a --set said
  // about MosaCkBox.
  if (options.tilesFromSource) ApplyChange(program, {"MosaCkBox", 1});
  // What the chosen pattern's run cannot give is refused before the run, not after it.
  const StartPattern pattern = ChosenPattern(program);
  if (!options.substitutions.empty() && !PatternRanksCandidates(pattern)) {
    Fail(Format("--substitute needs a rectangular or adaptive grid: the %s pattern chooses each cell's tile as it "
                "draws it and ranks no substitutes",
                PatternName(pattern)));
  }
  if ((options.mosaicData || options.stoneData) && !PatternHasGridCells(pattern)) {
    Fail(Format("--mosaic-data and --stone-data report on the columns and rows of the rectangular grid; the %s "
                "pattern has none (choose --pattern rect without adaptive cells)",
                PatternName(pattern)));
  }
  if (options.reportDir) {
    // Checked (and made) before the run, so that a folder the reports cannot be written in stops
    // the command before anything is written.
    if (Status usable = CheckUsableFolder(*options.reportDir, "The reports' folder (--report-dir)", MissingFolder::Made);
        !usable) {
      Fail(usable.error().Describe());
    }
    // The reports go to the pictures folder, so it is replaced by the absolute --report-dir for
    // this program.
    program.folders.pictures = fs::absolute(*options.reportDir);
  }
  const auto started = std::chrono::steady_clock::now();
  const size_t firstLine = program.job.runLog.size();
  // The hook lives on ScriptedHost, so the cast to the base is all it needs.
  StopRunsOnInterrupt(static_cast<ScriptedHost&>(program.host), program);
  CreateMosaic(program, &program.controls.info.StartBtn);
  if (!options.quiet) {
    // The log lines print to standard output even when the run failed, before the reason; --quiet
    // leaves them out.
    for (size_t i = firstLine; i < program.job.runLog.size(); ++i) std::printf("%s\n", program.job.runLog[i].c_str());
  }
  if (const std::optional<int> failed = RunGaveNoMosaic(program)) return *failed;

  // Substitutions apply in the order given, each to the mosaic as the previous one left it.
  for (const Substitution& s : options.substitutions) {
    // CellAt gives 0 when no cell lies at that column and row, for example column 41 of a
    // 40-column grid.
    const int cell = CellAt(program, s.column, s.row);
    if (cell == 0) {
      Fail(Format("--substitute %s: the mosaic has no cell at column %d, row %d", s.given.c_str(), s.column, s.row));
    }
    // The limit shown is the smaller of the candidates' ranks minus one and the substitute grid's
    // size: 8 ranks and a 4 x 3 grid report ranks 1 to 7.
    if (!SelectCell(program, cell) || !PickSubstitute(program, s.rank)) {
      const SubstituteGridSize grid = SubstituteGrid(program.editing.builtWith->match.distBar);
      Fail(Format("--substitute %s: the cell has no substitute of rank %d (the substitutes are ranks 1 to %d)",
                  s.given.c_str(), s.rank, std::min(program.plan.candidates.Ranks() - 1, grid.cols * grid.rows)));
    }
    ApplySubstitute(program, s.all);
  }

  // Reports are written during the run; they are listed before the check below, so the ones that
  // exist are named even when others failed.
  for (const fs::path& report : program.job.reportFiles) {
    if (!options.quiet) std::printf("Wrote report %s\n", report.c_str());
  }
  if (!program.job.reportProblems.empty()) {
    // The mosaic goes with its reports: without them it is not written either (the status says so).
    for (const std::string& problem : program.job.reportProblems) std::fprintf(stderr, "tessarik-cli: %s\n", problem.c_str());
    std::fprintf(stderr, "tessarik-cli: the reports could not all be written; the mosaic was not written\n");
    return kRunFailed;
  }

  const Bitmap32& picture = program.status.resultView;
  // An empty path (mosaic with only --web, or print) writes no picture but still allows the
  // similarity report.
  if (!out.empty()) {
    Status written =
        SaveMosaicPicture(out, picture, bmp ? MosaicFileType::Bmp : MosaicFileType::Jpeg, kDotsPerInch, origin);
    if (!written) Fail(written.error().Describe(), kRunFailed);
  }
  if (options.reportSimilarity) {
    const Similarity similarity = MosaicSimilarity(program.settings.grid, program.status.resultView, program.job.workingSource);
    std::printf("Similarity to the source at %d x %d: mean difference %.2f per channel, PSNR %.2f dB\n",
                similarity.width, similarity.height, similarity.meanAbsoluteDifference, similarity.psnr);
  }
  // Last, so that it is what a user sees when the run is done.
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
  // The time covers the run, the substitutions, the reports and the save, from just before Start.
  if (!options.quiet && !out.empty()) {
    std::printf("Wrote %s: %d x %d pixels in %.2f s\n", out.c_str(), picture.Width(), picture.Height(), took.count());
  }
  return 0;
}

// The pattern centre of --center, as a press in the crop view sets it.
void ApplyCentre(Program& program, const Options& options) {
  // Without --center the centre left by the settings or the project stays; with it, GaugeBarChange
  // runs after both fractions are set.
  if (!options.centre) return;
  program.settings.patternCentreX = options.centre->first;
  program.settings.patternCentreY = options.centre->second;
  GaugeBarChange(program, nullptr);
}

// The crop view with the pattern layer of the chosen pattern, as a PNG picture.
int RunPreview(const Options& options) {
  if (!options.out) Fail("preview needs --out FILE.png");
  std::string extension = options.out->extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Only ".png" in any letter case is accepted.
  if (extension != ".png") Fail("the preview is written as PNG: the output must end in .png: " + options.out->string());
  CliHost host;
  host.quiet = options.quiet;
  Program program(host, FoldersFor(options), BindWindowHandlers);
  if (!StartProgram(program, options)) return 1;
  ApplyCentre(program, options);
  // The preview of the checked pattern, as the window shows it with the pattern layer on.
  program.controls.window.TransShow.checked = true;
  // TransShow is checked and its handler run, then the pattern handler, so the pattern layer is
  // drawn as the window draws it with that item on.
  SetGridTransparency(program, nullptr);
  PatternChange(program, nullptr);
  // The adaptive grid is generated only when the rectangular pattern and the adaptive option are
  // both checked.
  if (program.controls.pattern.Radio1.checked && program.controls.pattern.SmartRB.checked) {
    CreateAdaptiveGrid(program, nullptr);
  }
  Status written = WritePng(*options.out, CropViewWithPattern(program), PathOrigin::User);
  if (!written) Fail(written.error().Describe(), kRunFailed);
  if (!options.quiet) std::printf("Wrote %s\n", options.out->c_str());
  return 0;
}

// Ctrl+C or SIGTERM during the web page's export ends the pyramid's writing at its next tile.
bool WebExportInterrupted() { return gInterrupted != 0; }

// The web page of --web DIR, after the mosaic or its parts were made; `write` makes it. A page
// stopped by Ctrl+C leaves no folder behind and ends as any stopped run does.
template <typename Write>
int WriteWebPageOption(const Options& options, Write&& write) {
  const auto started = std::chrono::steady_clock::now();
  // A flag already raised refuses the page before writing starts; one raised during the write
  // turns its failure into status 130 instead of 1.
  if (gInterrupted) Fail("stopped before the web page was written", kInterrupted);
  const Status written = write();
  if (!written) Fail(written.error().Describe(), gInterrupted ? kInterrupted : kRunFailed);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
  if (!options.quiet) std::printf("Wrote web page %s in %.2f s\n", options.web->c_str(), took.count());
  return 0;
}

// The mosaic matched (and rendered only when CBLoRes asks for its low-resolution copy), then its
// parts rendered and saved one at a time.
int RunMacro(const Options& options) {
  if (!options.out) Fail("macro needs --out BASE, the parts' base name");
  if (!options.parts) Fail("macro needs --parts H,V");
  if (!options.tileSize) Fail("macro needs --tile-size S");
  if (options.library && options.tilesFromSource) Fail("choose either --library or --tiles-from-source");
  const auto [across, down] = *options.parts;
  // --only-part is checked against --parts here: 5,1 with --parts 4,3 fails with status 2.
  if (options.onlyPart && (options.onlyPart->first > across || options.onlyPart->second > down)) {
    Fail(Format("--only-part %d,%d lies outside the %d x %d parts", options.onlyPart->first, options.onlyPart->second,
                across, down));
  }
  const fs::path base = *options.out;
  const fs::path folder = base.parent_path().empty() ? fs::path(".") : base.parent_path();
  if (!fs::is_directory(folder)) Fail("the output folder does not exist: " + folder.string());

  CliHost host;
  host.quiet = options.quiet;
  Program program(host, FoldersFor(options), BindWindowHandlers);
  if (!StartProgram(program, options)) return 1;
  ApplyCentre(program, options);
  // Applied after StartProgram's changes, so tiles from the source stay on.
  if (options.tilesFromSource) ApplyChange(program, {"MosaCkBox", 1});
  // As a user sets the macro window's bars (V = 25 - the bar's position).
  ApplyChange(program, {"MacroHorz", across});
  // --parts 4,3 sets MacroHorz to 4 and MacroVert to 22.
  ApplyChange(program, {"MacroVert", 25 - down});
  ApplyChange(program, {"MacroSizeBar", *options.tileSize});
  if (options.dpi) ApplyChange(program, {"MacroDPI", *options.dpi});
  // The pattern is read after every change and before the run, so a pattern without grid cells is
  // refused before anything is matched.
  if (const StartPattern pattern = ChosenPattern(program); !PatternHasGridCells(pattern)) {
    Fail(Format("%s; the %s pattern was chosen", kMacroNeedsGrid, PatternName(pattern)));
  }
  program.folders.macroPath = base;  // the low-resolution copy's base name

  const auto started = std::chrono::steady_clock::now();
  StopRunsOnInterrupt(host, program);
  // The full mosaic is rendered only when CBLoRes is checked; the flag is cleared right after the
  // run, so later uses of the job see it off.
  program.job.stopAfterMatching = !program.controls.processing.CBLoRes.checked;
  CreateMosaic(program, &program.controls.info.StartBtn);
  program.job.stopAfterMatching = false;
  if (const std::optional<int> failed = RunGaveNoMosaic(program)) return *failed;
  // Read after the run, once the grid and the bars are final; used for the summary line.
  const MacroGeometry g = CurrentMacroGeometry(program);
  if (options.joinParts) {
    // The parts were rendered by earlier runs (on this machine or others): only join them.
    return WriteWebPageOption(options, [&] {
      return ExportMacroWebPage(program, base, *options.web, options.webNames, WebExportInterrupted);
    });
  }
  const MacroRunOutcome outcome = RenderMacroParts(program, MacroRunRequest{base, options.bmp, options.onlyPart});
  if (outcome.failure) Fail(outcome.failure->Describe(), kRunFailed);
  if (outcome.stopped || gInterrupted) {
    std::fprintf(stderr, "tessarik-cli: stopped after %d parts; those stay saved\n", outcome.partsSaved);
    return kInterrupted;
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
  if (!options.quiet) {
    std::printf("grid: %d x %d cells; parts: %d x %d of %d x %d tiles, %d x %d pixels each\n", program.settings.grid.cols,
                program.settings.grid.rows, across, down, g.tilesAcross, g.tilesDown, g.partW, g.partH);
    // The path shown is part 1,1's, or that of --only-part, followed by "...".
    std::printf("Wrote %d part%s (%s...) in %.2f s\n", outcome.partsSaved, outcome.partsSaved == 1 ? "" : "s",
                MacroPartPath(base, options.onlyPart ? options.onlyPart->first : 1,
                              options.onlyPart ? options.onlyPart->second : 1, options.bmp).c_str(),
                took.count());
  }
  if (!options.web) return 0;
  return WriteWebPageOption(options, [&] {
    return ExportMacroWebPage(program, base, *options.web, options.webNames, WebExportInterrupted);
  });
}

int RunMosaic(const Options& options) {
  if (!options.out && !options.web) Fail("mosaic needs --out FILE.jpg or FILE.bmp (or --web DIR)");
  if (options.library && options.tilesFromSource) Fail("choose either --library or --tiles-from-source");
  // bmp is worked out only when --out is given; OutputIsBmp also checks the output's folder.
  const bool bmp = options.out && OutputIsBmp(*options.out);
  CliHost host;
  host.quiet = options.quiet;
  Program program(host, FoldersFor(options), BindWindowHandlers);
  if (!StartProgram(program, options)) return 1;
  ApplyCentre(program, options);
  // An empty path tells MakeMosaic to write no picture, as when only --web was given.
  const int made = MakeMosaic(program, options, options.out.value_or(fs::path()), bmp);
  // The web page is written only after a mosaic was made and any picture written.
  if (made != 0 || !options.web) return made;
  return WriteWebPageOption(options, [&] {
    return ExportMosaicWebPage(program, *options.web, options.webNames, WebExportInterrupted);
  });
}

// A control of the print options window changed as the user changes it, and its handler run.
void ChangePrintControl(Program& program, Control& control, int value) {
  if (const std::string problem = SetControlValue(control, value); !problem.empty()) Fail(problem);
  const ControlKind kind = control.Kind();
  // Check boxes and radio buttons are dispatched as a Click, every other control as a Change.
  DispatchPrintWindow(program, control.name,
                      kind == ControlKind::CheckBox || kind == ControlKind::RadioButton ? Event::Click : Event::Change);
}

// The mosaic, printed as File > Print mosaic prints it, into a PDF file.
int RunPrint(const Options& options) {
  if (!options.pdf) Fail("print needs --pdf FILE.pdf");
  std::string extension = options.pdf->extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension != ".pdf") Fail("the print is written as PDF: --pdf must end in .pdf: " + options.pdf->string());
  const fs::path folder = options.pdf->parent_path().empty() ? fs::path(".") : options.pdf->parent_path();
  if (!fs::is_directory(folder)) Fail("the PDF file's folder does not exist: " + folder.string());
  // --fill and --scale exclude each other; without either the page is filled.
  if (options.fill && options.scale) Fail("choose either --fill or --scale");
  if (options.library && options.tilesFromSource) Fail("choose either --library or --tiles-from-source");
  const bool bmp = options.out && OutputIsBmp(*options.out);

  CliHost host;
  host.quiet = options.quiet;
  Program program(host, FoldersFor(options), BindWindowHandlers);
  if (!StartProgram(program, options)) return 1;
  ApplyCentre(program, options);
  // The mosaic picture (--out) is written after the PDF, so that neither is written when the
  // print fails.
  if (const int made = MakeMosaic(program, options, fs::path(), bmp); made != 0) return made;

  // The printer is a local of this function, so the host's pointer to it is usable only until
  // RunPrint returns.
  PdfPrinter printer(*options.pdf, PathOrigin::User);
  host.printerDevice = &printer;
  // Opens the print options window as the menu item does, then sets its controls in order:
  // orientation, centring, scale, pages.
  Dispatch(program, "Printmosaic1", Event::Click);
  PrintControls& c = program.printControls;
  // Without --landscape or --portrait the orientation the window opened with stays.
  if (options.landscape) ChangePrintControl(program, *options.landscape ? c.Orient1 : c.Orient2, 1);
  // CenterBox is always set, to 0 when --center was not given, so a centring stored in the window
  // never carries over.
  ChangePrintControl(program, c.CenterBox, options.centrePicture ? 1 : 0);
  if (options.scale) {
    ChangePrintControl(program, c.FillBox, 0);
    // FillBox is turned off first; the bar takes that percent of its maximum, rounded and clamped,
    // so with a maximum of 200, --scale 33 gives position 66.
    const int position = Round(double(c.ScaleBar.max) * *options.scale / 100.0);
    ChangePrintControl(program, c.ScaleBar, std::clamp(position, c.ScaleBar.min, c.ScaleBar.max));
  }
  ChangePrintControl(program, c.DivsUD, options.pages);
  // The scale label's caption is copied before OK is pressed and printed in the summary.
  const std::string scale = c.Label3.caption;
  DispatchPrintWindow(program, "OKBtn", Event::Click);
  if (!printer.Written()) return kRunFailed;  // the host has told why
  if (options.out) {
    Status written = SaveMosaicPicture(*options.out, program.status.resultView,
                                       bmp ? MosaicFileType::Bmp : MosaicFileType::Jpeg, kDotsPerInch, PathOrigin::User);
    if (!written) Fail(written.error().Describe(), kRunFailed);
    if (!options.quiet) {
      std::printf("Wrote %s: %d x %d pixels\n", options.out->c_str(), program.status.resultView.Width(),
                  program.status.resultView.Height());
    }
  }
  if (!options.quiet) {
    std::printf("Printed %s: %d page%s (%d x %d) of %d x %d printer pixels, %s, picture at %s\n",
                options.pdf->c_str(), printer.PagesWritten(), printer.PagesWritten() == 1 ? "" : "s", options.pages,
                options.pages, printer.PageWidth(), printer.PageHeight(),
                c.Orient1.checked ? "landscape" : "portrait", scale.c_str());
  }
  return 0;
}

// The main job on the built-in picture: tiles from the source itself unless a library exists.
int RunDemo(const Options& options) {
  const Folders folders = FoldersFor(options);
  fs::path out = options.out.value_or(folders.pictures / "Tessarik-demo.jpg");
  if (!options.out) {
    std::error_code ignored;
    // The error is ignored: if the folder cannot be made, OutputIsBmp then refuses the path with
    // status 2.
    fs::create_directories(out.parent_path(), ignored);
  }
  const bool bmp = OutputIsBmp(out);
  Options demo = options;
  // The emergency library only holds the built-in texture: tiles from the picture look better.
  std::vector<std::string> libraries = ListLibraries(folders);
  std::erase(libraries, std::string(kEmergencyLibraryName));
  demo.tilesFromSource = options.tilesFromSource || libraries.empty();
  CliHost host;
  host.quiet = options.quiet;
  Program program(host, folders, BindWindowHandlers);
  if (!StartProgram(program, demo)) return 1;
  // The default demo picture is written with PathOrigin::Program, a user's --out with
  // PathOrigin::User.
  return MakeMosaic(program, demo, out, bmp, options.out ? PathOrigin::User : PathOrigin::Program);
}

}  // namespace

int main(int argc, char** argv) {
  // The handlers go in first, so Ctrl+C at any later point only raises the flag.
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  // Past a file size limit (ulimit -f) a write then fails with EFBIG, which is reported, instead
  // of ending the program without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  const Options options = ParseArguments(argc, argv);
  if (options.home) {
    // --home is checked after parsing, so an empty or unusable home ends with status 2 before any
    // change is tried.
    if (Status usable = CheckUsableFolder(*options.home, "The home folder (--home)"); !usable) {
      Fail(usable.error().Describe());
    }
  }
  // Every change is tried on a scratch program before any command runs, so bad input writes
  // nothing.
  ValidateChanges(options.changes);
  if (options.command == "install") return RunInstall(options);
  if (options.command == "settings") return RunSettingsCommand(options);
  if (options.command == "library") return RunLibrary(options);
  if (options.command == "match") return RunMatch(options);
  if (options.command == "demo") return RunDemo(options);
  if (options.command == "artwork") return RunArtwork(options);
  if (options.command == "project") return RunProject(options);
  if (options.command == "lists") return RunLists(options);
  if (options.command == "preview") return RunPreview(options);
  if (options.command == "macro") return RunMacro(options);
  if (options.command == "print") return RunPrint(options);
  if (options.command == "gray") return RunGray(options);
  // mosaic is the only command left, since ParseArguments accepted only names in kCommands.
  return RunMosaic(options);
}
