/*
 * Exercises Install and InstallationPresent against folders under a temporary root, comparing each
 * InstallReport with what is actually on disk and in the settings store file. Every test gets its
 * folders from TestFolders and then calls Install once or more. Install is expected to create only
 * what is missing and keep values the user has changed. It writes starter pictures only into
 * folders that hold none of the user's own. It stops before creating anything when the program or
 * Languages folder is absent. A failure carries the path that failed, and the system's reason when
 * there is one.
 */
#include "persistence/Installation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "imaging/PictureIO.h"
#include "persistence/SettingsStore.h"
#include "persistence/StarterAssets.h"
#include "support/TestSupport.h"

namespace tessarik {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Folders under one temporary root, with a program folder that has its Languages folder.
Folders TestFolders(const TempDir& root) {
  // Install refuses to run without the Languages folder (see
  // MissingProgramFilesStopBeforeAnythingIsCreated), so every test starts with it present.
  fs::create_directories(root / "program" / "Languages");
  // HOME and TESSARIK_PROGRAM_DIR both point inside the temporary root; the second member of the
  // environment is left empty.
  FolderEnvironment environment{
      {{"HOME", (root / "home").string()}, {"TESSARIK_PROGRAM_DIR", (root / "program").string()}},
      {}};
  return ResolveFolders(FolderOverrides{root / "home"}, environment);
}

TEST(InstallationTest, FirstInstallCreatesStoreAndFolders) {
  TempDir root;
  const Folders folders = TestFolders(root);
  SettingsStore store(folders.StoreFile());
  // No store file exists yet, so the installation counts as absent.
  EXPECT_FALSE(InstallationPresent(store));

  Result<InstallReport> report = Install(folders);
  ASSERT_TRUE(report.ok()) << report.error().Describe();
  // The seven folders are reported in the order Install creates them.
  EXPECT_EQ(report->folders,
            (std::vector<fs::path>{folders.config, folders.data, folders.libraries, folders.sources,
                                   folders.masks, folders.textures, folders.projects}));
  // Two keys are created: the main key first, then the Files key.
  EXPECT_EQ(report->keys, (std::vector<std::string>{std::string(kMainKey), std::string(kFilesKey)}));
  // Seven values: six in the main key (Language, Skin, Starts, Feedback, maxmem, WinView) and
  // File_1 in the Files key, as the store file below shows.
  EXPECT_EQ(report->values.size(), 7u);
  // Expected order of written files: every starter mask, then every starter texture, then the
  // sample picture in the sources folder.
  std::vector<fs::path> files;
  for (const std::string& name : StarterMaskFiles()) files.push_back(folders.masks / name);
  for (const std::string& name : StarterTextureFiles()) files.push_back(folders.textures / name);
  files.push_back(folders.sources / kSamplePictureName);
  EXPECT_EQ(report->files, files);
  // The 7 folders, 2 keys and 7 values take 16 lines, so index 16 is the first file line, the
  // first starter mask.
  EXPECT_EQ(report->Lines().size(), 26u);
  EXPECT_EQ(report->Lines()[16], "wrote file " + (folders.masks / "a_Circle.jpg").string());
  for (const fs::path& folder : report->folders) EXPECT_TRUE(fs::is_directory(folder)) << folder;

  // Each key is a section headed by its backslash path, with a blank line between sections; File_1
  // points at the sample picture.
  EXPECT_EQ(ReadFileBytes(folders.StoreFile()),
            "[Software\\Vandrel\\TessarikPro]\n"
            "Language=English\n"
            "Skin=0\n"
            "Starts=0\n"
            "Feedback=0\n"
            "maxmem=8000000\n"
            "WinView=11111\n"
            "\n"
            "[Software\\Vandrel\\TessarikPro\\Files]\n"
            "File_1=" + (folders.sources / kSamplePictureName).string() + "\n");
  // The sample is a picture the program opens.
  EXPECT_TRUE(ReadPicture(folders.sources / kSamplePictureName).ok());
  EXPECT_TRUE(InstallationPresent(store));

  // What the program reads at its first start.
  Result<StartupValues> values = ReadStartupValues(store);
  ASSERT_TRUE(values.ok()) << values.error().Describe();
  EXPECT_EQ(values->language, "English");
  EXPECT_EQ(values->skin, 0);
  // Starts is stored as 0, but ReadStartupValues counts the start that reads it, so the first
  // start reads 1.
  EXPECT_EQ(values->starts, 1);
  EXPECT_FALSE(values->feedback);
  EXPECT_EQ(values->maxmem, 8000000);
  // No Wizard value was written, yet wizard reads true, so a missing Wizard value means the wizard
  // is on.
  EXPECT_TRUE(values->wizard);
  // WinView is not among the startup values, so it is read straight from the main key.
  ASSERT_TRUE(store.OpenKey(kMainKey));
  EXPECT_EQ(store.ReadString("WinView"), "11111");
}

// Runs a second install after user edits and a deleted masks folder, then a third with nothing
// missing.
TEST(InstallationTest, InstallingAgainKeepsTheUsersValues) {
  TempDir root;
  const Folders folders = TestFolders(root);
  ASSERT_TRUE(Install(folders).ok());

  SettingsStore store(folders.StoreFile());
  ASSERT_TRUE(store.OpenKey(kMainKey));
  ASSERT_TRUE(store.WriteString("Language", "Deutsch").ok());
  ASSERT_TRUE(store.WriteInteger("Starts", 41).ok());
  ASSERT_TRUE(store.DeleteValue("WinView").ok());
  ASSERT_TRUE(store.OpenKey(kFilesKey));
  ASSERT_TRUE(store.WriteString("File_1", "/p/a.jpg").ok());
  store.CloseKey();
  // With the masks folder gone, the second install has exactly one folder and its mask files to
  // recreate.
  fs::remove_all(folders.masks);

  Result<InstallReport> again = Install(folders);
  ASSERT_TRUE(again.ok()) << again.error().Describe();
  EXPECT_EQ(again->folders, std::vector<fs::path>{folders.masks});
  // The count equals the mask count exactly, so neither the textures nor the sample picture are
  // written again.
  EXPECT_EQ(again->files.size(), StarterMaskFiles().size());  // the textures were there
  // Both keys already exist, so none is reported.
  EXPECT_TRUE(again->keys.empty());
  // Only the deleted WinView is restored; values are named as the key path, a backslash and the
  // value name.
  EXPECT_EQ(again->values, std::vector<std::string>{std::string(kMainKey) + "\\WinView"});

  ASSERT_TRUE(store.OpenKey(kMainKey));
  // The values the user changed survive both reinstalls.
  EXPECT_EQ(store.ReadString("Language"), "Deutsch");
  EXPECT_EQ(store.ReadInteger("Starts"), 41);
  EXPECT_EQ(store.ReadString("WinView"), "11111");
  ASSERT_TRUE(store.OpenKey(kFilesKey));
  EXPECT_EQ(store.ReadString("File_1"), "/p/a.jpg");

  const std::string before = ReadFileBytes(folders.StoreFile());
  Result<InstallReport> third = Install(folders);
  ASSERT_TRUE(third.ok());
  // With everything present, the third install creates nothing and leaves the store file byte for
  // byte as it was.
  EXPECT_TRUE(third->NothingCreated());
  EXPECT_EQ(ReadFileBytes(folders.StoreFile()), before);
}

TEST(InstallationTest, StarterPicturesOnlyWhereTheUserHasNone) {
  // A folder counts as holding masks only for names the mask list takes; any ".jpg" is a texture.
  struct Case {
    const char* name;
    const char* maskFile;     // put into Masks before installing, or nullptr
    const char* textureFile;  // put into Textures before installing, or nullptr
    bool masksWritten, texturesWritten;
  };
  const Case cases[] = {
      {"empty folders", nullptr, nullptr, true, true},
      {"a user's mask and texture", "b_Star.JPG", "Wood.jpg", false, false},
      {"names the lists do not take", "Star.jpg", "Wood.png", true, true},
      {"an overlay of its own", "O32_Ring.bmp", nullptr, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root;
    const Folders folders = TestFolders(root);
    // The folders are made first so the case's own file can be placed in them before Install runs.
    fs::create_directories(folders.masks);
    fs::create_directories(folders.textures);
    if (c.maskFile != nullptr) WriteFileBytes(folders.masks / c.maskFile, "x");
    if (c.textureFile != nullptr) WriteFileBytes(folders.textures / c.textureFile, "x");
    Result<InstallReport> report = Install(folders);
    ASSERT_TRUE(report.ok()) << report.error().Describe();
    // o32_Frame.png and t_Paper.jpg stand for the starter mask and texture sets.
    EXPECT_EQ(fs::exists(folders.masks / "o32_Frame.png"), c.masksWritten);
    EXPECT_EQ(fs::exists(folders.textures / "t_Paper.jpg"), c.texturesWritten);
    // Example: in the overlay case no masks are written, so expected = 0 + the texture count + 1
    // for the sample, which is always written.
    const size_t expected = (c.masksWritten ? StarterMaskFiles().size() : 0) +
                            (c.texturesWritten ? StarterTextureFiles().size() : 0) + 1;  // + the sample
    EXPECT_EQ(report->files.size(), expected);
  }
}

TEST(InstallationTest, MissingProgramFilesStopBeforeAnythingIsCreated) {
  struct Case {
    const char* name;
    bool removeLanguages;
    bool removeProgram;
  } cases[] = {{"no Languages folder", true, false}, {"no program folder", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root;
    const Folders folders = TestFolders(root);
    if (c.removeLanguages) fs::remove(folders.languages);
    if (c.removeProgram) fs::remove(folders.program);
    Result<InstallReport> report = Install(folders);
    ASSERT_FALSE(report.ok());
    // The error names the outermost missing folder: the program folder when it is gone, otherwise
    // Languages.
    EXPECT_EQ(report.error().path,
              (c.removeProgram ? folders.program : folders.languages).string());
    // The check runs before any folder is made, so neither config nor data exists afterwards.
    EXPECT_FALSE(fs::exists(folders.config));
    EXPECT_FALSE(fs::exists(folders.data));
  }
}

TEST(InstallationTest, FolderThatCannotBeCreatedIsAnError) {
  TempDir root;
  const Folders folders = TestFolders(root);
  fs::create_directories(folders.data);
  // A regular file occupies the textures path, so creating that folder must fail and the error
  // must name it.
  WriteFileBytes(folders.textures, "a file named like the folder");
  Result<InstallReport> report = Install(folders);
  ASSERT_FALSE(report.ok());
  EXPECT_EQ(report.error().path, folders.textures.string());

  // A parent that is a file: the system's reason is passed on.
  TempDir other;
  Folders blocked = TestFolders(other);
  WriteFileBytes(other / "file", "x");
  // Config lies below a regular file, so the system refuses the path and its reason reaches the
  // error message.
  blocked.config = other / "file" / "config";
  report = Install(blocked);
  ASSERT_FALSE(report.ok());
  EXPECT_NE(report.error().message.find("Not a directory"), std::string::npos)
      << report.error().message;
  EXPECT_EQ(report.error().path, blocked.config.string());
}

TEST(InstallationTest, UnwritableConfigFolderIsAnError) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  TempDir root;
  const Folders folders = TestFolders(root);
  fs::create_directories(folders.config);
  // Mode 0500 keeps the config folder readable but not writable, so the store file cannot be
  // created in it.
  ASSERT_EQ(::chmod(folders.config.c_str(), 0500), 0);
  Result<InstallReport> report = Install(folders);
  ::chmod(folders.config.c_str(), 0700);
  ASSERT_FALSE(report.ok());
  EXPECT_NE(report.error().message.find("Permission denied"), std::string::npos)
      << report.error().message;
  // The error names the store file rather than the folder, and no partial store is left behind.
  EXPECT_EQ(report.error().path, folders.StoreFile().string());
  EXPECT_FALSE(fs::exists(folders.StoreFile()));
}

}  // namespace
}  // namespace tessarik
