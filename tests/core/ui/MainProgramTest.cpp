#include "ui/MainProgram.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <map>

#include <chrono>
#include <fstream>

#include "core/Arith.h"
#include "imaging/PictureIO.h"
#include "library/LibraryMgt.h"
#include "job/RunLog.h"
#include "job/BuildPipeline.h"
#include "persistence/SettingsStore.h"
#include "support/ProgramFixture.h"
#include "job/ResultView.h"
#include "job/SourceHandlers.h"
#include "job/LibraryLoad.h"
#include "ui/WindowHandlers.h"

namespace tessarik::testing {
namespace {

class MainProgramTest : public ProgramFixture {
 protected:
  std::string StoredValue(const char* name) {
    EXPECT_TRUE(P().store.OpenKey(kMainKey));
    std::string value = P().store.ReadString(name);
    P().store.CloseKey();
    return value;
  }

  void ClickItem(const std::string& name) { ASSERT_TRUE(Dispatch(P(), name, Event::Click)); }

  // A result picture of w × h and a result view with a client of cw × ch.
  void ShowResult(int w, int h, int cw, int ch) {
    P().status.resultView.SetSize(w, h, Pixel32{10, 20, 30, 255});
    P().window.result.clientWidth = P().window.result.viewportWidth = cw;
    P().window.result.clientHeight = P().window.result.viewportHeight = ch;
  }
};

TEST_F(MainProgramTest, WinViewShowsTabsAndChecksTheirViewItems) {
  ApplyWinView(P(), "10101");
  EXPECT_TRUE(C().pattern.TabPattern.visible);
  EXPECT_FALSE(C().special.TabSpecial.visible);
  EXPECT_FALSE(C().info.TabPaint.visible);
  EXPECT_TRUE(C().color.TabColor.visible);
  EXPECT_FALSE(C().masks.TabMasks.visible);
  EXPECT_TRUE(C().info.TabPostproc.visible);
  EXPECT_TRUE(C().editing.EditBox.visible);
  EXPECT_TRUE(C().menus.Patterns1.checked);
  EXPECT_FALSE(C().menus.Specials1.checked);
  EXPECT_TRUE(C().menus.Colors1.checked);
  EXPECT_FALSE(C().menus.Masks1.checked);
  EXPECT_TRUE(C().menus.Postprocess1.checked);

  // A shown tab that becomes hidden hands over to the first one still shown.
  P().activeOptionPage = "TabMasks";
  ApplyWinView(P(), "00000");
  EXPECT_EQ(P().activeOptionPage, "TabQuality");
  EXPECT_FALSE(C().editing.EditBox.visible);
}

TEST_F(MainProgramTest, ToggledViewItemIsAppliedAndStoredAndTheWizardNoteShown) {
  ApplyWinView(P(), "11111");
  C().wizard.WizBox.SetChecked(true);  // the start mode alone does not make the note
  ClickItem("Masks1");
  EXPECT_FALSE(C().masks.TabMasks.visible);
  EXPECT_EQ(StoredValue("WinView"), "11101");
  EXPECT_TRUE(host.messages.empty());

  ClickItem("StartWizard1");  // the wizard panel stands in for the tabs
  ClickItem("Masks1");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "T309");
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Information);
  EXPECT_TRUE(C().masks.TabMasks.visible);  // toggled all the same
  EXPECT_EQ(StoredValue("WinView"), "11111");
}

TEST_F(MainProgramTest, ZoomButtonsSetTheBarScaleLabelAndCursor) {
  ShowResult(1000, 800, 490, 400);  // fits at 0.98 × 0.49 = 0.4802
  SetZoomBar(P());
  EXPECT_NEAR(P().window.fitScale, 0.4802, 1e-9);
  EXPECT_DOUBLE_EQ(P().window.result.scale, P().window.fitScale);
  EXPECT_EQ(C().window.ZoomBar.position, 48);
  EXPECT_EQ(C().window.ZoomLbl.caption, "48%");

  struct Case {
    const char* button;
    int position;
    ViewCursor cursor;
  };
  for (const Case& c : {Case{"ZoomBtn2", 200, ViewCursor::HandPoint}, Case{"ZoomBtn1", 100, ViewCursor::Arrow},
                        Case{"ZoomBtn0", 48, ViewCursor::Arrow}}) {
    SCOPED_TRACE(c.button);
    P().window.result.editPosVisible = true;
    ClickItem(c.button);
    EXPECT_EQ(C().window.ZoomBar.position, c.position);
    EXPECT_DOUBLE_EQ(P().window.result.scale, c.position / 100.0);
    EXPECT_EQ(C().window.ZoomLbl.caption, std::to_string(c.position) + "%");
    EXPECT_EQ(P().window.result.cursor, c.cursor);
    EXPECT_FALSE(P().window.result.editPosVisible);
  }
  Change("ZoomBar", 150);
  EXPECT_DOUBLE_EQ(P().window.result.scale, 1.5);
  EXPECT_EQ(P().window.result.cursor, ViewCursor::HandPoint);
}

TEST_F(MainProgramTest, FitAtHalfSetsFiftyAndATinyFitKeepsItsScaleWithTheBarAtItsMinimum) {
  ShowResult(980, 980, 1000, 1000);  // 1000 × 0.98 / 980 = 1.0
  P().status.resultView.SetSize(1960, 1960);
  SetZoomBar(P());
  EXPECT_EQ(C().window.ZoomBar.position, 50);

  P().status.resultView.SetSize(40000, 40000);  // fits at 0.0245
  SetZoomBar(P());
  EXPECT_NEAR(P().window.result.scale, 0.0245, 1e-12);
  EXPECT_EQ(C().window.ZoomBar.position, 5);
  EXPECT_EQ(C().window.ZoomLbl.caption, "5%");
}

TEST_F(MainProgramTest, LocatorFramesTheWholePictureAtFitAndTheVisiblePartWhenZoomedIn) {
  ShowResult(1000, 500, 400, 200);
  SourceThumbnailState& thumbnail = P().window.thumbnail;
  thumbnail.clientWidth = 220;
  thumbnail.clientHeight = 150;
  thumbnail.pictureRect = {10, 25, 200, 100};
  SetZoomBar(P());
  UpdateLocator(P());
  ASSERT_TRUE(thumbnail.locatorVisible);
  const Pixel32 green{0, 255, 0, 255};
  const Pixel32 clear{0, 0, 0, 0};
  EXPECT_EQ(thumbnail.locatorLayer.At(10, 25), green);
  EXPECT_EQ(thumbnail.locatorLayer.At(209, 124), green);
  EXPECT_EQ(thumbnail.locatorLayer.At(100, 70), clear);

  // At 1x the view shows 400 × 200 of 1000 × 500, scrolled 300 right and 100 down.
  ClickItem("ZoomBtn1");
  P().window.result.offsetX = -300;
  P().window.result.offsetY = -100;
  UpdateLocator(P());
  // left = 10 + 60, top = 25 + 20, width 80, height 40.
  EXPECT_EQ(thumbnail.locatorLayer.At(70, 45), green);
  EXPECT_EQ(thumbnail.locatorLayer.At(149, 84), green);
  EXPECT_EQ(thumbnail.locatorLayer.At(10, 25), clear);
  EXPECT_EQ(thumbnail.locatorLayer.At(150, 85), clear);

  // With a crop selection the locator is left alone; a change of work tab hides it.
  P().window.crop.hasSelection = true;
  P().window.result.offsetX = 0;
  P().window.result.offsetY = 0;
  UpdateLocator(P());
  EXPECT_EQ(thumbnail.locatorLayer.At(149, 84), green);  // the old frame's corner
  EXPECT_EQ(thumbnail.locatorLayer.At(10, 25), clear);    // where a new frame would start
  ChangePageControl(P(), "TabPreproc");
  EXPECT_FALSE(thumbnail.locatorVisible);
  EXPECT_EQ(P().activeWorkPage, "TabPreproc");
}

TEST_F(MainProgramTest, CommandsWaitForTheEndOfARun) {
  // Tiles cut from the source, so that the run has a library.
  Click("MosaCkBox", true);
  const int cellsize = C().quality.CellsizeBar.position;
  bool tried = false;
  host.onProcessMessages = [&] {
    if (tried) return;
    tried = true;
    C().quality.CellsizeBar.SetPosition(cellsize + 10);
    EXPECT_FALSE(Dispatch(P(), "CellsizeBar", Event::Change));  // refused while busy
    C().quality.CellsizeBar.SetPosition(cellsize);
    EXPECT_FALSE(Dispatch(P(), "Showdefaults1", Event::Click));
  };
  ASSERT_TRUE(Dispatch(P(), "StartBtn", Event::Click));
  EXPECT_TRUE(tried);
  EXPECT_TRUE(P().job.mosaicComplete);
  EXPECT_TRUE(host.panelWindowEvents.empty());
  // After the run the same commands work again.
  host.onProcessMessages = nullptr;
  EXPECT_TRUE(Dispatch(P(), "Showdefaults1", Event::Click));
}

TEST_F(MainProgramTest, PanelWindowFlagFollowsTheHostsAnswer) {
  // A host that cannot show the panel leaves the command available.
  host.showsPanelWindows = false;
  EXPECT_FALSE(OpenPanelWindow(P(), PanelWindow::Macro, "MacroPanel", "T1"));
  EXPECT_FALSE(P().window.panelOpen[static_cast<size_t>(PanelWindow::Macro)]);
  host.showsPanelWindows = true;
  EXPECT_TRUE(OpenPanelWindow(P(), PanelWindow::Macro, "MacroPanel", "T1"));
  EXPECT_TRUE(P().window.panelOpen[static_cast<size_t>(PanelWindow::Macro)]);
  EXPECT_FALSE(OpenPanelWindow(P(), PanelWindow::Macro, "MacroPanel", "T1"));  // open already
}

TEST_F(MainProgramTest, InsertKeyTogglesTheInsertModeAndOtherKeysOnlyShowIt) {
  EscapePressed(P(), 65);
  EXPECT_EQ(C().window.InsPanel.caption, "Ins");
  EscapePressed(P(), kInsertKey);
  EXPECT_FALSE(P().window.insertMode);
  EXPECT_EQ(C().window.InsPanel.caption, "Ovr");
  EscapePressed(P(), kInsertKey);
  EXPECT_TRUE(P().window.insertMode);
  EXPECT_EQ(C().window.InsPanel.caption, "Ins");
}

TEST_F(MainProgramTest, TimerShowsTheDateAndTheMemoryFigures) {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 7;
  local.tm_hour = 9;
  local.tm_min = 5;
  local.tm_isdst = -1;
  const auto time = std::chrono::system_clock::from_time_t(std::mktime(&local));
  EXPECT_EQ(DatePanelText(time), " 7 March 2026   09:05");

  host.memory.availableBytes = 3LL * 1024 * 1024 * 1024 + 512 * 1024;  // 3072.5 MB: halves go to even
  host.memory.workingSetBytes = 150LL * 1024 * 1024;
  Timer1Timer(P());
  EXPECT_EQ(C().info.RAMPanel.caption, " 150 / 3072 MB");
  EXPECT_EQ(P().window.datePanelWidth, Round(C().info.DatePanel.caption.size() * 5.75));
  // Idle, the event loop turns by itself; inside a run the tick lets events through.
  EXPECT_EQ(host.processMessagesCalls, 0);
  P().status.busy = true;
  Timer1Timer(P());
  EXPECT_EQ(host.processMessagesCalls, 1);
}

TEST_F(MainProgramTest, ShowDefaultsOpensOneWindowAndItsExitButtonClosesIt) {
  ClickItem("Showdefaults1");
  ClickItem("Showdefaults1");
  EXPECT_EQ(host.panelWindowEvents, std::vector<std::string>{"+DefaultPanel"});
  EXPECT_EQ(C().window.SavePathLbl.caption, "T160: " + folders.pictures.string());
  EXPECT_EQ(C().window.NewSourceLbl.caption, "T161: " + folders.pictures.string());
  EXPECT_EQ(C().window.StonePathLbl.caption, "T162: " + folders.pictures.string());
  EXPECT_EQ(C().window.LibPathLbl.caption, "T163: " + folders.pictures.string());

  ClickItem("DefaultCancelBtn");
  EXPECT_EQ(host.panelWindowEvents, (std::vector<std::string>{"+DefaultPanel", "-DefaultPanel"}));
  ClickItem("Showdefaults1");
  EXPECT_EQ(host.panelWindowEvents.back(), "+DefaultPanel");
}

TEST_F(MainProgramTest, ColourButtonsTakeTheDialogsColourAndCancelKeepsIt) {
  host.colorAnswers = {MakeColor(10, 20, 30), std::nullopt, MakeColor(1, 2, 3)};
  ClickItem("BackColorBtn");
  EXPECT_EQ(P().settings.backgroundColor, MakeColor(10, 20, 30));
  EXPECT_EQ(C().window.BackShape.brushColor, MakeColor(10, 20, 30));
  ClickItem("GridColorBtn");  // cancelled
  EXPECT_EQ(P().settings.gridColor, kWhite);
  ClickItem("GridColorBtn");
  EXPECT_EQ(P().settings.gridColor, MakeColor(1, 2, 3));
  EXPECT_EQ(C().window.GridShape.brushColor, MakeColor(1, 2, 3));

  Click("BackgroundBox", true);
  EXPECT_EQ(P().settings.backgroundColor, MakeColor(10, 20, 30));
  Click("BackgroundBox", false);
  EXPECT_EQ(P().settings.backgroundColor, kWhite);
}

TEST_F(MainProgramTest, SkinItemSelectsStoresAndChecksTheSkin) {
  MenuList& skins = C().window.SkinMenu;
  ASSERT_EQ(skins.Count(), 12);
  EXPECT_EQ(skins.Item(3).caption, "iMetal dark");
  P().registry.MenuHandler(skins)(P(), &skins.Item(9));
  EXPECT_EQ(host.skin, 8);
  EXPECT_EQ(StoredValue("Skin"), "8");
  EXPECT_EQ(skins.CheckedPosition(), 9);
}

TEST_F(MainProgramTest, ShowLogFileOpensAnExistingLogOnly) {
  ClickItem("Showlogfile1");
  EXPECT_TRUE(host.openedWithDesktop.empty());
  std::filesystem::create_directories(RunLogFile(P()).parent_path());
  std::ofstream(RunLogFile(P())) << "log\r\n";
  ClickItem("Showlogfile1");
  EXPECT_EQ(host.openedWithDesktop, std::vector<std::string>{RunLogFile(P()).string()});
}

TEST_F(MainProgramTest, ExitEndsTheProgram) {
  ClickItem("Exit1");
  EXPECT_TRUE(host.quitRequested);
}

TEST_F(MainProgramTest, FirstActivationTellsOfReplacementPicturesOnce) {
  P().lists.emergency = true;
  FormActivate(P());
  FormActivate(P());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "T304\r\nT305\r\nT306");
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
  EXPECT_TRUE(P().window.activated);
  EXPECT_TRUE(P().lists.windowActivated);
}

TEST_F(MainProgramTest, StartCountsUpAndAStoreWithoutItsKeyEndsTheProgram) {
  const int starts = P().startup.starts;
  Program again(host, folders, BindWindowHandlers);
  ASSERT_TRUE(FormCreate(again));
  EXPECT_EQ(again.startup.starts, starts + 1);
  EXPECT_FALSE(again.window.creating);
  EXPECT_EQ(again.caption.rfind("Tessarik Pro - ", 0), 0u) << again.caption;

  std::filesystem::remove(folders.StoreFile());
  host.ClearRecords();
  Program broken(host, folders, BindWindowHandlers);
  EXPECT_FALSE(FormCreate(broken));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, kNotInstalledMessage);
  EXPECT_TRUE(host.quitRequested);
}

// A store that is there but cannot serve ends the start with a message that names the file.
TEST_F(MainProgramTest, AStoreThatCannotBeUsedEndsTheStartNamingTheFile) {
  const std::filesystem::path store = folders.StoreFile();
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string message;
  };
  const Case cases[] = {
      {"damaged", [&] { WriteFileBytes(store, std::string("\x01\x7F\xFF garbage [no key\n\0\0", 22)); },
       std::string(kDamagedStoreMessage) + ": " + store.string()},
      {"named pipe", [&] { ASSERT_EQ(::mkfifo(store.c_str(), 0600), 0); },
       "The path is a named pipe or a device, not a file: " + store.string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(store);
    c.make();
    host.ClearRecords();
    Program broken(host, folders, BindWindowHandlers);
    bool started = true;
    ASSERT_TRUE(EndsWithoutAWriter(store, [&] { started = FormCreate(broken); })) << "the start blocked";
    EXPECT_FALSE(started);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, c.message);
    EXPECT_TRUE(host.quitRequested);
  }
}

// A read-only or full config folder: every start would fail to count itself. The program runs,
// warns once that it cannot save, and later failed writes say nothing more.
TEST_F(MainProgramTest, AStoreThatCannotBeWrittenIsWarnedAboutOnceAndTheProgramRuns) {
  const std::string before = ReadFileBytes(folders.StoreFile());
  host.ClearRecords();
  Program program(host, folders, BindWindowHandlers);
  {
    FileSizeLimit full;
    ASSERT_TRUE(FormCreate(program));
    MenuList& skins = program.controls.window.SkinMenu;
    program.registry.MenuHandler(skins)(program, &skins.Item(4));
  }
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(host.messages[0].text.rfind("Tessarik Pro cannot save its settings", 0), 0u) << host.messages[0].text;
  EXPECT_NE(host.messages[0].text.find("File too large: " + folders.StoreFile().string()), std::string::npos);
  EXPECT_EQ(program.window.skin, 3);  // the choice holds for this run
  EXPECT_EQ(ReadFileBytes(folders.StoreFile()), before);
}

// A recent picture the program cannot open (here one far too tall for a source, which once ended
// every start) or a current library whose data file is a named pipe never stop the start.
TEST_F(MainProgramTest, ARecentPictureOrLibraryThatCannotBeOpenedDoesNotStopTheStart) {
  const std::filesystem::path tall = home / "tall.png";
  ASSERT_TRUE(WritePng(tall, Bitmap32(1, 30000)).ok());
  ASSERT_TRUE(P().store.OpenKey(kFilesKey));
  ASSERT_TRUE(P().store.WriteString("File_1", tall.string()).ok());
  P().store.CloseKey();
  const std::filesystem::path data = DataFilePath(folders, P().lists.currentLibraryFile);
  std::filesystem::remove(data);
  ASSERT_EQ(::mkfifo(data.c_str(), 0600), 0);

  host.ClearRecords();
  Program again(host, folders, BindWindowHandlers);
  bool started = false;
  ASSERT_TRUE(EndsWithoutAWriter(data, [&] { started = FormCreate(again); })) << "the start blocked";
  EXPECT_TRUE(started);
  EXPECT_TRUE(again.source.path.empty());  // the built-in picture
  EXPECT_EQ(again.source.picture.Width(), kSourceWidth);
  auto shown = [&](const std::string& part) {
    return std::any_of(host.messages.begin(), host.messages.end(),
                       [&](const auto& message) { return message.text.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(shown("is a named pipe or a device, not a file: " + data.string()));
  EXPECT_TRUE(shown("The picture is 1 x 30000 pixels: a source picture may be at most 10 times"));
  EXPECT_TRUE(shown(tall.string()));
}

// The stored language's file is gone: the start names it and shows English rather than blank texts
// (a blank message among them), and the stored choice stays for when the file is back.
TEST_F(MainProgramTest, AMissingLanguageFileIsNamedAndEnglishIsShown) {
  ASSERT_TRUE(P().store.OpenKey(kMainKey));
  ASSERT_TRUE(P().store.WriteString("Language", "Klingon").ok());
  P().store.CloseKey();
  std::filesystem::remove(folders.projects / "Default.tpr");  // its message is a text of the file
  host.ClearRecords();
  Program again(host, folders, BindWindowHandlers);
  ASSERT_TRUE(FormCreate(again));
  ASSERT_GE(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].text, "The language file does not exist: " + (folders.languages / "Klingon.lan").string());
  for (const auto& message : host.messages) EXPECT_FALSE(message.text.empty());
  EXPECT_EQ(again.texts.Language(), "English");
  EXPECT_EQ(again.controls.info.StartBtn.caption.empty(), false);
  EXPECT_EQ(StoredValue("Language"), "Klingon");
}

// Everything a command line sees after a start and its own source: controls, labels, sizes and
// the pictures derived from the source.
struct StartState {
  std::vector<int> values;
  std::vector<std::string> captions;
  SettingsSnapshot snapshot;
  int cols = 0, rows = 0, resultW = 0, resultH = 0, tiles = 0;
  Bitmap32 workingSource, cropView, textureLayer;
  bool operator==(const StartState&) const = default;
};

StartState StateOf(Program& program) {
  StartState state;
  for (Control* control : program.registry.All()) {
    state.values.push_back(ControlValue(*control));
    if (control->Kind() == ControlKind::Label) state.captions.push_back(static_cast<Label*>(control)->caption);
  }
  state.snapshot = TakeSnapshot(program);
  const GridQuantities& g = program.settings.grid;
  state.cols = g.cols;
  state.rows = g.rows;
  state.resultW = g.resultW;
  state.resultH = g.resultH;
  state.tiles = program.library.TileCount;
  state.workingSource = program.job.workingSource;
  state.cropView = program.window.crop.picture;
  state.textureLayer = program.window.crop.textureLayer;
  return state;
}

TEST_F(MainProgramTest, AStartWithoutTheStepsACallerReplacesEndsInTheSameState) {
  // A source of another shape than the recent picture, and settings that depend on the sizes.
  Bitmap32 picture(300, 500);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      picture.At(x, y) = Pixel32{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 90, 255};
  const std::filesystem::path source = home / "portrait.bmp";
  ASSERT_TRUE(WriteBmp(source, picture, 72));
  const std::string library = P().lists.currentLibraryFile;
  ASSERT_FALSE(library.empty());

  // The window's start, then the caller's library and source.
  Program full(host, folders, BindWindowHandlers);
  ASSERT_TRUE(FormCreate(full));
  ASSERT_FALSE(full.source.picture.Empty());
  ASSERT_TRUE(LoadLibrary(full, library).ok());
  ASSERT_TRUE(OpenSource(full, source));

  // The same without the recent picture and the current library, which the caller replaces.
  Program lean(host, folders, BindWindowHandlers);
  StartOptions options;
  options.openRecentSource = false;
  options.loadCurrentLibrary = false;
  ASSERT_TRUE(FormCreate(lean, options));
  EXPECT_TRUE(lean.source.picture.Empty());
  EXPECT_EQ(lean.library.TileCount, 0);
  ASSERT_TRUE(LoadLibrary(lean, library).ok());
  ASSERT_TRUE(OpenSource(lean, source));

  const StartState expected = StateOf(full), got = StateOf(lean);
  EXPECT_EQ(got.values, expected.values);
  EXPECT_EQ(got.captions, expected.captions);
  EXPECT_EQ(got.snapshot, expected.snapshot);
  EXPECT_TRUE(got == expected);
  // The portrait source, not the standard shape of a start without one, sized the grid.
  EXPECT_GT(got.rows, got.cols);
}

TEST_F(MainProgramTest, LanguageItemLoadsAndStoresTheLanguage) {
  MenuList& menu = C().menu.LanguageMenu;
  int german = 0;
  for (int i = 1; i <= menu.Count(); ++i)
    if (menu.Item(i).caption.find("Deutsch") != std::string::npos) german = i;
  ASSERT_GT(german, 0);
  P().registry.MenuHandler(menu)(P(), &menu.Item(german));
  EXPECT_EQ(StoredValue("Language"), "Deutsch");
  EXPECT_EQ(menu.CheckedPosition(), german);
  EXPECT_NE(P().Txt(186), "T186");  // the file's texts replaced the test's
  EXPECT_TRUE(host.messages.empty());
}

// Deutsch and back: the chosen method stays chosen, and every label shows again exactly what it
// showed before (its value included, the library coverage of the last run too).
TEST_F(MainProgramTest, LanguageSwitchesKeepTheMethodAndTheLabelValues) {
  MenuList& menu = C().menu.LanguageMenu;
  int german = 0, english = 0;
  for (int i = 1; i <= menu.Count(); ++i) {
    if (menu.Item(i).caption.find("Deutsch") != std::string::npos) german = i;
    if (menu.Item(i).caption.find("English") != std::string::npos) english = i;
  }
  ASSERT_GT(german, 0);
  ASSERT_GT(english, 0);
  Change("MethodBox", 2);
  Change("ColzBar", 2);
  P().job.mosaicComplete = true;
  P().job.tileLoads = 3;
  P().library.TileCount = 4;
  P().registry.MenuHandler(menu)(P(), &menu.Item(english));
  // What the English window shows when every label handler has run, after a run's coverage line.
  ApplySnapshot(P(), TakeSnapshot(P()));
  ShowLibraryCoverage(P());
  std::map<std::string, std::string> before;
  for (Control* control : P().registry.All())
    if (control->Kind() == ControlKind::Label) before[control->name] = static_cast<Label*>(control)->caption;
  EXPECT_NE(C().info.Label17.caption.find("75"), std::string::npos) << C().info.Label17.caption;

  for (int round = 0; round < 2; ++round) {
    P().registry.MenuHandler(menu)(P(), &menu.Item(german));
    EXPECT_EQ(C().quality.MethodBox.itemIndex, 2);
    P().registry.MenuHandler(menu)(P(), &menu.Item(english));
    EXPECT_EQ(C().quality.MethodBox.itemIndex, 2);
  }
  for (const auto& [name, caption] : before)
    EXPECT_EQ(static_cast<Label*>(P().registry.Find(name))->caption, caption) << name;
}

TEST_F(MainProgramTest, LibraryItemMakesTheLibraryCurrent) {
  MenuList& menu = C().menu.LibraryOpenMenu;
  ASSERT_GE(menu.Count(), 1);
  P().job.mosaicComplete = true;
  P().job.candidatesValid = true;
  P().registry.MenuHandler(menu)(P(), &menu.Item(1));
  EXPECT_EQ(StoredValue("Library"), P().lists.libraries.front());
  EXPECT_GT(P().library.TileCount, 0);
  EXPECT_FALSE(P().job.mosaicComplete);
  EXPECT_FALSE(P().job.candidatesValid);
  // The library's colour chart is drawn anew.
  EXPECT_EQ(P().window.libraryChart.Width(), P().window.sourceChartSize);
}

}  // namespace
}  // namespace tessarik::testing
