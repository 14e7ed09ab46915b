#include "ui/UserInstallation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/ScriptedHost.h"
#include "job/Program.h"
#include "persistence/SettingsStore.h"
#include "support/TestSupport.h"
#include "ui/MainProgram.h"
#include "ui/ProjectFiles.h"
#include "ui/WindowHandlers.h"

namespace tessarik {
namespace {

namespace fs = std::filesystem;

Folders FoldersIn(const fs::path& home) {
  FolderOverrides overrides;
  overrides.home = home;
  return ResolveFolders(overrides);
}

std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A new user's first start after the installation finds its default project and shows nothing;
// the project holds what the start would have written when it had to make one.
TEST(UserInstallationTest, FirstStartAfterInstallShowsNoMessage) {
  testing::TempDir home;
  const Folders folders = FoldersIn(home.Path());
  Result<InstallReport> installed = InstallForUser(folders);
  ASSERT_TRUE(installed.ok()) << installed.error().Describe();
  const fs::path project = folders.projects / kDefaultProjectName;
  ASSERT_TRUE(fs::is_regular_file(project));

  ScriptedHost host;
  Program program(host, folders, BindWindowHandlers);
  ASSERT_TRUE(FormCreate(program));
  EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;

  // A default project that really went missing is still made, with its message, and the same
  // values as the installation's.
  const std::string written = FileText(project);
  fs::remove(project);
  ScriptedHost later;
  Program again(later, folders, BindWindowHandlers);
  ASSERT_TRUE(FormCreate(again));
  ASSERT_EQ(later.messages.size(), 1u);
  EXPECT_EQ(FileText(project), written);

  // Choosing the current library is the first start's: the installation makes no library, so a
  // library the user makes before that start becomes the current one.
  testing::TempDir fresh;
  const Folders freshFolders = FoldersIn(fresh.Path());
  ASSERT_TRUE(InstallForUser(freshFolders).ok());
  EXPECT_FALSE(fs::exists(freshFolders.libraries / "EmergencyLib.lst"));
  fs::create_directories(freshFolders.libraries);
  std::ofstream(freshFolders.libraries / "Holidays.lst") << "";
  ScriptedHost first;
  Program started(first, freshFolders, BindWindowHandlers);
  ASSERT_TRUE(FormCreate(started));
  EXPECT_EQ(started.lists.currentLibraryFile, "Holidays.lst");

  // A second installation keeps the user's project.
  std::ofstream(project, std::ios::app) << "x";
  const std::string changed = FileText(project);
  ASSERT_TRUE(InstallForUser(folders).ok());
  EXPECT_EQ(FileText(project), changed);
}

TEST(UserInstallationTest, DesktopFirstStartInstallsOrNamesWhatFailed) {
  testing::TempDir home;
  ScriptedHost host;
  Program program(host, FoldersIn(home.Path()), BindWindowHandlers);
  ASSERT_TRUE(InstallOnFirstStart(program));
  EXPECT_TRUE(InstallationPresent(program.store));
  ASSERT_TRUE(FormCreate(program));
  EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;

  // A file where the config folder belongs: the installation cannot be done.
  testing::TempDir blocked;
  std::ofstream(blocked.Path() / "config") << "not a folder";
  ScriptedHost failing;
  Program cannot(failing, FoldersIn(blocked.Path()), BindWindowHandlers);
  EXPECT_FALSE(InstallOnFirstStart(cannot));
  ASSERT_EQ(failing.messages.size(), 1u);
  const std::string& text = failing.messages[0].text;
  EXPECT_NE(text.find((blocked.Path() / "config").string()), std::string::npos) << text;
  EXPECT_NE(text.find("in the way"), std::string::npos) << text;
  EXPECT_EQ(text.find("reinstall"), std::string::npos) << text;
  EXPECT_TRUE(failing.quitRequested);
}

}  // namespace
}  // namespace tessarik
