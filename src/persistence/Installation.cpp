/*
 * Sets up an installation in a fixed order. It checks the program and Languages folders, creates
 * the missing data folders and writes starter assets into Masks and Textures folders that hold
 * none. It then opens the settings store to create the main and Files keys, fill in missing
 * defaults and seed the first recent picture. Each step skips what already exists and records only
 * what it made in an InstallReport. The first failure returns its error at once, and the work done
 * before it stays in place.
 */
#include "persistence/Installation.h"

#include <system_error>
#include <variant>

#include "imaging/Artwork.h"
#include "persistence/SettingsStore.h"
#include "persistence/StarterAssets.h"

namespace tessarik {
namespace fs = std::filesystem;
namespace {

// The alternative the variant holds picks the store method that WriteDefault calls.
struct DefaultValue {
  std::string_view name;
  std::variant<std::string_view, int, bool> value;
};

// The values a new installation starts with.
const DefaultValue kDefaults[] = {
    {"Language", kDefaultLanguage}, {"Skin", kDefaultSkin},     {"Starts", kDefaultStarts},
    {"Feedback", kDefaultFeedback}, {"maxmem", kDefaultMaxmem}, {"WinView", kDefaultWinView},
};

// Tries string_view, then int, then bool; std::get cannot throw here because the variant always
// holds one of the three.
Status WriteDefault(SettingsStore& store, const DefaultValue& value) {
  if (const auto* text = std::get_if<std::string_view>(&value.value)) {
    return store.WriteString(value.name, *text);
  }
  if (const auto* number = std::get_if<int>(&value.value)) {
    return store.WriteInteger(value.name, *number);
  }
  return store.WriteBool(value.name, std::get<bool>(value.value));
}

// Creates `folder` (and its parents) unless it is there; returns whether it was created.
Result<bool> EnsureFolder(const fs::path& folder) {
  std::error_code ec;
  // is_directory follows links, so a link to a folder counts as present. A query error reads as
  // not a folder and falls through to the exists check.
  if (fs::is_directory(folder, ec)) return false;
  // Something other than a folder at the path is reported, never replaced.
  if (fs::exists(folder, ec)) return Error{"A file is in the way of a folder", folder.string()};
  fs::create_directories(folder, ec);
  if (ec) return Error{"Could not create the folder (" + ec.message() + ")", folder.string()};
  return true;
}

}  // namespace

// Lines are grouped by kind in this order, not in the order the items were created.
std::vector<std::string> InstallReport::Lines() const {
  std::vector<std::string> lines;
  for (const fs::path& folder : folders) lines.push_back("created folder " + folder.string());
  for (const std::string& key : keys) lines.push_back("created key " + key);
  for (const std::string& value : values) lines.push_back("wrote value " + value);
  for (const fs::path& file : files) lines.push_back("wrote file " + file.string());
  return lines;
}

Result<InstallReport> Install(const Folders& folders) {
  std::error_code ec;
  // Checked before anything is created, so a bad program folder leaves the disk unchanged.
  if (!fs::is_directory(folders.program, ec)) {
    return Error{"The program folder does not exist", folders.program.string()};
  }
  if (!fs::is_directory(folders.languages, ec)) {
    return Error{"The program folder has no Languages folder", folders.languages.string()};
  }

  InstallReport report;
  // config comes first and data before its subfolders. create_directories also makes missing
  // parents, but only the listed path goes into the report.
  for (const fs::path* folder : {&folders.config, &folders.data, &folders.libraries,
                                 &folders.sources, &folders.masks, &folders.textures,
                                 &folders.projects}) {
    Result<bool> created = EnsureFolder(*folder);
    if (!created) return created.error();
    if (*created) report.folders.push_back(*folder);
  }

  // Masks, overlays and textures to start with, unless the user has some of each already.
  const auto writeStarters = [&](const std::vector<std::string>& files, const fs::path& folder) -> Status {
    for (const std::string& file : files) {
      if (Status written = WriteStarterFile(file, folder); !written) return written;
      report.files.push_back(folder / file);
    }
    return Ok();
  };
  // A Masks folder holding any mask gets no starter files at all; the same holds for textures.
  if (!FolderHoldsMask(folders.masks)) {
    if (Status written = writeStarters(StarterMaskFiles(), folders.masks); !written) return written.error();
  }
  if (!FolderHoldsTexture(folders.textures)) {
    if (Status written = writeStarters(StarterTextureFiles(), folders.textures); !written) return written.error();
  }

  SettingsStore store(folders.StoreFile());
  for (std::string_view key : {kMainKey, kFilesKey}) {
    // KeyExists can be false because the store could not be read, so LastError is checked to tell
    // a read failure from a missing key.
    if (store.KeyExists(key)) continue;
    if (store.LastError()) return *store.LastError();
    if (!store.OpenKey(key, /*create=*/true)) return *store.LastError();
    report.keys.emplace_back(key);
  }

  // Opened without create, since the loop above made sure the key exists.
  if (!store.OpenKey(kMainKey)) return *store.LastError();
  for (const DefaultValue& value : kDefaults) {
    if (store.ValueExists(value.name)) continue;
    // Every return after an OpenKey closes the key first.
    if (Status written = WriteDefault(store, value); !written) {
      store.CloseKey();
      return written.error();
    }
    report.values.push_back(std::string(kMainKey) + "\\" + std::string(value.name));
  }
  store.CloseKey();

  // A new installation opens a sample picture of its own, not a replacement for a missing one.
  if (!store.OpenKey(kFilesKey)) return *store.LastError();
  // Only an absent File_1 is seeded; an existing entry is left alone, even one naming a missing
  // file.
  if (!store.ValueExists("File_1")) {
    const fs::path sample = folders.sources / kSamplePictureName;
    // A file already at the sample path is reused, not rewritten. If exists reports an error, the
    // file counts as missing and is written.
    if (!fs::exists(sample, ec)) {
      if (Status written = WriteArtworkFile("Emergency", sample); !written) {
        store.CloseKey();
        return written.error();
      }
      report.files.push_back(sample);
    }
    if (Status written = store.WriteString("File_1", sample.string()); !written) {
      store.CloseKey();
      return written.error();
    }
    report.values.push_back(std::string(kFilesKey) + "\\File_1");
  }
  store.CloseKey();
  return report;
}

}  // namespace tessarik
