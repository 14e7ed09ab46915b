#include "persistence/Folders.h"

#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "core/FileReading.h"

#ifndef TESSARIK_BUILD_VIEWER_DIR
#error "TESSARIK_BUILD_VIEWER_DIR must name the build tree's copy of the web page viewer"
#endif
#ifndef TESSARIK_SOURCE_ASSETS_DIR
#error "TESSARIK_SOURCE_ASSETS_DIR must name the source tree's assets folder"
#endif

namespace tessarik {
namespace fs = std::filesystem;
namespace {

constexpr const char* kVariables[] = {"TESSARIK_CONFIG_DIR", "TESSARIK_DATA_DIR",
                                      "TESSARIK_PROGRAM_DIR", "TESSARIK_CACHE_DIR",
                                      "TESSARIK_TILE_CACHE_MB", "XDG_CONFIG_HOME",
                                      "XDG_DATA_HOME", "XDG_CACHE_HOME", "HOME"};

constexpr uint64_t kDefaultTileCacheMegabytes = 256;

// The tile cache's cap: a whole number of megabytes, 0 for none; anything else leaves the default.
uint64_t TileCacheBytes(const FolderEnvironment& environment) {
  const std::optional<std::string> value = environment.Get("TESSARIK_TILE_CACHE_MB");
  uint64_t megabytes = kDefaultTileCacheMegabytes;
  if (value) {
    uint64_t parsed = 0;
    const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), parsed);
    if (error == std::errc() && end == value->data() + value->size() && parsed <= (uint64_t{1} << 30)) {
      megabytes = parsed;
    }
  }
  return megabytes << 20;
}

// Normal form without a trailing "/", so that paths compare equal however they were typed.
fs::path Normal(const fs::path& path) {
  fs::path normal = path.lexically_normal();
  if (normal.has_relative_path() && normal.filename().empty()) normal = normal.parent_path();
  return normal;
}

// An XDG base directory variable counts only when it holds an absolute path.
std::optional<fs::path> XdgVariable(const FolderEnvironment& environment, const std::string& name) {
  const std::optional<std::string> value = environment.Get(name);
  if (!value || !fs::path(*value).is_absolute()) return std::nullopt;
  return Normal(fs::path(*value));
}

// The absolute form, or the path as it is when it has none (an empty path, a working folder that
// was removed): resolving folders never throws; what cannot be used is refused by the check of
// the folder argument (CheckUsableFolder) before the folders are resolved.
fs::path Absolute(const fs::path& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  return error ? path : absolute;
}

std::optional<fs::path> PathVariable(const FolderEnvironment& environment, const std::string& name) {
  const std::optional<std::string> value = environment.Get(name);
  if (!value) return std::nullopt;
  return Normal(Absolute(fs::path(*value)));
}

// The value of one assignment `XDG_PICTURES_DIR="$HOME/Pictures"` in user-dirs.dirs: a shell-quoted
// string that is either absolute or starts with $HOME.
std::optional<fs::path> ParseUserDir(std::string_view line, const std::string& name,
                                     const fs::path& home) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  if (line.substr(0, name.size()) != name) return std::nullopt;
  line.remove_prefix(name.size());
  if (line.empty() || line.front() != '=') return std::nullopt;
  line.remove_prefix(1);
  if (line.empty() || line.front() != '"') return std::nullopt;
  line.remove_prefix(1);

  std::string value;
  bool closed = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\\' && i + 1 < line.size()) {
      value += line[++i];
    } else if (c == '"') {
      closed = true;
      break;
    } else {
      value += c;
    }
  }
  if (!closed) return std::nullopt;

  constexpr std::string_view kHome = "$HOME";
  if (std::string_view(value).substr(0, kHome.size()) == kHome) {
    const std::string rest = value.substr(kHome.size());
    if (!rest.empty() && rest.front() != '/') return std::nullopt;
    return Normal(fs::path(home.string() + rest));
  }
  if (!fs::path(value).is_absolute()) return std::nullopt;
  return Normal(fs::path(value));
}

std::optional<fs::path> UserPicturesDir(const fs::path& configHome, const fs::path& home) {
  std::string text;
  if (!ReadRegularFile(configHome / "user-dirs.dirs", text).ok()) return std::nullopt;
  std::istringstream in(text);
  std::optional<fs::path> found;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A later assignment overrides an earlier one, as when the shell reads the file.
    if (auto dir = ParseUserDir(line, "XDG_PICTURES_DIR", home)) found = dir;
  }
  return found;
}

bool IsFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

}  // namespace

fs::path Folders::StoreFile() const { return config / "registry.ini"; }

FolderEnvironment FolderEnvironment::Current() {
  FolderEnvironment environment;
  for (const char* name : kVariables) {
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
      environment.variables[name] = value;
    }
  }
  if (!environment.variables.count("HOME")) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
        result != nullptr && result->pw_dir != nullptr) {
      environment.variables["HOME"] = result->pw_dir;
    }
  }
  std::error_code ec;
  environment.executable = fs::read_symlink("/proc/self/exe", ec);
  return environment;
}

std::optional<std::string> FolderEnvironment::Get(const std::string& name) const {
  const auto it = variables.find(name);
  if (it == variables.end() || it->second.empty()) return std::nullopt;
  return it->second;
}

Folders ResolveFolders(const FolderOverrides& overrides) {
  return ResolveFolders(overrides, FolderEnvironment::Current());
}

Folders ResolveFolders(const FolderOverrides& overrides, const FolderEnvironment& environment) {
  const fs::path home = Normal(environment.Get("HOME").value_or("/"));
  const fs::path configHome = XdgVariable(environment, "XDG_CONFIG_HOME").value_or(home / ".config");
  const fs::path dataHome =
      XdgVariable(environment, "XDG_DATA_HOME").value_or(home / ".local" / "share");
  const fs::path cacheHome = XdgVariable(environment, "XDG_CACHE_HOME").value_or(home / ".cache");

  Folders f;
  if (overrides.home) {
    const fs::path root = Normal(Absolute(*overrides.home));
    f.config = root / "config";
    f.data = root / "data";
    // A trial home keeps its prepared tiles too: runs under it never touch the user's cache.
    f.cache = root / "cache";
    // The user's own pictures folder stays out of a trial home, as the settings do.
    f.pictures = root / "Pictures";
  } else {
    f.config = PathVariable(environment, "TESSARIK_CONFIG_DIR")
                   .value_or(configHome / "Vandrel" / "TessarikPro");
    f.data = PathVariable(environment, "TESSARIK_DATA_DIR")
                 .value_or(dataHome / "Vandrel" / "Tessarik Pro");
    f.cache = PathVariable(environment, "TESSARIK_CACHE_DIR").value_or(cacheHome / "tessarik");
  }
  f.tileCache = f.cache / "tiles";
  f.tileCacheBytes = TileCacheBytes(environment);
  f.libraries = f.data / "Libraries";
  f.sources = f.data / "Sources";
  f.masks = f.data / "Masks";
  f.textures = f.data / "Textures";
  f.projects = f.data / "Projects";

  if (auto program = PathVariable(environment, "TESSARIK_PROGRAM_DIR")) {
    f.program = *program;
  } else {
    const fs::path installed =
        Normal(environment.executable.parent_path() / ".." / "share" / "tessarik");
    f.program = !environment.executable.empty() && IsFolder(installed)
                    ? installed
                    : Normal(fs::path(TESSARIK_SOURCE_ASSETS_DIR));
  }
  f.languages = f.program / "Languages";
  // The web page viewer is installed beside the languages; a program run from the build tree
  // finds the copy its build made.
  f.viewer = IsFolder(f.program / "viewer") ? f.program / "viewer" : Normal(fs::path(TESSARIK_BUILD_VIEWER_DIR));

  if (!overrides.home) f.pictures = UserPicturesDir(configHome, home).value_or(home / "Pictures");
  f.macroPath = f.pictures / "Super";
  f.temp = f.data / "Temp";
  return f;
}

}  // namespace tessarik
