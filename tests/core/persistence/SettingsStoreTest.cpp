/*
 * Checks SettingsStore, a settings file laid out like registry keys. Each section is named by a
 * backslash path, and OpenKey selects one. Values are read, written and deleted only in the open
 * key, and names and key paths match in any case. Opening reads the file as it is now, and a write
 * keeps what other writers put there. A refused write changes neither the file nor what the store
 * reads back. ReadStartupValues opens the main key, counts the start by writing Starts back and
 * leaves no key open. When that write fails it still returns the values and reports the failure in
 * unsaved.
 */
#include "persistence/SettingsStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "support/TestSupport.h"

namespace tessarik {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// The key constants as std::string, so they can be joined into expected file contents.
const std::string kMain(kMainKey);
const std::string kFiles(kFilesKey);

// A store file as the installation leaves it, with the given lines in the main key.
void WriteStore(const std::filesystem::path& file, const std::string& mainLines) {
  // Main section, the given lines, a blank line, then an empty Files section.
  WriteFileBytes(file, "[" + kMain + "]\n" + mainLines + "\n[" + kFiles + "]\n");
}

TEST(SettingsStoreTest, MissingKeyIsNeverCreatedByOpening) {
  TempDir dir;
  const auto file = dir / "registry.ini";
  SettingsStore store(file);

  EXPECT_FALSE(store.KeyExists(kMainKey));
  EXPECT_FALSE(InstallationPresent(store));
  // Opening a missing key fails with a "does not exist" reason and creates no file.
  EXPECT_FALSE(store.OpenKey(kMainKey));
  ASSERT_TRUE(store.LastError().has_value());
  EXPECT_NE(store.LastError()->message.find("does not exist"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(file));
  // Nothing can be written without an open key.
  EXPECT_FALSE(store.WriteInteger("Starts", 1).ok());
  EXPECT_FALSE(std::filesystem::exists(file));

  WriteFileBytes(file, "[Software\\Vandrel\\Other]\nA=1\n");
  // A file holding only another key still does not hold the main key, and opening leaves it
  // untouched.
  EXPECT_FALSE(store.OpenKey(kMainKey));
  EXPECT_EQ(ReadFileBytes(file), "[Software\\Vandrel\\Other]\nA=1\n");
}

TEST(SettingsStoreTest, OpenKeyWithCreateAddsTheSectionOnce) {
  TempDir dir;
  const auto file = dir / "registry.ini";
  SettingsStore store(file);
  ASSERT_TRUE(store.OpenKey(kMainKey, /*create=*/true));
  ASSERT_TRUE(store.OpenKey(kFilesKey, /*create=*/true));
  // The same key spelled in another case matches the existing Files section, so no third section
  // is added.
  ASSERT_TRUE(store.OpenKey("software\\vandrel\\tessarikpro\\FILES", /*create=*/true));
  EXPECT_EQ(ReadFileBytes(file),
            "[Software\\Vandrel\\TessarikPro]\n\n[Software\\Vandrel\\TessarikPro\\Files]\n");
  EXPECT_TRUE(InstallationPresent(store));
  // A key is there when a key below it is, as in a registry.
  EXPECT_TRUE(store.KeyExists("Software\\Vandrel"));
  EXPECT_FALSE(store.KeyExists("Software\\Vandr"));
}

TEST(SettingsStoreTest, ValuesKeepTheirTypes) {
  TempDir dir;
  const auto file = dir / "registry.ini";
  // Feedback=5 and WinView=yes are there for the reads below that test integers as bools and a
  // value that is not a number.
  WriteStore(file, "Feedback=5\nWinView=yes\n");
  SettingsStore store(file);
  ASSERT_TRUE(store.OpenKey(kMainKey));

  ASSERT_TRUE(store.WriteString("Language", "English").ok());
  // Leading and trailing blanks in a stored string are kept as written.
  ASSERT_TRUE(store.WriteString("Library", "  Holiday pictures.lst ").ok());
  ASSERT_TRUE(store.WriteString("Quoted", "\"a\" b").ok());
  ASSERT_TRUE(store.WriteString("Empty", "").ok());
  ASSERT_TRUE(store.WriteInteger("Starts", 24).ok());
  ASSERT_TRUE(store.WriteInteger("Low", INT_MIN).ok());
  ASSERT_TRUE(store.WriteBool("Wizard", false).ok());
  ASSERT_TRUE(store.WriteBool("On", true).ok());

  // Read back through a second object, from the file.
  SettingsStore other(file);
  // A second store reading the file shows the values reached the file, not just this object.
  ASSERT_TRUE(other.OpenKey(kMainKey));
  // Value names match in any case.
  EXPECT_EQ(other.ReadString("language"), "English");
  EXPECT_EQ(other.ReadString("Library"), "  Holiday pictures.lst ");
  EXPECT_EQ(other.ReadString("Quoted"), "\"a\" b");
  EXPECT_EQ(other.ReadString("Empty"), "");
  // An empty string still exists as a value, unlike a missing one.
  EXPECT_TRUE(other.ValueExists("Empty"));
  EXPECT_EQ(other.ReadInteger("STARTS"), 24);
  EXPECT_EQ(other.ReadInteger("Low"), INT_MIN);
  EXPECT_EQ(other.ReadBool("Wizard"), false);
  EXPECT_EQ(other.ReadBool("On"), true);
  EXPECT_EQ(other.ReadBool("Feedback"), true);  // any integer other than 0 is true
  // Missing values, and integers that are not numbers.
  EXPECT_EQ(other.ReadString("Nothing"), "");
  EXPECT_FALSE(other.ValueExists("Nothing"));
  EXPECT_EQ(other.ReadInteger("Nothing"), std::nullopt);
  EXPECT_EQ(other.ReadBool("Nothing"), std::nullopt);
  // "yes" is not an integer, so it reads as no bool at all.
  EXPECT_EQ(other.ReadBool("WinView"), std::nullopt);
  EXPECT_EQ(other.ReadInteger("Language"), std::nullopt);

  const std::string text = ReadFileBytes(file);
  // Bools are written as 0 and 1.
  EXPECT_NE(text.find("\nWizard=0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nOn=1\n"), std::string::npos) << text;
}

TEST(SettingsStoreTest, WritingUnderAnotherSpellingReplacesTheValue) {
  TempDir dir;
  const auto file = dir / "registry.ini";
  WriteStore(file, "maxmem=8000000\n");
  SettingsStore store(file);
  ASSERT_TRUE(store.OpenKey(kMainKey));
  // The new value replaces the old one under the spelling already in the file, "maxmem".
  ASSERT_TRUE(store.WriteInteger("Maxmem", 240000).ok());
  EXPECT_EQ(ReadFileBytes(file), "[" + kMain + "]\nmaxmem=240000\n\n[" + kFiles + "]\n");
  EXPECT_EQ(store.ReadInteger("MAXMEM"), 240000);
}

TEST(SettingsStoreTest, WritesGoIntoTheOpenKeyOnly) {
  TempDir dir;
  const auto file = dir / "registry.ini";
  WriteStore(file, "Language=English\n");
  SettingsStore store(file);
  ASSERT_TRUE(store.OpenKey(kFilesKey));
  ASSERT_TRUE(store.WriteString("File_1", "/home/u/Pictures/beach.jpg").ok());
  // Language lives in the main key, so it is invisible while the Files key is open.
  EXPECT_FALSE(store.ValueExists("Language"));
  store.CloseKey();
  // After CloseKey, reads give empty and writes fail.
  EXPECT_EQ(store.ReadString("File_1"), "");
  EXPECT_FALSE(store.WriteString("File_2", "x").ok());
  EXPECT_EQ(ReadFileBytes(file), "[" + kMain + "]\nLanguage=English\n\n[" + kFiles +
                                     "]\nFile_1=/home/u/Pictures/beach.jpg\n");
}

TEST(SettingsStoreTest, OpeningSeesOtherWritersAndWritesDoNotLoseTheirs) {
  TempDir dir;
  const auto file = dir / "registry.ini";
  WriteStore(file, "Skin=0\n");
  SettingsStore first(file);
  SettingsStore second(file);
  ASSERT_TRUE(first.OpenKey(kMainKey));
  ASSERT_TRUE(second.OpenKey(kMainKey));

  ASSERT_TRUE(second.WriteInteger("Skin", 7).ok());
  // The second store's Skin=7 reached the file after the first opened, and the first's write keeps
  // it, so a write starts from the file as it is now.
  ASSERT_TRUE(first.WriteString("Language", "Deutsch").ok());  // must keep Skin=7
  ASSERT_TRUE(first.OpenKey(kMainKey));
  EXPECT_EQ(first.ReadInteger("Skin"), 7);
  EXPECT_EQ(first.ReadString("Language"), "Deutsch");

  // A hand edit between two opens is seen by the second.
  WriteStore(file, "Skin=3\n");
  // Reopening rereads the file: the hand-written Skin=3 is seen and the earlier Language is gone.
  ASSERT_TRUE(second.OpenKey(kMainKey));
  EXPECT_EQ(second.ReadInteger("Skin"), 3);
  EXPECT_FALSE(second.ValueExists("Language"));
}

TEST(SettingsStoreTest, DeleteValue) {
  TempDir dir;
  const auto file = dir / "registry.ini";
  WriteStore(file, "Library=Flowers.lst\nWinView=11111\n");
  SettingsStore store(file);
  ASSERT_TRUE(store.OpenKey(kMainKey));
  // Deleting matches the name in any case.
  ASSERT_TRUE(store.DeleteValue("LIBRARY").ok());
  EXPECT_FALSE(store.ValueExists("Library"));
  EXPECT_TRUE(store.DeleteValue("Library").ok());  // already gone: nothing to do
  EXPECT_EQ(ReadFileBytes(file), "[" + kMain + "]\nWinView=11111\n\n[" + kFiles + "]\n");
}

TEST(SettingsStoreTest, RefusesValuesThatWouldCorruptTheFile) {
  TempDir dir;
  const auto file = dir / "registry.ini";
  WriteStore(file, "");
  const std::string before = ReadFileBytes(file);
  SettingsStore store(file);
  ASSERT_TRUE(store.OpenKey(kMainKey));
  // A line break in a value or a name, an empty name and a name holding '=' are all refused, and
  // the file stays as it was.
  EXPECT_FALSE(store.WriteString("File_1", "/a\nb.jpg").ok());
  EXPECT_FALSE(store.WriteString("", "x").ok());
  EXPECT_FALSE(store.WriteString("A=B", "x").ok());
  EXPECT_FALSE(store.WriteInteger("Two\nLines", 1).ok());
  EXPECT_EQ(ReadFileBytes(file), before);
}

TEST(SettingsStoreTest, UnreadableStoreFailsToOpen) {
  TempDir dir;
  WriteFileBytes(dir / "config", "a file where the folder should be");
  SettingsStore store(dir / "config" / "registry.ini");
  // Even with create the key cannot be opened when the folder is a regular file, and the system's
  // reason is kept in LastError.
  EXPECT_FALSE(store.OpenKey(kMainKey, /*create=*/true));
  ASSERT_TRUE(store.LastError().has_value());
  EXPECT_NE(store.LastError()->message.find("Not a directory"), std::string::npos);
  EXPECT_FALSE(InstallationPresent(store));
}

TEST(SettingsStoreTest, UnwritableConfigFolderGivesAnError) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  TempDir dir;
  const auto file = dir / "registry.ini";
  WriteStore(file, "Starts=3\n");
  // Only the folder loses write permission; the existing store file keeps its own mode.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0500), 0);
  SettingsStore store(file);
  ASSERT_TRUE(store.OpenKey(kMainKey));
  const Status written = store.WriteInteger("Starts", 4);
  ::chmod(dir.Path().c_str(), 0700);
  ASSERT_FALSE(written.ok());
  EXPECT_NE(written.error().message.find("Permission denied"), std::string::npos);
  EXPECT_EQ(written.error().path, file.string());
  // After the failed write the store still reads 3, the value in the file.
  EXPECT_EQ(store.ReadInteger("Starts"), 3);
  EXPECT_EQ(ReadFileBytes(file), "[" + kMain + "]\nStarts=3\n\n[" + kFiles + "]\n");
}

struct StartupCase {
  const char* name;
  std::string mainLines;
  StartupValues expected;
  // Starts in the file afterwards.
  int storedStarts;  // Starts in the file afterwards
};

TEST(SettingsStoreTest, ReadStartupValues) {
  // Expected fields in order: language, skin, starts, feedback, maxmem, wizard, unsaved. Missing
  // or unreadable values read as "" language, skin 0, starts counted from 0, feedback false,
  // maxmem 8000000 and wizard true. Skin 40 and -1 both read as 0. Starts at INT_MAX stays INT_MAX
  // instead of wrapping.
  const StartupCase cases[] = {
      {"installed defaults",
       "Language=English\nSkin=0\nStarts=0\nFeedback=0\nmaxmem=8000000\nWinView=11111\n",
       {"English", 0, 1, false, 8000000, true, {}}, 1},
      {"25th start, wizard missing",
       "Language=Deutsch\nSkin=3\nStarts=24\nFeedback=0\nmaxmem=240000\n",
       {"Deutsch", 3, 25, false, 240000, true, {}}, 25},
      {"feedback given, wizard off", "Language=English\nStarts=7\nFeedback=1\nWizard=0\n",
       {"English", 0, 8, true, 8000000, false, {}}, 8},
      {"values missing or broken", "Skin=40\nStarts=many\nmaxmem=\n",
       {"", 0, 1, false, 8000000, true, {}}, 1},
      {"negative skin", "Skin=-1\nStarts=2147483647\n", {"", 0, INT_MAX, false, 8000000, true, {}},
       INT_MAX},
  };
  for (const StartupCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto file = dir / "registry.ini";
    WriteStore(file, c.mainLines);
    SettingsStore store(file);
    Result<StartupValues> values = ReadStartupValues(store);
    ASSERT_TRUE(values.ok()) << values.error().Describe();
    EXPECT_EQ(values->language, c.expected.language);
    EXPECT_EQ(values->skin, c.expected.skin);
    EXPECT_EQ(values->starts, c.expected.starts);
    EXPECT_EQ(values->feedback, c.expected.feedback);
    EXPECT_EQ(values->maxmem, c.expected.maxmem);
    EXPECT_EQ(values->wizard, c.expected.wizard);
    EXPECT_FALSE(values->unsaved.has_value());
    // ReadStartupValues leaves no key open.
    EXPECT_EQ(store.CurrentKey(), "");

    SettingsStore reader(file);
    ASSERT_TRUE(reader.OpenKey(kMainKey));
    EXPECT_EQ(reader.ReadInteger("Starts"), c.storedStarts);
    // Only Starts is written back.
    EXPECT_EQ(reader.ValueExists("Wizard"), c.mainLines.find("Wizard") != std::string::npos);
  }
}

// Each call counts one more start: 24 in the file gives 25, then 26.
TEST(SettingsStoreTest, ReadStartupValuesCountsEveryStart) {
  TempDir dir;
  const auto file = dir / "registry.ini";
  WriteStore(file, "Starts=24\n");
  SettingsStore store(file);
  EXPECT_EQ(ReadStartupValues(store)->starts, 25);
  EXPECT_EQ(ReadStartupValues(store)->starts, 26);
}

TEST(SettingsStoreTest, ReadStartupValuesWithoutInstallationFails) {
  TempDir dir;
  const auto file = dir / "registry.ini";
  SettingsStore store(file);
  // Without a store file the call fails naming that file and creates nothing.
  Result<StartupValues> values = ReadStartupValues(store);
  ASSERT_FALSE(values.ok());
  EXPECT_EQ(values.error().path, file.string());
  EXPECT_FALSE(std::filesystem::exists(file));
}

// A read-only or full config folder: the values are read and the start counted in memory, and
// `unsaved` says why the store could not take the count. Root ignores folder permissions, so the
// full disk (a file size limit) is the case every user can run.
TEST(SettingsStoreTest, ReadStartupValuesReadsAStoreThatCannotBeWritten) {
  struct Case {
    const char* name;
    bool needsPermissions;
    const char* reason;
  };
  const Case cases[] = {{"read-only folder", true, "Permission denied"}, {"full disk", false, "File too large"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsPermissions && ::geteuid() == 0) continue;  // root writes anyway
    TempDir dir;
    const auto file = dir / "registry.ini";
    WriteStore(file, "Starts=24\nSkin=3\n");
    const std::string before = ReadFileBytes(file);
    SettingsStore store(file);
    // An error to start with; each case must replace it with a real result.
    Result<StartupValues> values = Error{"not read", ""};
    if (c.needsPermissions) {
      ASSERT_EQ(::chmod(dir.Path().c_str(), 0500), 0);
      values = ReadStartupValues(store);
      ::chmod(dir.Path().c_str(), 0700);
    } else {
      // The size limit lasts only while this object lives, which is the length of the call.
      testing::FileSizeLimit full;
      values = ReadStartupValues(store);
    }
    ASSERT_TRUE(values.ok()) << values.error().Describe();
    // The start is counted in memory although the file keeps Starts=24.
    EXPECT_EQ(values->starts, 25);
    EXPECT_EQ(values->skin, 3);
    ASSERT_TRUE(values->unsaved.has_value());
    EXPECT_NE(values->unsaved->message.find(c.reason), std::string::npos) << values->unsaved->message;
    EXPECT_EQ(values->unsaved->path, file.string());
    EXPECT_EQ(ReadFileBytes(file), before);
  }
}

}  // namespace
}  // namespace tessarik
