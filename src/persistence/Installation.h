// The installation step: creates the settings store with its keys and default values and the data
// folders, and checks that the program's own files are in place. Run by the set-up (the command
// line's install command), never by the program at start.
//
// Idempotent: what exists is left alone, so a value the user changed is never overwritten, and a
// second run creates nothing.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/Result.h"
#include "persistence/Folders.h"

namespace tessarik {

// The sample source picture a new installation starts with (the built-in sunset landscape).
inline constexpr char kSamplePictureName[] = "Sunset.jpg";

struct InstallReport {
  std::vector<std::filesystem::path> folders;  // folders created
  std::vector<std::string> keys;               // store keys created
  std::vector<std::string> values;             // values written, as "key\name"
  std::vector<std::filesystem::path> files;    // pictures written

  bool NothingCreated() const { return folders.empty() && keys.empty() && values.empty() && files.empty(); }
  // One line per item created ("created folder ...", "created key ...", "wrote value ...").
  std::vector<std::string> Lines() const;
};

// Checks the program folder and its Languages folder, then creates the config and data folders,
// the store file with the main key, the Files key and the default values (Language, Skin, Starts,
// Feedback, maxmem, WinView) that are missing, the starter masks and overlays into a Masks folder
// that holds no mask and the starter textures into a Textures folder that holds no texture
// (StarterAssets.h), and, while the recent pictures are empty, the sample picture
// kSamplePictureName in the Sources folder as the first of them. A missing program folder,
// or a folder or store that cannot be written, is an error naming the path and the reason.
Result<InstallReport> Install(const Folders& folders);

}  // namespace tessarik
