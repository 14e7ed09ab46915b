/*
 * Implements SettingsStore over one INI file. Every call that reads the file uses LoadOrEmpty, so
 * a missing file behaves as an empty store. OpenKey caches the loaded document and the key path.
 * Reads answer from that cache, while each write or delete reloads the file, changes one value,
 * saves it and then replaces the cache. Failures are both returned and kept in lastError_.
 * ReadStartupValues drives the whole sequence at start: open, read, write Starts, read, close.
 */
#include "persistence/SettingsStore.h"

#include <climits>
#include <utility>

namespace tessarik {
namespace {

// Only space and tab count as blanks; other whitespace is not treated as one.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// ASCII only: bytes outside A to Z, UTF-8 bytes among them, are compared unchanged, so non-ASCII
// names match only in the same case.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares without regard to ASCII case, so "software\x" starts with "Software\".
bool StartsWithName(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
  }
  return true;
}

// A key exists when it has a section of its own or a key below it does, as in a registry where
// creating "A\B\C" also creates "A\B".
bool KeyIn(const IniFile& document, std::string_view key) {
  if (document.SectionExists(key)) return true;
  // The trailing backslash keeps key "A\B" from counting section "A\BC" as a key below it; only
  // "A\B\..." counts.
  const std::string below = std::string(key) + "\\";
  for (const std::string& section : document.Sections()) {
    if (StartsWithName(section, below)) return true;
  }
  return false;
}

// The INI format trims values, so a string with blanks at either end, or one that starts with a
// quote, is written inside a pair of double quotes, which reading removes again.
std::string EncodeString(std::string_view value) {
  // Empty values are never quoted. "  x" is stored with quotes around it, and a value that starts
  // with a quote gets an extra pair, so it comes back intact after decoding.
  const bool needsQuotes =
      !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || value.front() == '"');
  return needsQuotes ? "\"" + std::string(value) + "\"" : std::string(value);
}

std::string DecodeString(std::string value) {
  // Removes one outer pair, and only when the text both starts and ends with a quote; a lone quote
  // of length 1 is returned as it is.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// A line break in a name or value would split its INI line in two.
bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {}

bool SettingsStore::OpenKey(std::string_view key, bool create) {
  // Closing first means that any failure below leaves no key open.
  CloseKey();
  lastError_.reset();
  Result<IniFile> loaded = IniFile::LoadOrEmpty(file_);
  if (!loaded) {
    lastError_ = loaded.error();
    return false;
  }
  // An unreadable file fails before this point, while a missing file loads empty, so with create =
  // false it fails here as a missing key.
  if (!KeyIn(*loaded, key)) {
    if (!create) {
      lastError_ = Error{"The settings key " + std::string(key) + " does not exist", file_.string()};
      return false;
    }
    // Adds only the key's own section: by KeyIn's rule, its parent paths then exist as well.
    loaded->AddSection(key);
    // The file is saved before anything is cached, so a failed save leaves no key open and nothing
    // cached.
    if (Status saved = loaded->Save(file_); !saved) {
      lastError_ = saved.error();
      return false;
    }
  }
  document_ = std::move(*loaded);
  currentKey_ = std::string(key);
  open_ = true;
  return true;
}

void SettingsStore::CloseKey() {
  open_ = false;
  currentKey_.clear();
  document_ = IniFile();
}

// Reads the file afresh and leaves the open key and its cached document untouched; it does clear
// lastError_.
bool SettingsStore::KeyExists(std::string_view key) {
  lastError_.reset();
  Result<IniFile> loaded = IniFile::LoadOrEmpty(file_);
  if (!loaded) {
    lastError_ = loaded.error();
    return false;
  }
  return KeyIn(*loaded, key);
}

// Answers from the cache, so a value another process wrote after the last open or write is not
// seen.
bool SettingsStore::ValueExists(std::string_view name) const {
  return open_ && document_.ValueExists(currentKey_, name);
}

std::string SettingsStore::ReadString(std::string_view name) const {
  return open_ ? DecodeString(document_.ReadString(currentKey_, name)) : std::string();
}

std::optional<int> SettingsStore::ReadInteger(std::string_view name) const {
  return open_ ? document_.FindInteger(currentKey_, name) : std::nullopt;
}

// Any nonzero integer is true, for example 2; a text such as "yes" gives nullopt, as a missing
// value does.
std::optional<bool> SettingsStore::ReadBool(std::string_view name) const {
  const std::optional<int> value = ReadInteger(name);
  return value ? std::optional<bool>(*value != 0) : std::nullopt;
}

Status SettingsStore::WriteString(std::string_view name, std::string_view value) {
  // Checked here, before WriteValue, because the quoting in EncodeString cannot keep a line break
  // on one INI line.
  if (HasLineBreak(value)) {
    lastError_ = Error{"A settings value cannot hold a line break", file_.string()};
    return *lastError_;
  }
  return WriteValue(name, EncodeString(value));
}

Status SettingsStore::WriteInteger(std::string_view name, int value, Durability durability) {
  return WriteValue(name, std::to_string(value), durability);
}

Status SettingsStore::WriteBool(std::string_view name, bool value) {
  return WriteInteger(name, value ? 1 : 0);
}

Status SettingsStore::WriteValue(std::string_view name, std::string_view text, Durability durability) {
  lastError_.reset();
  if (!open_) {
    lastError_ = Error{"No settings key is open", file_.string()};
    return *lastError_;
  }
  // A name that is empty, holds '=' or a line break, or starts or ends with a blank would not read
  // back as written: for example " Name" would be trimmed to "Name".
  if (name.empty() || name.find('=') != std::string_view::npos || HasLineBreak(name) ||
      IsBlank(name.front()) || IsBlank(name.back())) {
    lastError_ = Error{"\"" + std::string(name) + "\" cannot be a settings value name",
                       file_.string()};
    return *lastError_;
  }
  // Re-read so that a change made meanwhile by someone else is kept.
  Result<IniFile> loaded = IniFile::LoadOrEmpty(file_);
  if (!loaded) {
    lastError_ = loaded.error();
    return *lastError_;
  }
  // A key deleted since OpenKey makes the write fail instead of writing the value under it.
  if (!KeyIn(*loaded, currentKey_)) {
    lastError_ = Error{"The settings key " + currentKey_ + " no longer exists", file_.string()};
    return *lastError_;
  }
  loaded->WriteString(currentKey_, name, text);
  // On a failed save, the cache keeps the document from before this write.
  if (Status saved = loaded->Save(file_, durability); !saved) {
    lastError_ = saved.error();
    return saved;
  }
  document_ = std::move(*loaded);
  return Ok();
}

Status SettingsStore::DeleteValue(std::string_view name) {
  lastError_.reset();
  if (!open_) {
    lastError_ = Error{"No settings key is open", file_.string()};
    return *lastError_;
  }
  Result<IniFile> loaded = IniFile::LoadOrEmpty(file_);
  if (!loaded) {
    lastError_ = loaded.error();
    return *lastError_;
  }
  // Saves only when DeleteKey reports that it removed something; a missing value writes nothing
  // but still refreshes the cache.
  if (loaded->DeleteKey(currentKey_, name)) {
    if (Status saved = loaded->Save(file_); !saved) {
      lastError_ = saved.error();
      return saved;
    }
  }
  document_ = std::move(*loaded);
  return Ok();
}

bool InstallationPresent(SettingsStore& store) { return store.KeyExists(kMainKey); }

Result<StartupValues> ReadStartupValues(SettingsStore& store) {
  // Opened without create, so a store that lacks the main key yields an error and is never created
  // here.
  if (!store.OpenKey(kMainKey)) {
    // Falls back to a generic error naming the file, in case OpenKey failed without setting
    // LastError.
    return store.LastError().value_or(Error{"The settings could not be read", store.File().string()});
  }
  StartupValues values;
  values.language = store.ReadString("Language");
  values.skin = store.ReadInteger("Skin").value_or(kDefaultSkin);
  // A skin outside 0..11 reads as the default: 12 and -1 both become 0.
  if (values.skin < 0 || values.skin >= kSkinCount) values.skin = kDefaultSkin;

  const int stored = store.ReadInteger("Starts").value_or(kDefaultStarts);
  // A stored INT_MAX stays INT_MAX instead of overflowing; with no stored value, 0 gives this
  // start the count 1.
  values.starts = stored < INT_MAX ? stored + 1 : stored;
  // Written on every start, so not flushed to disk: waiting for the disk cost more than the rest
  // of a command-line start. The file is still replaced whole; a crash right after a start can at
  // worst bring back the previous count, which only moves the every-25th-start prompt by one.
  if (Status written = store.WriteInteger("Starts", values.starts, Durability::Unsynced); !written) {
    // A failed write does not end the start: the key stays open, so the reads below still answer
    // from the cache.
    values.unsaved = written.error();
  }

  values.feedback = store.ReadBool("Feedback").value_or(kDefaultFeedback);
  values.maxmem = store.ReadInteger("maxmem").value_or(kDefaultMaxmem);
  values.wizard = store.ReadBool("Wizard").value_or(true);
  // Missing and empty values are treated alike: both fall back to the built-in default.
  auto address = [&store](std::string_view name, std::string_view fallback) {
    std::string value = store.ReadString(name);
    return value.empty() ? std::string(fallback) : value;
  };
  values.webSite = address("WebSite", kDefaultWebSite);
  values.supportAddress = address("SupportAddress", kDefaultSupportAddress);
  values.updatePage = address("UpdatePage", kDefaultUpdatePage);
  // Leaves no key open on success; when OpenKey failed above, none was open to begin with.
  store.CloseKey();
  return values;
}

}  // namespace tessarik
