// The folders the program uses, resolved once at start.
//
//   config     $TESSARIK_CONFIG_DIR, else $XDG_CONFIG_HOME/Vandrel/TessarikPro,
//              else ~/.config/Vandrel/TessarikPro              (holds registry.ini)
//   data       $TESSARIK_DATA_DIR, else $XDG_DATA_HOME/Vandrel/Tessarik Pro,
//              else ~/.local/share/Vandrel/Tessarik Pro
//              with Libraries, Sources, Masks, Textures, Projects below it
//   program    $TESSARIK_PROGRAM_DIR, else <folder of the executable>/../share/tessarik when it
//              exists, else the source tree's assets folder; Languages below it
//   viewer     program/viewer when it exists, else the build tree's copy: the web page viewer
//   pictures   XDG_PICTURES_DIR from user-dirs.dirs in the XDG config folder, else ~/Pictures;
//              macroPath = pictures/Super (a base path for file names, not a folder to create)
//   cache      $TESSARIK_CACHE_DIR, else $XDG_CACHE_HOME/tessarik, else ~/.cache/tessarik: what can
//              be made again and may be deleted at any time; tileCache = cache/tiles holds prepared
//              tile pictures, at most tileCacheBytes: $TESSARIK_TILE_CACHE_MB megabytes (0 turns it
//              off; unset, empty or not a number: 256)
//   temp       data/Temp: the program's own temporary files (the emergency picture), in a folder
//              of mode 0700 (MakePrivateFolder) rather than a shared one such as /tmp, where
//              another user could plant a link under the name the program writes
// A home override (the command line's --home DIR) puts config at DIR/config, data at DIR/data,
// cache at DIR/cache and pictures at DIR/Pictures, whatever the environment says (the folder is made when first written);
// the front ends refuse a home that CheckUsableFolder refuses (an empty one, a file) before they
// resolve the folders. Empty variables count as unset; relative XDG_* values are
// ignored, as the XDG rules ask.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace tessarik {

struct Folders {
  std::filesystem::path program, data, libraries, sources, masks, textures, projects, languages,
      pictures, macroPath, temp, config, viewer, cache, tileCache;
  uint64_t tileCacheBytes = 0;  // 0: no tile cache on disk

  // The settings store file: config/registry.ini.
  std::filesystem::path StoreFile() const;
};

struct FolderOverrides {
  std::optional<std::filesystem::path> home;
};

// What folder resolution looks at, so that tests can give their own.
struct FolderEnvironment {
  std::map<std::string, std::string> variables;  // only the variables named above, and HOME
  std::filesystem::path executable;              // the running program's file

  // The process's environment (HOME from the password database when unset) and /proc/self/exe.
  static FolderEnvironment Current();
  // The variable's value, nullopt when unset or empty.
  std::optional<std::string> Get(const std::string& name) const;
};

Folders ResolveFolders(const FolderOverrides& overrides = {});
Folders ResolveFolders(const FolderOverrides& overrides, const FolderEnvironment& environment);

}  // namespace tessarik
