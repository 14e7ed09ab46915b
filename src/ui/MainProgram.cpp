/*
 * Runs the main window's life around the Program object. CheckInstallation reads the startup
 * values, FormCreate builds the window state and applies the default project, and FormActivate
 * shows its first-activation messages once. The handlers bound by RegisterWindowHandlers switch
 * the view, zoom, language, library, skin and panel windows. Settings go to the store's main key
 * through WriteMainValue, which reports a failed write unless startup already warned about unsaved
 * settings. The panel windows share one open flag per PanelWindow and one width table, and a
 * five-character WinView string keeps the View menu and the option tabs in step.
 */
#include "ui/MainProgram.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>
#include <type_traits>

#include "core/Arith.h"
#include "core/Format.h"
#include "engine/Render.h"
#include "imaging/MaskPictures.h"
#include "job/MaskHandlers.h"
#include "job/ResultView.h"
#include "job/SourceHandlers.h"
#include "job/TextureHandlers.h"
#include "ui/MultiMaskPanel.h"
#include "job/MultiMask.h"
#include "imaging/SourcePicture.h"
#include "job/RunFrame.h"
#include "job/MosaicSettings.h"
#include "job/RunLog.h"
#include "job/GrayAnalysis.h"
#include "job/LibraryLoad.h"
#include "library/LibraryMgt.h"
#include "job/PatternTab.h"
#include "persistence/LanguageRead.h"
#include "ui/Language.h"
#include "ui/ProjectFiles.h"
#include "ui/StartLists.h"
#include "job/Program.h"
#include "persistence/TextTable.h"
#include "persistence/OwnTexts.h"
#include "ui/SaveResult.h"
#include "ui/HelpAndFeedback.h"
#include "ui/Wizard.h"
#include "ui/About.h"
#include "core/Version.h"

namespace tessarik {

namespace {

// Indices into the program's text table, read through program.Txt.
constexpr int kTxtWizardView = 309;
constexpr int kTxtCoverageWord = 52;
constexpr int kTxtLibraryWord = 115;
constexpr int kTxtDefaultFolders = 158;
constexpr int kTxtSavePath = 160;
constexpr int kTxtNewSource = 161;
constexpr int kTxtStonePath = 162;
constexpr int kTxtLibraryPath = 163;
constexpr int kTxtEmergencyFirst = 304;  // 304..306: built-in pictures replaced missing files

// FormActivate asks for feedback on every 25th start counted in startup.starts: 25, 50, 75 and so
// on.
constexpr int kFeedbackEvery = 25;
constexpr double kFitMargin = 0.98;
constexpr Pixel32 kLocatorGreen{0, 255, 0, 255};  // b, g, r, a

// The index of a panel in WindowState::panelWidths.
int PanelWidthIndex(PanelWindow which) {
  // Maps each listed panel to its slot in the width table.
  switch (which) {
    case PanelWindow::Library: return 0;
    case PanelWindow::Macro: return 1;
    case PanelWindow::BlackAndWhite: return 2;
    case PanelWindow::MultiMask: return 3;
    case PanelWindow::Defaults: return 4;
  }
  // A value outside the listed cases falls back to slot 0, the library panel's width.
  return 0;
}

// The View items and the option tabs they show, in WinView order.
struct ViewSwitch {
  MenuItem* item;
  std::vector<TabSheet*> tabs;
};
// Position i of the WinView string switches entry i, so "10011" shows patterns, masks and
// post-process. The specials entry switches two tabs.
std::array<ViewSwitch, 5> ViewSwitches(MainControls& c) {
  return {{{&c.menus.Patterns1, {&c.pattern.TabPattern}},
           {&c.menus.Specials1, {&c.special.TabSpecial, &c.info.TabPaint}},
           {&c.menus.Colors1, {&c.color.TabColor}},
           {&c.menus.Masks1, {&c.masks.TabMasks}},
           {&c.menus.Postprocess1, {&c.info.TabPostproc}}}};
}

void SelectSkinNumber(Program& program, int skin) {
  // A stored skin out of range becomes the default, so it never indexes past the skin list. The
  // menu counts from 1, hence skin + 1.
  if (skin < 0 || skin >= kSkinCount) skin = kDefaultSkin;
  program.window.skin = skin;
  program.controls.window.SkinMenu.Check(skin + 1);
  program.host.ApplySkin(skin);
}

void BuildSkinMenu(Program& program) {
  MenuList& menu = program.controls.window.SkinMenu;
  // Clearing first keeps a rebuild from appending the names twice. The menu's items are bound to
  // SelectSkin before they are added.
  menu.Clear();
  program.registry.BindMenu(menu, &SelectSkin);
  for (const char* name : kSkinNames) menu.Add(name);
}

void DrawFrame(Bitmap32& layer, const ViewRect& frame, Pixel32 colour) {
  // The minus one makes the last column and row inclusive, so the frame sits on the rectangle's
  // outermost pixels. Pixels outside the layer are skipped, so a frame partly off the thumbnail
  // still draws the part that is visible.
  const int right = frame.Right() - 1;
  const int bottom = frame.Bottom() - 1;
  auto put = [&layer, colour](int x, int y) {
    if (x >= 0 && y >= 0 && x < layer.Width() && y < layer.Height()) layer.At(x, y) = colour;
  };
  for (int x = frame.left; x <= right; ++x) {
    put(x, frame.top);
    put(x, bottom);
  }
  for (int y = frame.top; y <= bottom; ++y) {
    put(frame.left, y);
    put(right, y);
  }
}

// Writes one value of the main key; a store that cannot be written is told to the user.
template <typename Value>
void WriteMainValue(Program& program, std::string_view name, const Value& value) {
  SettingsStore& store = program.store;
  // A key that cannot be opened reports the store's last error if there is one; otherwise the
  // write passes silently as Ok.
  Status written = Ok();
  if (!store.OpenKey(kMainKey)) {
    if (store.LastError()) written = *store.LastError();
  } else {
    // Chosen at compile time: int goes through WriteInteger, and any other value type (std::string
    // here) through WriteString.
    if constexpr (std::is_same_v<Value, int>) {
      written = store.WriteInteger(name, value);
    } else {
      written = store.WriteString(name, value);
    }
    // The key is closed only after it was opened.
    store.CloseKey();
  }
  // Once startup has warned that settings cannot be saved, later failures stay quiet, as the
  // message in CheckInstallation says.
  if (!written && !program.startup.unsaved) ShowError(program.host, written.error());
}

}  // namespace

// Public entry points, so that other files write the main key with the same error handling.
void StoreMainValue(Program& program, std::string_view name, int value) { WriteMainValue(program, name, value); }
void StoreMainValue(Program& program, std::string_view name, const std::string& value) {
  WriteMainValue(program, name, value);
}

namespace {

// Adapters that give Viewer32Zoom and CreateColorGlyph the handler signature; the glyph adapter
// always passes true.
void ZoomHandler(Program& program, Control* sender) { Viewer32Zoom(program, sender); }
void ColorGlyphHandler(Program& program, Control* sender) { CreateColorGlyph(program, sender, true); }

}  // namespace

bool CheckInstallation(Program& program) {
  // Every failure path shows the message, marks the window ended, quits and returns false, so
  // FormCreate stops at once.
  auto end = [&program](const std::string& message) {
    program.host.ShowMessage(message, MessageIcon::Error, MessageButtons::Ok);
    program.window.ended = true;
    program.host.Quit();
    return false;
  };
  if (!InstallationPresent(program.store)) {
    // A store that cannot be read, or one that holds no settings of the program, is not a missing
    // installation: the message names the file.
    if (program.store.LastError()) return end(program.store.LastError()->Describe());
    std::error_code ignored;
    // With an error_code, file_size returns the largest uintmax_t on failure, which is above 0, so
    // the error must be checked as well. Only a non-empty, readable file counts as damaged; an
    // empty or absent one means the program is not installed.
    if (std::filesystem::file_size(program.store.File(), ignored) > 0 && !ignored)
      return end(Error{kDamagedStoreMessage, program.store.File().string()}.Describe());
    return end(kNotInstalledMessage);
  }
  Result<StartupValues> values = ReadStartupValues(program.store);
  if (!values) return end(values.error().Describe());
  // Stored before anything else writes, so that WriteMainValue sees startup.unsaved.
  program.startup = *values;
  if (values->unsaved) {
    // Once, here: later writes fail for the same reason and say nothing more.
    program.host.ShowMessage(Format(kUnsavedSettingsMessage, values->unsaved->Describe().c_str()),
                             MessageIcon::Warning, MessageButtons::Ok);
  }
  // The open and save dialogs and library creation start in the pictures folder.
  program.window.openDialogFolder = program.folders.pictures.string();
  program.window.libraryCreationFolder = program.folders.pictures.string();
  // Skin, memory limit and wizard choice come straight from the stored values, and the wizard and
  // normal boxes are always set opposite to each other.
  SelectSkinNumber(program, values->skin);
  program.job.memoryLimit = values->maxmem;
  program.controls.wizard.WizBox.checked = values->wizard;
  program.controls.wizard.NormalBox.checked = !values->wizard;
  return true;
}

bool FormCreate(Program& program, const StartOptions& options) {
  WindowState& window = program.window;
  MainControls& c = program.controls;
  // Seeded from the steady clock, so random choices differ from run to run.
  program.random.Seed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  // Cleared only at the end of FormCreate, after the default project has been applied.
  window.creating = true;
  window.activated = false;
  window.insertMode = true;
  BuildSkinMenu(program);

  // The first tab of both tab controls; the post-process and paintbrush tabs appear later.
  program.activeWorkPage = c.info.TabPreproc.name;
  program.activeOptionPage = c.quality.TabQuality.name;
  c.info.TabPostproc.visible = false;
  c.info.TabPaint.visible = false;

  // Stops before any language or list is read when the installation check has quit.
  if (!CheckInstallation(program)) return false;
  // A stored language whose file is missing or unusable is named, and the texts come from English
  // rather than stay empty; the stored language is kept for when its file is back.
  const std::string language = program.startup.language.empty() ? std::string(kDefaultLanguage) : program.startup.language;
  // When English itself fails, or the stored language was English, the error is shown and no
  // further attempt is made.
  if (Status loaded = LoadLanguage(program, language); !loaded) {
    ShowError(program.host, loaded.error());
    if (language != kDefaultLanguage) {
      if (Status fallback = LoadLanguage(program, std::string(kDefaultLanguage)); !fallback)
        ShowError(program.host, fallback.error());
    }
  }
  program.caption = kProgramTitle;
  // The about box is made with the window and keeps its caption and version from then on.
  ShowAbout(program);
  program.window.about.versionLabel = ExtractVersion(ProgramVersion());

  // This fills program.lists, which the WinView, library and recent-file steps below read, so it
  // comes first.
  BuildStartLists(program);
  ApplyWinView(program, program.lists.winView);
  ReadShadeGauges(program);
  // A library that fails to load is passed over here.
  if (options.loadCurrentLibrary && !program.lists.currentLibraryFile.empty())
    (void)LoadLibrary(program, program.lists.currentLibraryFile);

  // The first recent picture is the source (the built-in picture when there is none).
  if (options.openRecentSource) {
    // Item(1) is the first entry of the recent-files menu, which counts from 1.
    if (!c.menu.FileOpenMenu.items.empty()) RecentFileChange(program, &c.menu.FileOpenMenu.Item(1));
    if (program.source.picture.Empty()) SetSource(program, PrepareSourcePicture(MakeDefaultSourcePicture(), false), "");
  }
  // Each handler runs once with a null sender before the snapshot below, so the snapshot holds
  // their results.
  QualityChange(program, nullptr);
  ShapeBarChange(program, nullptr);
  SetGridTransparency(program, nullptr);
  MultiTypeSelect(program, nullptr);
  MaskChange(program);
  // The default project's values are applied; a key it lacks keeps the designed setting.
  program.settings.snapshot = TakeSnapshot(program);
  ProjectFileAction(program, ProjectMode::Open);
  // The masks group starts at its closed height, and the panel shows "Ins" to match insertMode set
  // above.
  c.masks.MasksGroup.height = kMasksGroupClosedHeight;
  c.window.InsPanel.caption = "Ins";
  SetStatus(program, program.Txt(kTxtReady), false);
  window.creating = false;
  return true;
}

void FormActivate(Program& program) {
  WindowState& window = program.window;
  // Runs only on the first activation; later activations return at once.
  if (window.activated) return;
  ApplyPrintWindowTexts(program);
  // A wizard start switches the wizard on only when it is not on already.
  if (program.startup.wizard && !WizardOn(program)) SelectWizard(program, nullptr);
  // starts > 0 leaves out the count zero, for which 0 % 25 is also 0.
  if (program.startup.starts > 0 && program.startup.starts % kFeedbackEvery == 0) FeedbackToVandrel(program);
  if (program.lists.emergency) {
    // Entries 304, 305 and 306, joined with CR LF into one message.
    const std::string text = program.Txt(kTxtEmergencyFirst) + "\r\n" + program.Txt(kTxtEmergencyFirst + 1) +
                             "\r\n" + program.Txt(kTxtEmergencyFirst + 2);
    program.host.ShowMessage(text, MessageIcon::Error, MessageButtons::Ok);
  }
  window.activated = true;
  program.lists.windowActivated = true;
}

void ApplyWinView(Program& program, const std::string& winView) {
  MainControls& c = program.controls;
  const std::array<ViewSwitch, 5> switches = ViewSwitches(c);
  for (size_t i = 0; i < switches.size(); ++i) {
    // A short or empty string hides the rest: with "11" only patterns and specials show.
    const bool shown = i < winView.size() && winView[i] == '1';
    for (TabSheet* tab : switches[i].tabs) tab->visible = shown;
    switches[i].item->checked = shown;
  }
  // The edit box shows exactly when the post-process tab does.
  c.editing.EditBox.visible = c.info.TabPostproc.visible;
  // A hidden tab cannot stay the shown one.
  auto shownOrFirst = [](std::string& active, std::initializer_list<TabSheet*> tabs) {
    for (TabSheet* tab : tabs)
      if (tab->name == active && tab->visible) return;
    for (TabSheet* tab : tabs)
      if (tab->visible) {
        active = tab->name;
        return;
      }
  };
  // No View item switches TabQuality, so this function never hides it.
  shownOrFirst(program.activeOptionPage, {&c.quality.TabQuality, &c.color.TabColor, &c.masks.TabMasks,
                                          &c.pattern.TabPattern, &c.special.TabSpecial});
  shownOrFirst(program.activeWorkPage,
               {&c.info.TabPreproc, &c.info.TabResult, &c.info.TabPostproc, &c.info.TabPaint});
}

void ChangeWinView(Program& program, Control* sender) {
  auto* item = dynamic_cast<MenuItem*>(sender);
  if (item == nullptr) return;
  // The item flips first; StoreWinView then reads all five items, applies the new string and
  // writes it.
  item->checked = !item->checked;
  // The wizard panel stands in for the option tabs: the change shows once it is switched off.
  if (WizardOn(program)) {
    program.host.ShowMessage(program.Txt(kTxtWizardView), MessageIcon::Information, MessageButtons::Ok);
  }
  StoreWinView(program);
}

void StoreWinView(Program& program) {
  std::string winView;
  // One character per switch in ViewSwitches order, for example "11101" when only masks is off.
  for (const ViewSwitch& view : ViewSwitches(program.controls)) winView += view.item->checked ? '1' : '0';
  ApplyWinView(program, winView);
  program.lists.winView = winView;
  WriteMainValue(program, "WinView", winView);
}

void ChangePageControl(Program& program, const std::string& activePage) {
  program.activeWorkPage = activePage;
  program.window.result.editPosVisible = false;
  program.window.thumbnail.locatorVisible = false;
}

void Viewer32Zoom(Program& program, Control* sender) {
  WindowState& window = program.window;
  WindowControls& w = program.controls.window;
  // ZoomBtn0 fits the picture, so a fitScale of 0.75 gives position 75. ZoomBtn1 and ZoomBtn2 set
  // 100 and 200, and the bar's own change keeps its position.
  if (sender == &program.controls.info.ZoomBtn0) {
    w.ZoomBar.SetPosition(Round(window.fitScale * 100.0));
  } else if (sender == &w.ZoomBtn1) {
    w.ZoomBar.SetPosition(100);
  } else if (sender == &w.ZoomBtn2) {
    w.ZoomBar.SetPosition(200);
  }
  // The scale follows the bar in every case, so the bar's position is the one source of the zoom.
  window.result.scale = w.ZoomBar.position / 100.0;
  program.host.RepaintResult();
  UpdateLocator(program);
  w.ZoomLbl.caption = Format("%d%%", w.ZoomBar.position);
  // Above 100 % the cursor becomes the hand; at or below, the arrow.
  window.result.cursor = w.ZoomBar.position > 100 ? ViewCursor::HandPoint : ViewCursor::Arrow;
  window.result.editPosVisible = false;
}

void UpdateLocator(Program& program) {
  WindowState& window = program.window;
  // While a crop selection exists the locator is left as it is.
  if (window.crop.hasSelection) return;
  const ViewRect& b = window.thumbnail.pictureRect;
  const Bitmap32& result = program.status.resultView;
  // Nothing is drawn without a thumbnail picture, a result or a client area.
  if (b.Empty() || result.Empty() || window.thumbnail.clientWidth <= 0 || window.thumbnail.clientHeight <= 0) return;
  const ResultViewState& view = window.result;
  const double s = view.scale;
  ViewRect frame = b;
  // At or below the fit scale the frame is the thumbnail picture's own rectangle. Above it, the
  // viewport is mapped into thumbnail pixels: with a result 1000 wide at scale 2, offsetX -400, a
  // viewport 500 wide and a thumbnail 100 wide, left is b.left + 20 and width is 25.
  if (s > window.fitScale) {
    const double w = result.Width();
    const double h = result.Height();
    frame.left = b.left - Round(view.offsetX / w / s * b.width);
    frame.top = b.top - Round(view.offsetY / h / s * b.height);
    frame.width = Round(view.viewportWidth / w / s * b.width);
    frame.height = Round(b.height * (view.viewportHeight / h / s));
  }
  Bitmap32& layer = window.thumbnail.locatorLayer;
  // The layer is cleared to transparent at the client's size each time, so only the new frame
  // shows.
  layer.SetSize(window.thumbnail.clientWidth, window.thumbnail.clientHeight, Pixel32{0, 0, 0, 0});
  DrawFrame(layer, frame, kLocatorGreen);
  window.thumbnail.locatorVisible = true;
}

std::string DatePanelText(std::chrono::system_clock::time_point time, std::string_view language) {
  const std::time_t t = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  // localtime_r fills the local time. tm_year counts from 1900 and tm_mon from 0, and the month
  // name comes from the given language, not the C locale.
  localtime_r(&t, &local);
  const std::string month(MonthNameIn(language, local.tm_mon));
  return Format(" %d %s %d   %02d:%02d", local.tm_mday, month.c_str(), local.tm_year + 1900, local.tm_hour,
                local.tm_min);
}

void Timer1Timer(Program& program) {
  WindowState& window = program.window;
  MainControls& c = program.controls;
  c.info.DatePanel.caption = DatePanelText(program.host.Now(), program.texts.Language());
  // About 5.75 units per character: a 28-character caption gives a width of 161.
  window.datePanelWidth = Round(static_cast<double>(c.info.DatePanel.caption.size()) * 5.75);
  const MemoryFigures memory = program.host.Memory();
  constexpr double kMegabyte = 1024.0 * 1024.0;
  // Bytes become whole megabytes, so 3,221,225,472 bytes give 3072.
  window.availableMB = Round(static_cast<double>(memory.availableBytes) / kMegabyte);
  window.workingSetMB = Round(static_cast<double>(memory.workingSetBytes) / kMegabyte);
  c.info.RAMPanel.caption = Format(" %d / %d MB", window.workingSetMB, window.availableMB);
  // Inside a run the tick lets pending events through like the run's own steps; when idle the
  // event loop turns anyway, and a command must not start inside the tick.
  if (program.status.busy) program.host.ProcessMessages();
}

// Only the Insert key toggles the mode; any other key just rewrites the panel with the present
// mode.
void EscapePressed(Program& program, int key) {
  if (key == kInsertKey) program.window.insertMode = !program.window.insertMode;
  program.controls.window.InsPanel.caption = program.window.insertMode ? "Ins" : "Ovr";
}

void SelectSkin(Program& program, Control* sender) {
  // Menu positions count from 1 and the skin number is one less; positions below 1 are ignored.
  const int position = program.controls.window.SkinMenu.PositionOf(sender);
  if (position < 1) return;
  SelectSkinNumber(program, position - 1);
  WriteMainValue(program, "Skin", position - 1);
}

bool OpenPanelWindow(Program& program, PanelWindow which, const std::string& panel, const std::string& caption) {
  WindowState& window = program.window;
  bool& open = window.panelOpen[static_cast<size_t>(which)];
  // An open panel is not shown twice, and false tells the caller that nothing was opened.
  if (open) return false;
  // The flag guards the command only while a window really shows the panel.
  open = program.host.ShowPanelWindow(
      {panel, caption, window.panelWidths[static_cast<size_t>(PanelWidthIndex(which))]}, true);
  return open;
}

void ClosePanelWindow(Program& program, PanelWindow which, const std::string& panel) {
  WindowState& window = program.window;
  program.host.ShowPanelWindow({panel, {}, window.panelWidths[static_cast<size_t>(PanelWidthIndex(which))]}, false);
  // CloseEmptyForm clears the open flag of every panel, not only this one.
  CloseEmptyForm(program);
}

void CloseEmptyForm(Program& program) { program.window.panelOpen.fill(false); }

void ShowDefaultValues(Program& program, Control* sender) {
  WindowControls& w = program.controls.window;
  if (sender == &w.DefaultCancelBtn) {
    ClosePanelWindow(program, PanelWindow::Defaults, w.DefaultPanel.name);
    return;
  }
  // The labels are filled only on opening, so they show the folders as they were at that moment.
  if (program.window.panelOpen[static_cast<size_t>(PanelWindow::Defaults)]) return;
  const std::string pictures = program.folders.pictures.string();
  w.SavePathLbl.caption = program.Txt(kTxtSavePath) + ": " + pictures;
  w.LibPathLbl.caption = program.Txt(kTxtLibraryPath) + ": " + program.window.libraryCreationFolder;
  w.NewSourceLbl.caption = program.Txt(kTxtNewSource) + ": " + program.window.openDialogFolder;
  w.StonePathLbl.caption = program.Txt(kTxtStonePath) + ": " + pictures;
  OpenPanelWindow(program, PanelWindow::Defaults, w.DefaultPanel.name, program.Txt(kTxtDefaultFolders));
}

void Showlogfile(Program& program, Control* /*sender*/) {
  const std::filesystem::path log = RunLogFile(program);
  std::error_code error;
  // Without a log file nothing opens and nothing is said.
  if (!std::filesystem::exists(log, error)) return;
  OpenFileWithDesktop(program, log.string());
}

void ExitClick(Program& program, Control* /*sender*/) {
  // Quits only when KeepEditsOrGoOn agrees.
  if (!KeepEditsOrGoOn(program)) return;
  program.window.ended = true;
  program.host.Quit();
}

void LanguageItemClick(Program& program, Control* sender) {
  StartLists& lists = program.lists;
  MenuList& menu = program.controls.menu.LanguageMenu;
  const int position = menu.PositionOf(sender);
  // The position counts from 1 into lists.languages; senders out of range are ignored.
  if (position < 1 || position > static_cast<int>(lists.languages.size())) return;
  const int previous = lists.currentLanguage;
  lists.currentLanguage = position;
  menu.Check(position);
  // The menu entry is a file name, and the language name is that name without its extension.
  const std::string name = StripExtension(lists.languages[static_cast<size_t>(position - 1)]);
  if (Status changed = ChangeLanguage(program, name); !changed) {
    ShowError(program.host, changed.error());
    // A failed change that still switched the language keeps the new check. Only when the old
    // language remains do the index and the check go back.
    if (program.texts.Language() != name) {
      // The file could not be used: the present language stays checked.
      lists.currentLanguage = previous;
      menu.Check(previous);
      return;
    }
  }
  // The captions are bare words now: every handler that writes a label runs again, as when a
  // project is applied, so the labels show their values in the new words.
  ApplySnapshot(program, TakeSnapshot(program));
  WriteSelectionPanel(program);
  program.controls.info.DatePanel.caption = DatePanelText(program.host.Now(), program.texts.Language());
  // With no library loaded, the library panel keeps its caption.
  if (!program.library.name.empty()) {
    program.controls.info.LibPanel.caption =
        " " + program.Txt(kTxtLibraryWord) + ": " + LibraryName(program.library.name);
  }
  if (!program.status.busy) {
    // During a run the status line belongs to the run and is not rewritten here.
    SetStatus(program, program.job.runStopped ? program.texts.Own(OwnText::RunStopped) : program.Txt(kTxtReady), false);
  }
  // The coverage line is rewritten only after a run has completed or been stopped.
  if (program.job.mosaicComplete || program.job.runStopped) {
    program.controls.info.Label17.caption =
        LibraryCoverageLine(program.Txt(kTxtCoverageWord), program.job.tileLoads, program.library.TileCount);
  }
}

void LibraryChange(Program& program, Control* sender) {
  StartLists& lists = program.lists;
  MenuList& menu = program.controls.menu.LibraryOpenMenu;
  const int position = menu.PositionOf(sender);
  // The position counts from 1 into lists.libraries; senders out of range are ignored.
  if (position < 1 || position > static_cast<int>(lists.libraries.size())) return;
  lists.currentLibrary = position;
  menu.Check(position);
  lists.currentLibraryFile = lists.libraries[static_cast<size_t>(position - 1)];
  WriteMainValue(program, "Library", lists.currentLibraryFile);
  (void)LoadLibrary(program, lists.currentLibraryFile);
  RunGrayAnalysis(program);
  program.job.mosaicComplete = false;
  program.job.candidatesValid = false;  // the recorded candidates name tiles of another library
  program.job.libraryReload = false;
  QualityChange(program, nullptr);
}

void RegisterWindowHandlers(Program& program) {
  // Both menus are bound as a whole, and the position of the clicked item picks the entry.
  program.registry.BindMenu(program.controls.menu.LanguageMenu, &LanguageItemClick);
  program.registry.BindMenu(program.controls.menu.LibraryOpenMenu, &LibraryChange);
  ControlRegistry& r = program.registry;
  r.Bind("New1", Event::Click, &NewSource);
  for (const char* name : {"ZoomBtn0", "ZoomBtn1", "ZoomBtn2"}) r.Bind(name, Event::Click, &ZoomHandler);
  r.Bind("ZoomBar", Event::Change, &ZoomHandler);
  for (const char* name : {"Patterns1", "Specials1", "Colors1", "Masks1", "Postprocess1"}) {
    r.Bind(name, Event::Click, &ChangeWinView);
  }
  r.Bind("BackColorBtn", Event::Click, &ColorGlyphHandler);
  r.Bind("GridColorBtn", Event::Click, &ColorGlyphHandler);
  r.Bind("BackgroundBox", Event::Click, &SetBackgroundColor);
  r.Bind("Showdefaults1", Event::Click, &ShowDefaultValues);
  r.Bind("DefaultCancelBtn", Event::Click, &ShowDefaultValues);
  r.Bind("Showlogfile1", Event::Click, &Showlogfile);
  r.Bind("Exit1", Event::Click, &ExitClick);
}

}  // namespace tessarik
