/*
 * Checks how the start lists are built from folders and the settings store: masks, textures,
 * libraries, recent pictures and languages. Each test writes files under the fixture's home
 * folders or values into the store, calls the builder, then compares the list, its menu or combo
 * captions, the checked position and the stored values. The helpers open a store key, read or
 * write it, and close it again. Recent pictures are kept as values File_1 to File_8. OpenChosen
 * queues an answer for the file dialog before asking for a picture, and the window's activation
 * flag decides whether a known picture moves to the front.
 */
#include "ui/StartLists.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/Format.h"
#include "imaging/PictureIO.h"
#include "library/LibraryMgt.h"
#include "support/ProgramFixture.h"

namespace tessarik {
namespace {

namespace fs = std::filesystem;
using testing::WriteFileBytes;
using Names = std::vector<std::string>;

class StartListsTest : public testing::ProgramFixture {
 protected:
  // Cleared in the constructor, so it is already false when ProgramFixture::SetUp runs.
  StartListsTest() { startLists_ = false; }

  void SetUp() override {
    ProgramFixture::SetUp();
    // The temp and languages folders are pointed into home and created there, so the emergency
    // picture and language files stay inside the test's folder.
    P().folders.temp = home / "tmp";
    fs::create_directories(P().folders.temp);
    P().folders.languages = home / "languages";
    fs::create_directories(P().folders.languages);
    // The tests arrange the recent pictures themselves: the installation's sample goes.
    ASSERT_TRUE(P().store.OpenKey(kFilesKey));
    ASSERT_TRUE(P().store.DeleteValue("File_1").ok());
    P().store.CloseKey();
  }
  // A small picture file that opens as a source.
  std::string Picture(const std::string& name) {
    const fs::path file = home / "pictures" / name;
    fs::create_directories(file.parent_path());
    EXPECT_TRUE(WriteJpeg(file, Bitmap32(4, 3, Pixel32{10, 20, 30, 255}), 90, 72).ok());
    return file.string();
  }
  // Writes File_n only for the numbers given, so a test can leave gaps such as slot 1 empty. A
  // failed ASSERT here only leaves the helper; the test itself goes on.
  void SetRecentValues(const std::vector<std::pair<int, std::string>>& values) {
    ASSERT_TRUE(P().store.OpenKey(kFilesKey));
    for (const auto& [n, path] : values) ASSERT_TRUE(P().store.WriteString(Format("File_%d", n), path).ok());
    P().store.CloseKey();
  }
  // The stored recent values 1..8, "" for a missing one.
  Names StoredRecent() {
    Names values;
    EXPECT_TRUE(P().store.OpenKey(kFilesKey));
    for (int n = 1; n <= kMaxRecentFiles; ++n) values.push_back(P().store.ReadString(Format("File_%d", n)));
    P().store.CloseKey();
    return values;
  }
  std::string StoredValue(const char* name) {
    EXPECT_TRUE(P().store.OpenKey(kMainKey));
    std::string value = P().store.ReadString(name);
    P().store.CloseKey();
    return value;
  }
  MenuList& FileOpen() { return C().menu.FileOpenMenu; }
  // The answer must be queued first, because OpenSourcePicture takes it from host.fileAnswers when
  // its dialog is shown.
  void OpenChosen(const std::string& path) {
    host.fileAnswers.push_back(path);
    OpenSourcePicture(P());
  }
};

// Per the cases, a_Note.png, x_Other.jpg and o32_.txt are left out while A_Zeta.JPG is kept.
// Sorting ignores case, so a_beta comes before A_Zeta.
TEST_F(StartListsTest, MaskListTakesFourPatternsOnceEachSortedWithoutRegardToCase) {
  struct Case {
    const char* name;
    Names files;
    Names expected;
  } cases[] = {
      {"star and round", {"o32_Star.png", "a_Round.jpg"}, {"a_Round.jpg", "o32_Star.png"}},
      {"case and other files",
       {"b_apple.jpg", "A_Zeta.JPG", "a_beta.jpg", "o32_Wave.bmp", "x_Other.jpg", "a_Note.png", "o32_.txt"},
       {"a_beta.jpg", "A_Zeta.JPG", "b_apple.jpg", "o32_Wave.bmp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(P().folders.masks);
    fs::create_directories(P().folders.masks);
    // The files hold a single byte, not a picture, so they are listed by name alone.
    for (const std::string& file : c.files) WriteFileBytes(P().folders.masks / file, "x");
    // Reset before each build, so the check below reflects only this build.
    P().lists.emergency = false;
    BuildMaskList(P());
    EXPECT_EQ(P().lists.masks, c.expected);
    Names stems;
    // The combo shows each name without its extension.
    for (const std::string& name : c.expected) stems.push_back(StripExtension(name));
    EXPECT_EQ(C().masks.MskCombo.items, stems);
    // Positions are counted from 1: the first mask is current.
    EXPECT_EQ(P().lists.currentMask, 1);
    EXPECT_FALSE(P().lists.emergency);
    // A folder with matching files gets no emergency mask written into it.
    EXPECT_FALSE(fs::exists(P().folders.masks / kEmergencyMaskName));
  }
}

// A first start in empty folders: every list falls back on a built-in picture written to disk.
TEST_F(StartListsTest, EmptyFoldersGetTheBuiltInPictures) {
  fs::remove_all(P().folders.masks);
  fs::remove_all(P().folders.textures);
  fs::remove_all(P().folders.libraries);
  BuildStartLists(P());
  const StartLists& lists = P().lists;
  EXPECT_TRUE(lists.emergency);

  // The fallback picture is written into the temp folder under a fixed name.
  const fs::path emergency = P().folders.temp / "TessarikPro_Emergency_Picture.jpg";
  EXPECT_EQ(lists.recentFiles, Names{emergency.string()});
  EXPECT_EQ(lists.currentSourcePath, emergency.string());
  // A caption shows the file name only, never its folder, behind the " 1.  " number.
  EXPECT_EQ(FileOpen().Captions(), Names{" 1.  TessarikPro_Emergency_Picture.jpg"});
  EXPECT_EQ(FileOpen().CheckedPosition(), 1);
  EXPECT_EQ(lists.masks, Names{"a_Circle.jpg"});
  EXPECT_EQ(lists.textures, Names{"t_Canvas.jpg"});
  EXPECT_EQ(C().masks.MskCombo.Text(), "a_Circle");
  EXPECT_EQ(C().masks.TxtCombo.Text(), "t_Canvas");
  // Each fallback file must decode as a picture, not merely exist.
  for (const fs::path& file : {emergency, P().folders.masks / "a_Circle.jpg", P().folders.textures / "t_Canvas.jpg"}) {
    Result<DecodedPicture> read = ReadPicture(file);
    EXPECT_TRUE(read.ok()) << file;
  }

  EXPECT_EQ(lists.libraries, Names{"EmergencyLib.lst"});
  Result<Names> listed = ReadListFile(P().folders.libraries / "EmergencyLib.lst");
  ASSERT_TRUE(listed.ok());
  // The emergency library lists the full path of the fallback texture, and the next check requires
  // a trailing newline.
  EXPECT_EQ(*listed, Names{(P().folders.textures / "t_Canvas.jpg").string()});
  EXPECT_EQ(testing::ReadFileBytes(P().folders.libraries / "EmergencyLib.lst").back(), '\n');
  EXPECT_EQ(lists.currentLibraryFile, "EmergencyLib.lst");
  // The fallback library is also stored as the main key's "Library" value.
  EXPECT_EQ(StoredValue("Library"), "EmergencyLib.lst");
  // The default project was missing too.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "T307");
  // The emergency picture is never stored as a recent value.
  EXPECT_EQ(StoredRecent(), Names(8, ""));
}

// The emergency picture goes into the program's own folder, closed to others; a link found at its
// name is replaced, so that nothing it points to is overwritten.
TEST_F(StartListsTest, EmergencyPictureNeverWritesThroughALink) {
  const fs::path victim = home / "victim.txt";
  WriteFileBytes(victim, "someone's file");
  // The symlink is laid at the exact path the loader writes to, pointing at a file outside the
  // temp folder.
  const fs::path emergency = EmergencyPicturePath(P().folders);
  ASSERT_EQ(emergency.parent_path(), P().folders.temp);
  fs::create_symlink(victim, emergency);

  LoadRecentFiles(P());
  // The victim's content is unchanged and the link itself is gone, replaced by a real picture.
  EXPECT_EQ(testing::ReadFileBytes(victim), "someone's file");
  EXPECT_FALSE(fs::is_symlink(emergency));
  EXPECT_TRUE(ReadPicture(emergency).ok());
  // Only the owner may read, write or enter the temp folder (owner_all and nothing else).
  EXPECT_EQ(fs::status(P().folders.temp).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(P().lists.currentSourcePath, emergency.string());
}

TEST_F(StartListsTest, TheStoredLibraryComesFirst) {
  struct Case {
    const char* stored;  // nullptr: no value
    Names open, remove;
    const char* current;
    const char* storedAfter;
  } cases[] = {
      {"Portraits.lst", {" 1.  Portraits", " 2.  Animals"}, {"Portraits", "Animals"}, "Portraits.lst", "Portraits.lst"},
      {nullptr, {" 1.  Animals", " 2.  Portraits"}, {"Animals", "Portraits"}, "Animals.lst", "Animals.lst"},
      // A library that is gone: the first one found is current, the value stays until the user chooses.
      {"Gone.lst", {" 1.  Animals", " 2.  Portraits"}, {"Animals", "Portraits"}, "Animals.lst", "Gone.lst"},
  };
  // Both library files are empty: only their names decide the menus.
  WriteFileBytes(P().folders.libraries / "Animals.lst", "");
  WriteFileBytes(P().folders.libraries / "Portraits.lst", "");
  // The stored library leads the menus; without a stored value, or with one whose file is gone,
  // the order is by name. The open menu always checks position 1, and the delete menu checks
  // nothing (0).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "no value");
    ASSERT_TRUE(P().store.OpenKey(kMainKey));
    if (c.stored) ASSERT_TRUE(P().store.WriteString("Library", c.stored).ok());
    else ASSERT_TRUE(P().store.DeleteValue("Library").ok());
    P().store.CloseKey();
    BuildLibraryMenu(P());
    EXPECT_EQ(C().menu.LibraryOpenMenu.Captions(), c.open);
    EXPECT_EQ(C().menu.LibraryDeleteMenu.Captions(), c.remove);
    EXPECT_EQ(C().menu.LibraryOpenMenu.CheckedPosition(), 1);
    EXPECT_EQ(C().menu.LibraryDeleteMenu.CheckedPosition(), 0);
    EXPECT_EQ(P().lists.currentLibraryFile, c.current);
    EXPECT_EQ(StoredValue("Library"), c.storedAfter);
  }
  // With libraries present, no emergency library is made.
  EXPECT_FALSE(fs::exists(P().folders.libraries / kEmergencyLibraryName));
}

TEST_F(StartListsTest, GoneRecentPictureIsDroppedAndItsValueDeleted) {
  const std::string present = Picture("present.jpg");
  SetRecentValues({{1, (home / "gone.jpg").string()}, {2, present}});
  LoadRecentFiles(P());
  EXPECT_EQ(P().lists.recentFiles, Names{present});
  EXPECT_EQ(P().lists.currentSourcePath, present);
  EXPECT_FALSE(P().lists.emergency);
  EXPECT_EQ(FileOpen().Captions(), Names{" 1.  present.jpg"});
  // Loading deletes only the gone picture's value: the present one stays in slot 2 and is not
  // moved up.
  EXPECT_EQ(StoredRecent(), (Names{"", present, "", "", "", "", "", ""}));

  // The next write stores the picture as value 1.
  P().lists.windowActivated = true;
  RecentFileChange(P(), &FileOpen().Item(1));
  // Writing back stores the list from slot 1 on.
  EXPECT_EQ(StoredRecent()[0], present);
  EXPECT_EQ(P().source.path, present);
}

TEST_F(StartListsTest, NinthPicturePushesTheOldestOut) {
  std::vector<std::pair<int, std::string>> values;
  for (int n = 1; n <= 8; ++n) values.push_back({n, Picture(Format("p%d.jpg", n))});
  SetRecentValues(values);
  LoadRecentFiles(P());
  P().lists.windowActivated = true;
  ASSERT_EQ(FileOpen().Count(), 8);

  const std::string ninth = Picture("p9.jpg");
  OpenChosen(ninth);
  Names expected{ninth};
  // The new picture goes first and p1..p7 follow; p8, the ninth entry, falls off the end.
  for (int n = 1; n <= 7; ++n) expected.push_back(values[static_cast<size_t>(n - 1)].second);
  EXPECT_EQ(P().lists.recentFiles, expected);
  EXPECT_EQ(StoredRecent(), expected);
  ASSERT_EQ(FileOpen().Count(), 8);
  EXPECT_EQ(FileOpen().Item(1).caption, " 1.  p9.jpg");
  EXPECT_EQ(FileOpen().Item(8).caption, " 8.  p7.jpg");
  EXPECT_EQ(FileOpen().CheckedPosition(), 1);
  EXPECT_EQ(P().source.path, ninth);
  // The open dialog starts in the pictures folder.
  EXPECT_EQ(host.fileDialogs.back().initialFolder, P().folders.pictures.string());
}

TEST_F(StartListsTest, FirstPictureReplacesTheEmergencyPicture) {
  LoadRecentFiles(P());
  // With no stored values, the list starts on the emergency picture. The chosen picture then
  // replaces it rather than being added beside it.
  ASSERT_TRUE(P().lists.emergency);
  const std::string chosen = Picture("first.jpg");
  OpenChosen(chosen);
  EXPECT_EQ(P().lists.recentFiles, Names{chosen});
  EXPECT_EQ(FileOpen().Captions(), Names{" 1.  first.jpg"});
  EXPECT_EQ(StoredRecent(), (Names{chosen, "", "", "", "", "", "", ""}));
  EXPECT_EQ(P().source.path, chosen);

  // std::nullopt stands for a cancelled dialog.
  host.fileAnswers.push_back(std::nullopt);  // a cancelled dialog changes nothing
  OpenSourcePicture(P());
  EXPECT_EQ(P().lists.recentFiles, Names{chosen});
}

// A picture already in the list is only switched to; its move to the front waits for the window's
// first activation.
TEST_F(StartListsTest, KnownPictureIsSwitchedToAndPromotedOnceActivated) {
  const std::string a = Picture("a.jpg"), b = Picture("b.jpg"), c = Picture("c.jpg");
  SetRecentValues({{1, a}, {2, b}, {3, c}});
  LoadRecentFiles(P());

  // Before activation, the current entry moves to 3 but the order stays a, b, c.
  OpenChosen(c);
  EXPECT_EQ(P().lists.recentFiles, (Names{a, b, c}));
  EXPECT_EQ(P().lists.currentRecent, 3);
  EXPECT_EQ(P().lists.currentSourcePath, c);
  EXPECT_EQ(FileOpen().CheckedPosition(), 3);
  EXPECT_EQ(P().source.path, c);

  P().lists.windowActivated = true;
  // Once activated, c moves to the front and a, b shift down one place each, and the store
  // follows.
  OpenChosen(c);
  EXPECT_EQ(P().lists.recentFiles, (Names{c, a, b}));
  EXPECT_EQ(P().lists.currentRecent, 1);
  EXPECT_EQ(FileOpen().Captions(), (Names{" 1.  c.jpg", " 2.  a.jpg", " 3.  b.jpg"}));
  EXPECT_EQ(FileOpen().CheckedPosition(), 1);
  EXPECT_EQ(StoredRecent(), (Names{c, a, b, "", "", "", "", ""}));
}

TEST_F(StartListsTest, LanguageMenuChecksTheStoredLanguage) {
  // Only .lan files are listed, so readme.txt is ignored, and the captions drop the extension.
  for (const char* name : {"Deutsch.lan", "English.lan", "Francais.lan", "readme.txt"})
    WriteFileBytes(P().folders.languages / name, "");
  struct Case {
    const char* language;
    int current;
  } cases[] = {{"English", 2}, {"Francais", 3}, {"Klingon", 1}, {"english", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    P().startup.language = c.language;
    BuildLanguageMenu(P());
    EXPECT_EQ(C().menu.LanguageMenu.Captions(), (Names{" 1.  Deutsch", " 2.  English", " 3.  Francais"}));
    EXPECT_EQ(P().lists.currentLanguage, c.current);
    EXPECT_EQ(C().menu.LanguageMenu.CheckedPosition(), c.current);
  }
}

TEST(MenuListTest, CaptionsAndStripExtension) {
  // Numbers below 10 get a leading space, so " 3.  " and "12.  " have the same width.
  EXPECT_EQ(NumberedCaption(3, "Animals"), " 3.  Animals");
  EXPECT_EQ(NumberedCaption(12, "x"), "12.  x");
  const std::pair<const char*, const char*> stems[] = {
      {"Animals.lst", "Animals"}, {"a.b.jpg", "a.b"}, {"noext", "noext"}, {"dir.d/file", "dir.d/file"}};
  for (const auto& [name, stem] : stems) EXPECT_EQ(StripExtension(name), stem) << name;
}

}  // namespace
}  // namespace tessarik
