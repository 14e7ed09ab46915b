// The Library menu's windows driven as a user drives them: choosing a folder, analysing it,
// naming and creating a library (with and without resized copies), merging, deleting, describing.
#include "ui/LibraryMaintenance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Format.h"
#include "imaging/PictureIO.h"
#include "job/LibraryLoad.h"
#include "library/LibraryMgt.h"
#include "support/ProgramFixture.h"

namespace fs = std::filesystem;

namespace tessarik::testing {
namespace {

Bitmap32 Flat(int w, int h, int r, int g, int b) { return Bitmap32(w, h, Pixel32{uint8_t(b), uint8_t(g), uint8_t(r), 255}); }

class LibraryMaintenanceTest : public ProgramFixture {
 protected:
  // A folder "Holiday" of three pictures (one JPEG of odd case, one BMP, one PNG that is no library
  // picture) and a hidden one.
  fs::path MakeHolidayFolder() {
    const fs::path folder = home / "Pictures" / "Holiday";
    fs::create_directories(folder);
    EXPECT_TRUE(WriteJpeg(folder / "A.JPG", Flat(64, 48, 200, 20, 20), 90, 72).ok());
    EXPECT_TRUE(WriteBmp(folder / "b.bmp", Flat(40, 60, 20, 200, 20), 72).ok());
    EXPECT_TRUE(WritePng(folder / "c.png", Flat(40, 40, 0, 0, 0)).ok());
    EXPECT_TRUE(WriteJpeg(folder / ".hidden.jpg", Flat(40, 40, 0, 0, 0), 90, 72).ok());
    return folder;
  }

  // Chooses the folder and creates a library of it under `name` through the name prompt.
  void CreateThrough(const fs::path& folder, const std::string& name) {
    ChangeLibraryFolder(P(), folder.string());
    host.textAnswers.push_back(name);
    LibraryMgtControls(P(), &C().library.AddLibBtn);
  }

  void Press(const std::string& name) { ASSERT_TRUE(Dispatch(P(), name, Event::Click)) << name; }

  std::vector<std::string> OpenCaptions() { return C().menu.LibraryOpenMenu.Captions(); }
  fs::path ListFile(const std::string& name) { return folders.libraries / (name + ".lst"); }
  fs::path DataFile(const std::string& name) { return folders.libraries / (name + ".dat"); }
};

TEST_F(LibraryMaintenanceTest, CreatingFromTheWindowListsLoadsAndAppendsTheLibrary) {
  const fs::path folder = MakeHolidayFolder();
  Press("Create1");
  EXPECT_EQ(host.panelWindowEvents, (std::vector<std::string>{"+BasicPanel"}));
  ChangeLibraryFolder(P(), folder.string());
  const LibraryCreationState& state = P().window.libraryCreation;
  EXPECT_EQ(state.LibFolderFiles, (std::vector<std::string>{"A.JPG", "b.bmp"}));
  EXPECT_EQ(C().library.AvailBmpLbl.caption, "T32: 2");
  EXPECT_TRUE(C().library.AddLibBtn.enabled);

  // The same folder again does not scan again: a picture added meanwhile is not seen.
  ASSERT_TRUE(WriteBmp(folder / "d.bmp", Flat(40, 40, 1, 2, 3), 72).ok());
  ChangeLibraryFolder(P(), folder.string());
  EXPECT_EQ(state.ListBox2.size(), 2u);

  host.textAnswers.push_back("Holiday");
  LibraryMgtControls(P(), &C().library.AddLibBtn);
  ASSERT_EQ(host.textPrompts.size(), 1u);
  EXPECT_EQ(host.textPrompts[0].text, "Holiday 2");  // the folder's name and the count
  EXPECT_EQ(host.textPrompts[0].title, "T229");
  EXPECT_EQ(ReadFileBytes(ListFile("Holiday")), (folder / "A.JPG").string() + "\r\n" + (folder / "b.bmp").string() + "\r\n");
  EXPECT_TRUE(fs::exists(DataFile("Holiday")));
  EXPECT_EQ(P().library.name, "Holiday.lst");
  EXPECT_EQ(P().library.TileCount, 2);
  EXPECT_EQ(OpenCaptions(), (std::vector<std::string>{" 1.  EmergencyLib", " 2.  Holiday"}));
  EXPECT_EQ(C().menu.LibraryOpenMenu.CheckedPosition(), 2);
  EXPECT_EQ(C().menu.LibraryDeleteMenu.Captions(), (std::vector<std::string>{"EmergencyLib", "Holiday"}));
}

TEST_F(LibraryMaintenanceTest, ReplacingUnderAnotherLetterCaseAsksAndAddsNoSecondEntry) {
  const fs::path folder = MakeHolidayFolder();
  CreateThrough(folder, "Holiday");
  ASSERT_EQ(P().library.TileCount, 2);
  ASSERT_TRUE(WriteBmp(folder / "d.bmp", Flat(40, 40, 1, 2, 3), 72).ok());
  C().library.SubBox.checked = true;  // another scan of the same folder
  ChangeLibraryFolder(P(), folder.string());
  ASSERT_EQ(P().window.libraryCreation.ListBox2.size(), 3u);

  // The question offers No and OK; No opens the prompt again, with the name typed.
  host.textAnswers = {std::string("HOLIDAY"), std::string("HOLIDAY")};
  host.answers = {MessageAnswer::No, MessageAnswer::Ok};
  host.ClearRecords();
  LibraryMgtControls(P(), &C().library.AddLibBtn);
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].text, "T115 (\"HOLIDAY\") T221");
  EXPECT_EQ(host.messages[0].buttons, MessageButtons::NoOk);
  EXPECT_EQ(host.messages[1].buttons, MessageButtons::NoOk);
  EXPECT_EQ(host.textPrompts.back().text, "HOLIDAY");
  // The library keeps its spelling; its data file was computed again for three pictures.
  EXPECT_FALSE(fs::exists(folders.libraries / "HOLIDAY.lst"));
  EXPECT_EQ(P().library.name, "Holiday.lst");
  EXPECT_EQ(P().library.TileCount, 3);
  Result<LibraryInfo> info = GetLibraryInfo(folders, "Holiday");
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->tileCount, 3);
  EXPECT_EQ(OpenCaptions(), (std::vector<std::string>{" 1.  EmergencyLib", " 2.  Holiday"}));
}

TEST_F(LibraryMaintenanceTest, AnUnsafeNameIsRefusedAndAskedAgain) {
  const fs::path folder = MakeHolidayFolder();
  host.textAnswers = {std::string("../outside")};
  CreateThrough(folder, "a\tb");  // asked again after the first, then refused too; the third is cancelled
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_NE(host.messages[1].text.find("control"), std::string::npos) << host.messages[1].text;
  ASSERT_GE(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
  EXPECT_NE(host.messages[0].text.find("must not"), std::string::npos) << host.messages[0].text;
  EXPECT_FALSE(fs::exists(folders.libraries.parent_path() / "outside.lst"));
  EXPECT_EQ(host.textPrompts.size(), 3u);
  EXPECT_TRUE(ListLibraries(folders) == std::vector<std::string>{"EmergencyLib.lst"});
}

TEST_F(LibraryMaintenanceTest, ResizedCopiesGoToTheChosenFolderAndBecomeTheList) {
  const fs::path folder = MakeHolidayFolder();
  const fs::path copies = home / "copies";
  fs::create_directories(copies);
  WriteFileBytes(copies / "b.jpg", "not a picture, but there");  // left as it is
  C().library.LibResizeBox.checked = true;
  Change("LibResizeBar", 48);
  Change("LibRatioBar", -20);
  EXPECT_EQ(C().library.Label26.caption, "= 59 x 39");
  host.folderAnswers.push_back(copies.string());
  CreateThrough(folder, "Small");
  ASSERT_EQ(host.folderDialogs.size(), 1u);
  EXPECT_EQ(host.folderDialogs[0].title, "T231");
  Result<DecodedPicture> a = ReadPicture(copies / "A.jpg");
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a->picture.Width(), 59);
  EXPECT_EQ(a->picture.Height(), 39);
  EXPECT_EQ(ReadFileBytes(copies / "b.jpg"), "not a picture, but there");
  // The list named both copies; the data computation then left out the one that is no picture.
  EXPECT_EQ(P().library.name, "Small.lst");
  EXPECT_EQ(P().library.TileCount, 1);
  EXPECT_EQ(P().library.TilePaths[1], (copies / "A.jpg").string());
}

// The folder chooser's answer is checked before a copy is written: a folder that does not exist (a
// name typed but never made, a relative path), the pictures' own folder, or the user's No to the
// question that names the folder leave everything as it was.
TEST_F(LibraryMaintenanceTest, ResizedCopiesGoOnlyIntoAnExistingOtherFolderTheUserConfirms) {
  const fs::path folder = MakeHolidayFolder();
  C().library.LibResizeBox.checked = true;
  const fs::path made = home / "made";
  fs::create_directories(made);
  struct Case {
    const char* name;
    std::string chosen;
    std::vector<MessageAnswer> answers;
    const char* said;  // a piece of the one message shown
    MessageIcon icon;
  } cases[] = {
      {"never made", (home / "New Folder").string(), {}, "does not exist", MessageIcon::Warning},
      {"relative", "made", {}, "does not exist", MessageIcon::Warning},
      {"the pictures' own folder", folder.string(), {}, "folder of the pictures themselves", MessageIcon::Warning},
      {"answered Cancel", made.string(), {MessageAnswer::Cancel}, "2 resized copies", MessageIcon::Confirmation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.ClearRecords();
    host.answers.assign(c.answers.begin(), c.answers.end());
    host.folderAnswers.push_back(c.chosen);
    CreateThrough(folder, "Small");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].text.find(c.said), std::string::npos) << host.messages[0].text;
    EXPECT_NE(host.messages[0].text.find(c.chosen), std::string::npos) << host.messages[0].text;
    EXPECT_EQ(host.messages[0].icon, c.icon);
    EXPECT_FALSE(fs::exists(ListFile("Small")));
    EXPECT_FALSE(fs::exists(home / "New Folder"));
    EXPECT_FALSE(fs::exists(folder / "A.jpg"));
    EXPECT_TRUE(fs::is_empty(made));
  }
  // Confirmed, the copies go where the user said.
  host.ClearRecords();
  host.folderAnswers.push_back(made.string());
  CreateThrough(folder, "Small");
  EXPECT_TRUE(fs::exists(made / "A.jpg"));
  EXPECT_EQ(P().library.name, "Small.lst");
}

TEST_F(LibraryMaintenanceTest, AnalysisShowsSizesAndStopsAtAnEmptyPicture) {
  const fs::path folder = MakeHolidayFolder();
  ChangeLibraryFolder(P(), folder.string());
  Press("AnaDirBtn");
  EXPECT_EQ(C().library.LibMinLbl.caption, "40 x 48");  // each smallest on its own
  EXPECT_EQ(C().library.LibMaxLbl.caption, "64 x 60");
  EXPECT_EQ(C().library.AnaDirBtn.caption, "T151");
  EXPECT_FALSE(P().window.libraryCreation.analysing);

  ASSERT_TRUE(WriteBmp(folder / "tiny.bmp", Flat(10, 40, 1, 2, 3), 72).ok());
  C().library.LibMinLbl.caption.clear();
  host.ClearRecords();
  Press("AnaDirBtn");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            "Picture \"" + (folder / "tiny.bmp").string() + "\" is empty.\r\nPlease remove this file from the folder");
  EXPECT_EQ(C().library.LibMinLbl.caption, "");

  // Pressing the button again while the pictures are measured stops the analysis.
  fs::remove(folder / "tiny.bmp");
  host.ClearRecords();
  int served = 0;
  host.onProcessMessages = [this, &served] {
    if (++served == 2 && P().window.libraryCreation.analysing) Press("AnaDirBtn");
  };
  Press("AnaDirBtn");
  host.onProcessMessages = nullptr;
  EXPECT_GE(served, 2);
  EXPECT_EQ(C().library.LibMinLbl.caption, "");
  EXPECT_FALSE(P().window.libraryCreation.analysing);
}

// A library written straight to the folder: n tiles of luminances 100·t.
void WriteLibrary(const Folders& folders, const std::string& name, int n, bool withData = true) {
  TileLibrary library;
  library.name = name + ".lst";
  library.SizeArrays(n);
  std::vector<std::string> paths;
  std::vector<int> luminance(1, 0);
  for (int t = 1; t <= n; ++t) {
    paths.push_back(Format("/pictures/%s/%d.jpg", name.c_str(), t));
    luminance.push_back(100 * t);
  }
  BuildLumIndex(library, luminance);
  ASSERT_TRUE(WriteListFile(ListFilePath(folders, library.name), paths).ok());
  if (withData) ASSERT_TRUE(WriteLibraryData(folders, library).ok());
}

TEST_F(LibraryMaintenanceTest, MenusFollowTheLibrariesFolder) {
  WriteLibrary(folders, "Made elsewhere", 3);
  RefreshLibraryMenus(P());
  EXPECT_EQ(OpenCaptions(), (std::vector<std::string>{" 1.  EmergencyLib", " 2.  Made elsewhere"}));
  EXPECT_EQ(C().menu.LibraryOpenMenu.CheckedPosition(), 1);
  // Choosing it works at once.
  P().registry.MenuHandler(C().menu.LibraryOpenMenu)(P(), &C().menu.LibraryOpenMenu.Item(2));
  EXPECT_EQ(P().library.name, "Made elsewhere.lst");
  fs::remove(ListFile("EmergencyLib"));
  RefreshLibraryMenus(P());
  EXPECT_EQ(OpenCaptions(), (std::vector<std::string>{" 1.  Made elsewhere"}));
  EXPECT_EQ(C().menu.LibraryOpenMenu.CheckedPosition(), 1);
}

TEST_F(LibraryMaintenanceTest, MergeFailureLeavesTheCurrentLibraryAsItWas) {
  WriteLibrary(folders, "Good", 4);
  WriteLibrary(folders, "Unmeasured", 2, false);
  RefreshLibraryMenus(P());
  ASSERT_TRUE(LoadLibrary(P(), "Good.lst").ok());
  const TileLibrary before = P().library;
  Press("Mergelibraries1");
  EXPECT_EQ(C().library.LibOneBox.items,
            (std::vector<std::string>{"1.  EmergencyLib", "2.  Good", "3.  Unmeasured"}));
  C().library.LibOneBox.SetItemIndex(1);
  C().library.LibTwoBox.SetItemIndex(2);
  host.ClearRecords();
  Press("MergeLibBtn");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(P().library, before);
  EXPECT_FALSE(fs::exists(ListFile("MyMergedLibrary")));
  EXPECT_FALSE(fs::exists(DataFile("MyMergedLibrary")));

  // A full disk: the merged list fits, its data file does not. Neither is written, an old library
  // of that name keeps both its files, and the current library stays. Once the old data file was
  // deleted first and the new list was left without data.
  WriteLibrary(folders, "Old", 1);
  WriteLibrary(folders, "Other", 4);
  RefreshLibraryMenus(P());
  auto indexOf = [&](const std::string& name) {
    const std::vector<std::string>& items = C().library.LibOneBox.items;
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].ends_with("  " + name)) return static_cast<int>(i);
    return -1;
  };
  const std::string oldList = ReadFileBytes(ListFile("Old"));
  const std::string oldData = ReadFileBytes(DataFile("Old"));
  for (const char* name : {"Old", "New"}) {
    SCOPED_TRACE(name);
    Press("Mergelibraries1");
    C().library.LibOneBox.SetItemIndex(indexOf("Good"));  // Good and Other: 8 tiles
    C().library.LibTwoBox.SetItemIndex(indexOf("Other"));
    C().library.NewLibEdit.text = name;
    host.answers = {MessageAnswer::Yes};  // replace Old
    host.ClearRecords();
    {
      FileSizeLimit full(1000);
      Press("MergeLibBtn");
    }
    host.answers.clear();
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back().icon, MessageIcon::Error);
    EXPECT_NE(host.messages.back().text.find("File too large"), std::string::npos) << host.messages.back().text;
    EXPECT_EQ(P().library, before);
  }
  EXPECT_EQ(ReadFileBytes(ListFile("Old")), oldList);
  EXPECT_EQ(ReadFileBytes(DataFile("Old")), oldData);
  EXPECT_FALSE(fs::exists(ListFile("New")));
  EXPECT_FALSE(fs::exists(DataFile("New")));
  for (const auto& entry : fs::directory_iterator(folders.libraries))
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

TEST_F(LibraryMaintenanceTest, MergingUnderAnExistingNameReplacesItWithoutASecondEntry) {
  WriteLibrary(folders, "Three", 3);
  WriteLibrary(folders, "Two", 2);
  RefreshLibraryMenus(P());
  Press("Mergelibraries1");
  C().library.LibOneBox.SetItemIndex(1);
  C().library.LibTwoBox.SetItemIndex(2);
  C().library.NewLibEdit.text = "two";  // Two, in another case
  host.answers = {MessageAnswer::Yes};
  host.ClearRecords();
  Press("MergeLibBtn");
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].text, "T115 (\"two\") T221");
  EXPECT_EQ(host.messages[1].text, "T321");
  EXPECT_EQ(P().library.name, "Two.lst");
  EXPECT_EQ(P().library.TileCount, 5);
  EXPECT_EQ(C().info.LibPanel.caption, " T115: Two");
  EXPECT_EQ(OpenCaptions(), (std::vector<std::string>{" 1.  EmergencyLib", " 2.  Three", " 3.  Two"}));
  // The files hold the merged library: loading them again gives the same record.
  const TileLibrary merged = P().library;
  ASSERT_TRUE(LoadLibrary(P(), "Two.lst").ok());
  EXPECT_EQ(P().library, merged);
}

TEST_F(LibraryMaintenanceTest, MergingALibraryWithItselfIsRefused) {
  WriteLibrary(folders, "Three", 3);
  RefreshLibraryMenus(P());
  Press("Mergelibraries1");
  C().library.LibOneBox.SetItemIndex(1);
  C().library.LibTwoBox.SetItemIndex(1);
  C().library.NewLibEdit.text = "Six";
  host.ClearRecords();
  Press("MergeLibBtn");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "A library cannot be merged with itself: choose two different libraries.");
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Warning);
  EXPECT_FALSE(fs::exists(ListFile("Six")));
  EXPECT_EQ(OpenCaptions(), (std::vector<std::string>{" 1.  EmergencyLib", " 2.  Three"}));
}

TEST_F(LibraryMaintenanceTest, DeletingAsksSparesTheLastLibraryAndKeepsTheCurrentOneLoaded) {
  MenuList& remove = C().menu.LibraryDeleteMenu;
  ASSERT_EQ(remove.Count(), 1);
  P().registry.MenuHandler(remove)(P(), &remove.Item(1));  // the only library: nothing happens
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(fs::exists(ListFile("EmergencyLib")));

  WriteLibrary(folders, "Keep", 3);
  WriteLibrary(folders, "Gone", 2);
  RefreshLibraryMenus(P());
  ASSERT_TRUE(LoadLibrary(P(), "Gone.lst").ok());
  P().lists.currentLibraryFile = "Gone.lst";
  RefreshLibraryMenus(P());
  ASSERT_EQ(OpenCaptions(), (std::vector<std::string>{" 1.  EmergencyLib", " 2.  Gone", " 3.  Keep"}));
  ASSERT_EQ(C().menu.LibraryOpenMenu.CheckedPosition(), 2);

  host.answers = {MessageAnswer::No};
  P().registry.MenuHandler(remove)(P(), &remove.Item(2));
  EXPECT_EQ(host.messages.back().text, "T311\r\nT312 \"Gone\" ?");
  EXPECT_TRUE(fs::exists(ListFile("Gone")));

  host.ClearRecords();
  P().registry.MenuHandler(remove)(P(), &remove.Item(2));  // Yes
  // The status line says that the deleted library is still the one in use.
  ASSERT_FALSE(host.statuses.empty());
  EXPECT_EQ(host.statuses.back().text,
            "Library Gone was deleted; its tiles stay in use until another library is opened.");
  EXPECT_EQ(C().info.StatusPanel.caption, " " + host.statuses.back().text);
  EXPECT_FALSE(fs::exists(ListFile("Gone")));
  EXPECT_FALSE(fs::exists(DataFile("Gone")));
  EXPECT_EQ(remove.Captions(), (std::vector<std::string>{"EmergencyLib", "Keep"}));
  EXPECT_EQ(C().menu.LibraryOpenMenu.CheckedPosition(), 0);
  EXPECT_EQ(P().library.name, "Gone.lst");  // still in memory until another is chosen
  EXPECT_EQ(P().library.TileCount, 2);

  // Deleting another library keeps the current one checked where it now stands, and says nothing.
  P().lists.currentLibraryFile = "Keep.lst";
  RefreshLibraryMenus(P());
  host.ClearRecords();
  P().registry.MenuHandler(remove)(P(), &remove.Item(1));
  EXPECT_TRUE(host.statuses.empty());
  EXPECT_EQ(OpenCaptions(), (std::vector<std::string>{" 1.  Keep"}));
  EXPECT_EQ(C().menu.LibraryOpenMenu.CheckedPosition(), 1);
}

TEST_F(LibraryMaintenanceTest, InfoShowsFourLines) {
  WriteLibrary(folders, "Big", 250);
  ASSERT_TRUE(LoadLibrary(P(), "Big.lst").ok());
  host.ClearRecords();
  Press("Libraryinfo1");
  ASSERT_EQ(host.messages.size(), 1u);
  const std::string& text = host.messages[0].text;
  EXPECT_EQ(text.substr(0, text.rfind("\r\n")),
            "T317: Big\r\nT318: " + folders.libraries.string() + "\r\nT319: 250");
  struct stat info;
  ASSERT_EQ(::stat(ListFile("Big").c_str(), &info), 0);
  EXPECT_EQ(text.substr(text.rfind("\r\n") + 2), "T320: " + LibraryDateText(info.st_mtime));
}

TEST(LibraryDateTextTest, WeekdayDayMonthYearAndTime) {
  std::tm moment{};
  moment.tm_year = 2026 - 1900;
  moment.tm_mon = 2;
  moment.tm_mday = 5;
  moment.tm_hour = 7;
  moment.tm_min = 4;
  moment.tm_isdst = -1;
  const std::time_t time = std::mktime(&moment);
  // The test runs in the C locale (ctest sets none): English names.
  EXPECT_EQ(LibraryDateText(time), "Thursday, 5 March 2026, 07:04");
}

}  // namespace
}  // namespace tessarik::testing
