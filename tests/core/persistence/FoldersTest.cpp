/*
 * Checks how ResolveFolders derives every folder the program uses from a FolderOverrides home and
 * a FolderEnvironment, which pairs a variable map with the executable's path. The cases fix the
 * precedence: a home override beats the TESSARIK_* variables, which beat the XDG_* variables,
 * which beat defaults under HOME. Empty or relative variable values count as unset. Subfolders
 * such as Libraries, Temp and tiles always hang off the resolved data or cache folder. Only the
 * last test reads the real process environment; the others build one by hand, and some write
 * user-dirs.dirs into a temporary folder.
 */
#include "persistence/Folders.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TestSupport.h"

namespace tessarik {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteFileBytes;

// One expected outcome: an engaged home plays the trial-home override, and the four paths are
// compared exactly, with trailing slashes in the inputs stripped.
struct FolderCase {
  const char* name;
  std::map<std::string, std::string> variables;
  std::optional<fs::path> home;
  fs::path config, data, temp, pictures;
};

TEST(FoldersTest, ConfigDataAndTempFromOverridesAndEnvironment) {
  const FolderCase cases[] = {
      {"only HOME", {{"HOME", "/h"}}, std::nullopt,
       "/h/.config/Vandrel/TessarikPro", "/h/.local/share/Vandrel/Tessarik Pro",
       "/h/.local/share/Vandrel/Tessarik Pro/Temp", "/h/Pictures"},
      // A shared TMPDIR is not used: the program's own temporary files stay in a private folder.
      {"XDG folders, TMPDIR not used",
       {{"HOME", "/h"}, {"XDG_CONFIG_HOME", "/x/conf"}, {"XDG_DATA_HOME", "/x/data"},
        {"TMPDIR", "/var/tmp/"}},
       std::nullopt, "/x/conf/Vandrel/TessarikPro", "/x/data/Vandrel/Tessarik Pro", "/x/data/Vandrel/Tessarik Pro/Temp",
       "/h/Pictures"},
      {"own variables win over XDG",
       {{"HOME", "/h"}, {"XDG_CONFIG_HOME", "/x/conf"}, {"XDG_DATA_HOME", "/x/data"},
        {"TESSARIK_CONFIG_DIR", "/t/conf/"}, {"TESSARIK_DATA_DIR", "/t/data"}},
       std::nullopt, "/t/conf", "/t/data", "/t/data/Temp", "/h/Pictures"},
      {"empty and relative values count as unset",
       {{"HOME", "/h"}, {"XDG_CONFIG_HOME", "relative/conf"}, {"XDG_DATA_HOME", ""},
        {"TESSARIK_CONFIG_DIR", ""}, {"TMPDIR", ""}},
       std::nullopt, "/h/.config/Vandrel/TessarikPro", "/h/.local/share/Vandrel/Tessarik Pro",
       "/h/.local/share/Vandrel/Tessarik Pro/Temp", "/h/Pictures"},
      // The user's pictures folder stays out of a trial home as well.
      {"home override wins over everything",
       {{"HOME", "/h"}, {"XDG_CONFIG_HOME", "/x/conf"}, {"TESSARIK_CONFIG_DIR", "/t/conf"},
        {"TESSARIK_DATA_DIR", "/t/data"}},
       fs::path("/work/try/"), "/work/try/config", "/work/try/data", "/work/try/data/Temp",
       "/work/try/Pictures"},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The empty second member is the executable path, which matters only for the program folder
    // and is not checked here.
    FolderEnvironment environment{c.variables, {}};
    const Folders f = ResolveFolders(FolderOverrides{c.home}, environment);
    EXPECT_EQ(f.config, c.config);
    EXPECT_EQ(f.data, c.data);
    EXPECT_EQ(f.temp, c.temp);
    EXPECT_EQ(f.pictures, c.pictures);
    // Derived names are checked against each case's own config and data, so every precedence path
    // also proves the derivation.
    EXPECT_EQ(f.StoreFile(), c.config / "registry.ini");
    EXPECT_EQ(f.libraries, c.data / "Libraries");
    EXPECT_EQ(f.sources, c.data / "Sources");
    EXPECT_EQ(f.masks, c.data / "Masks");
    EXPECT_EQ(f.textures, c.data / "Textures");
    EXPECT_EQ(f.projects, c.data / "Projects");
  }
}

TEST(FoldersTest, CacheFolderAndTileCacheCap) {
  // 1 << 20 is 1,048,576 bytes, so the 256 MB default is 268,435,456 bytes.
  constexpr uint64_t kMB = uint64_t{1} << 20;
  struct Case {
    const char* name;
    std::map<std::string, std::string> variables;
    std::optional<fs::path> home;
    fs::path cache;
    uint64_t tileCacheBytes;
  };
  const Case cases[] = {
      {"only HOME", {{"HOME", "/h"}}, std::nullopt, "/h/.cache/tessarik", 256 * kMB},
      {"XDG cache home", {{"HOME", "/h"}, {"XDG_CACHE_HOME", "/x/cache/"}}, std::nullopt, "/x/cache/tessarik", 256 * kMB},
      {"relative XDG cache home is ignored", {{"HOME", "/h"}, {"XDG_CACHE_HOME", "cache"}}, std::nullopt,
       "/h/.cache/tessarik", 256 * kMB},
      {"own variable wins, with a cap",
       {{"HOME", "/h"}, {"XDG_CACHE_HOME", "/x/cache"}, {"TESSARIK_CACHE_DIR", "/t/cache"},
        {"TESSARIK_TILE_CACHE_MB", "16"}},
       std::nullopt, "/t/cache", 16 * kMB},
      {"0 turns the tile cache off", {{"HOME", "/h"}, {"TESSARIK_TILE_CACHE_MB", "0"}}, std::nullopt,
       "/h/.cache/tessarik", 0},
      {"a cap that is no number is the default", {{"HOME", "/h"}, {"TESSARIK_TILE_CACHE_MB", "12x"}}, std::nullopt,
       "/h/.cache/tessarik", 256 * kMB},
      {"a negative cap is the default", {{"HOME", "/h"}, {"TESSARIK_TILE_CACHE_MB", "-1"}}, std::nullopt,
       "/h/.cache/tessarik", 256 * kMB},
      // Runs under a trial home never read or write the user's cache; the cap still applies.
      {"home override wins over the cache variables",
       {{"HOME", "/h"}, {"XDG_CACHE_HOME", "/x/cache"}, {"TESSARIK_CACHE_DIR", "/t/cache"},
        {"TESSARIK_TILE_CACHE_MB", "0"}},
       fs::path("/work/try"), "/work/try/cache", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Folders f = ResolveFolders(FolderOverrides{c.home}, FolderEnvironment{c.variables, {}});
    EXPECT_EQ(f.cache, c.cache);
    EXPECT_EQ(f.tileCache, c.cache / "tiles");
    // The cap is the variable's whole megabytes times kMB: "16" gives 16,777,216. "0" keeps 0 and
    // switches the cache off, while "12x" and "-1" fall back to 256 MB.
    EXPECT_EQ(f.tileCacheBytes, c.tileCacheBytes);
  }
}

// An empty home (refused by the front ends before they get here) resolves without throwing, as do
// relative folders.
TEST(FoldersTest, AnEmptyHomeResolvesWithoutThrowing) {
  const FolderEnvironment environment{{{"HOME", "/h"}}, {}};
  Folders f;
  // An empty override is joined as it stands, so config comes out as the relative path "config".
  EXPECT_NO_THROW(f = ResolveFolders(FolderOverrides{fs::path()}, environment));
  EXPECT_EQ(f.config, fs::path("config"));
  EXPECT_NO_THROW(f = ResolveFolders(FolderOverrides{fs::path("rel")}, environment));
  // A non-empty relative override is made absolute, unlike the empty one above.
  EXPECT_TRUE(f.config.is_absolute());
}

TEST(FoldersTest, PicturesFolderFromUserDirs) {
  struct Case {
    const char* name;
    // Selects the case where no file is written and the HOME default applies.
    const char* userDirs;  // nullptr: no user-dirs.dirs file
    fs::path pictures;
  } cases[] = {
      {"no file", nullptr, "/h/Pictures"},
      {"relative to HOME",
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       "/h/Bilder"},
      {"absolute, CR LF", "XDG_PICTURES_DIR=\"/srv/photos/\"\r\n", "/srv/photos"},
      {"escaped quote and later line wins",
       "XDG_PICTURES_DIR=\"$HOME/old\"\nXDG_PICTURES_DIR=\"$HOME/My \\\"best\\\" shots\"\n",
       "/h/My \"best\" shots"},
      {"only other folders", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "/h/Pictures"},
      {"commented out", "#XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/h/Pictures"},
      {"relative path is ignored", "XDG_PICTURES_DIR=\"Bilder\"\n", "/h/Pictures"},
      {"unclosed quote is ignored", "XDG_PICTURES_DIR=\"$HOME/Bilder\n", "/h/Pictures"},
      {"$HOMEX is not $HOME", "XDG_PICTURES_DIR=\"$HOMEX/a\"\n", "/h/Pictures"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir config;
    if (c.userDirs) WriteFileBytes(config / "user-dirs.dirs", c.userDirs);
    // XDG_CONFIG_HOME points at the temporary folder, so user-dirs.dirs is read from there, while
    // $HOME in its values expands to "/h".
    FolderEnvironment environment{{{"HOME", "/h"}, {"XDG_CONFIG_HOME", config.Path().string()}},
                                  {}};
    const Folders f = ResolveFolders({}, environment);
    EXPECT_EQ(f.pictures, c.pictures);
    // The macro folder follows whichever pictures folder won.
    EXPECT_EQ(f.macroPath, c.pictures / "Super");
  }
}

TEST(FoldersTest, UserDirsAreReadFromTheDefaultConfigFolder) {
  TempDir home;
  fs::create_directories(home / ".config");
  // Without XDG_CONFIG_HOME the file is found under HOME/.config, and $HOME expands to the
  // temporary home.
  WriteFileBytes(home / ".config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
  const Folders f = ResolveFolders({}, FolderEnvironment{{{"HOME", home.Path().string()}}, {}});
  EXPECT_EQ(f.pictures, home / "Fotos");
}

TEST(FoldersTest, ProgramFolder) {
  TempDir root;
  const fs::path executable = root / "prefix" / "bin" / "tessarik";
  fs::create_directories(executable.parent_path());
  const std::map<std::string, std::string> home{{"HOME", "/h"}};

  // Not installed: the source tree's assets.
  Folders f = ResolveFolders({}, FolderEnvironment{home, executable});
  // With no share/tessarik beside bin yet, the program folder falls back to an assets folder that
  // holds Languages.
  EXPECT_EQ(f.program.filename(), "assets");
  EXPECT_TRUE(fs::is_directory(f.program / "Languages")) << f.program;
  EXPECT_EQ(f.languages, f.program / "Languages");

  // Installed: the share folder beside the program's bin folder.
  fs::create_directories(root / "prefix" / "share" / "tessarik");
  // Creating prefix/share/tessarik, a sibling of bin, is enough to switch the same executable to
  // the installed layout.
  f = ResolveFolders({}, FolderEnvironment{home, executable});
  EXPECT_EQ(f.program, root / "prefix" / "share" / "tessarik");
  EXPECT_EQ(f.languages, root / "prefix" / "share" / "tessarik" / "Languages");

  // The variable wins.
  f = ResolveFolders({}, FolderEnvironment{{{"HOME", "/h"}, {"TESSARIK_PROGRAM_DIR", "/opt/tp"}},
                                           executable});
  // TESSARIK_PROGRAM_DIR wins even though the share folder still exists.
  EXPECT_EQ(f.program, "/opt/tp");
  EXPECT_EQ(f.languages, "/opt/tp/Languages");
}

TEST(FoldersTest, CurrentEnvironmentIsRead) {
  TempDir dir;
  const char* saved = std::getenv("TESSARIK_CONFIG_DIR");
  // The value is copied at once, because setenv may invalidate the pointer getenv returned.
  const std::string previous = saved ? saved : "";
  ::setenv("TESSARIK_CONFIG_DIR", dir.Path().c_str(), 1);
  // With no arguments the process environment and the running executable are used.
  const Folders f = ResolveFolders();
  const FolderEnvironment environment = FolderEnvironment::Current();
  // The previous value is restored before any check, so later tests see the environment as it was
  // whatever the result.
  if (saved) {
    ::setenv("TESSARIK_CONFIG_DIR", previous.c_str(), 1);
  } else {
    ::unsetenv("TESSARIK_CONFIG_DIR");
  }
  EXPECT_EQ(f.config, dir.Path());
  // The executable is the running test binary itself.
  EXPECT_EQ(environment.executable.filename(), "tessarik_tests");
  EXPECT_TRUE(environment.Get("HOME").has_value());
}

}  // namespace
}  // namespace tessarik
