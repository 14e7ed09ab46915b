// The program's settings store: a small key-value store with registry-style key paths, kept in one
// INI file ("registry.ini" in the config folder). Each key path is one section, named by the path
// ("[Software\Vandrel\TessarikPro]"); each value is one "Name=value" line.
//
// Conventions:
//  - Key paths and value names are matched without regard to case.
//  - Types: strings are stored as text (inside double quotes when they start or end with a blank
//    or start with a quote, since INI values are trimmed); integers in decimal; booleans as integers (0 false, any
//    other integer true). Reading an integer or boolean from a value that is not a decimal integer
//    gives nullopt, as a missing value does.
//  - One key is open at a time. Opening a key re-reads the file, so edits made by another process
//    (or another store object) are seen; reads then answer from what was read. Every write
//    re-reads the file, changes the one value and saves the file at once (atomically).
//  - The program never creates keys: only the installation step opens a key with create = true.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/Result.h"
#include "persistence/IniFile.h"

namespace tessarik {

inline constexpr std::string_view kMainKey = "Software\\Vandrel\\TessarikPro";
inline constexpr std::string_view kFilesKey = "Software\\Vandrel\\TessarikPro\\Files";
inline constexpr std::string_view kStoreFileName = "registry.ini";

class SettingsStore {
 public:
  // A store over `file`; nothing is read until a key is opened.
  explicit SettingsStore(std::filesystem::path file);

  const std::filesystem::path& File() const { return file_; }

  // Opens `key` after closing any open key. With create = false a missing key (or an unreadable
  // file) fails; with create = true the key and its parent keys are created and saved. On failure
  // no key is open and LastError() says why.
  bool OpenKey(std::string_view key, bool create = false);
  void CloseKey();
  // The path of the open key, empty when none is open.
  const std::string& CurrentKey() const { return currentKey_; }

  // Whether the key exists in the file as it is now (a key exists when it or a key below it
  // has a section). Does not change the open key.
  bool KeyExists(std::string_view key);

  // Value access on the open key. With no key open, reads find nothing and writes fail.
  bool ValueExists(std::string_view name) const;
  std::string ReadString(std::string_view name) const;  // "" when missing
  std::optional<int> ReadInteger(std::string_view name) const;
  std::optional<bool> ReadBool(std::string_view name) const;
  Status WriteString(std::string_view name, std::string_view value);
  // Unsynced skips the flush to disk, for a value whose loss in a crash does no harm.
  Status WriteInteger(std::string_view name, int value, Durability durability = Durability::Synced);
  Status WriteBool(std::string_view name, bool value);
  // Removes a value; a value that does not exist is not an error (and writes nothing).
  Status DeleteValue(std::string_view name);

  // Why the last OpenKey failed (or the last write), for messages and logs.
  const std::optional<Error>& LastError() const { return lastError_; }

 private:
  Status WriteValue(std::string_view name, std::string_view text, Durability durability = Durability::Synced);

  std::filesystem::path file_;
  bool open_ = false;
  std::string currentKey_;
  IniFile document_;  // the file as read when the key was opened or last written
  std::optional<Error> lastError_;
};

// Whether the installation created the store: the main key exists.
bool InstallationPresent(SettingsStore& store);

// Number of skins offered by the program; a stored skin outside 0..kSkinCount-1 reads as 0.
inline constexpr int kSkinCount = 12;

// Defaults of the values the installation writes.
inline constexpr std::string_view kDefaultLanguage = "English";
inline constexpr int kDefaultSkin = 0;
inline constexpr int kDefaultStarts = 0;
inline constexpr bool kDefaultFeedback = false;
inline constexpr int kDefaultMaxmem = 8000000;  // thousands of bytes: 8 GB
inline constexpr std::string_view kDefaultWinView = "11111";
// The program's web site (its root page, ending in "/"), the support e-mail address and the update
// description page: values `WebSite`, `SupportAddress` and `UpdatePage` of the main key, which
// the installation does not write, so that a store without them follows these.
inline constexpr std::string_view kDefaultWebSite = "https://tessarik.example.org/";
inline constexpr std::string_view kDefaultSupportAddress = "support@tessarik.example.org";
inline constexpr std::string_view kDefaultUpdatePage = "https://tessarik.example.org/Updates/TessarikProUpdate.htm";

// The values the program takes from the store at start.
struct StartupValues {
  std::string language;  // "" when the value is missing
  int skin = kDefaultSkin;
  int starts = 0;        // the count of this start (the stored value plus 1)
  bool feedback = kDefaultFeedback;
  int maxmem = kDefaultMaxmem;
  bool wizard = true;
  std::string webSite{kDefaultWebSite};
  std::string supportAddress{kDefaultSupportAddress};
  std::string updatePage{kDefaultUpdatePage};
  // Why the store cannot be written (a read-only or full config folder), when it cannot: the
  // program still runs, but what it would save is lost.
  std::optional<Error> unsaved;
};

// The start-up reads: opens the main key, reads Language, Skin and Starts, writes Starts + 1 back,
// reads Feedback, maxmem, Wizard and the web addresses, and closes the key.
//  - A missing Skin, Starts, Feedback or maxmem (or one that is not an integer) takes the
//    installation default; a missing Wizard reads as true; a missing Language as ""; a missing or
//    empty WebSite, SupportAddress or UpdatePage as its default above. Missing
//    values are not written back: only Starts is written.
//  - A missing main key, or a store that cannot be read, is an error naming the file. A store that
//    can be read but not written is not: `unsaved` then says why.
Result<StartupValues> ReadStartupValues(SettingsStore& store);

}  // namespace tessarik
