// The lists built at start from the folders and the settings store, from which the user chooses:
// recent source pictures (File > Open), masks (MskCombo), textures (TxtCombo), tile libraries
// (Library > Open and Delete), projects (Projects > Open, ProjectFiles.h) and languages
// (Tools > Language). The menus are MenuList models in MainControls' MenuControls.
//
// Conventions:
//  - Lists are std::vectors whose element i is position i + 1; "current" positions are 1-based
//    and 0 means none.
//  - File names are matched without regard to case ("*.LST" is a list file) and each folder's names
//    are taken in byte order, so that lists, and the texture index that projects store, come out
//    the same on every start. The mask list is then sorted without regard to case.
//  - When a list would be empty for lack of files, a built-in picture is written to disk so that
//    the program can still work, and the emergency flag is set; the window tells the user once.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Result.h"

namespace tessarik {


inline constexpr int kMaxRecentFiles = 8;
inline constexpr char kEmergencyPictureName[] = "TessarikPro_Emergency_Picture.jpg";
inline constexpr char kEmergencyMaskName[] = "a_Circle.jpg";
inline constexpr char kEmergencyTextureName[] = "t_Canvas.jpg";
inline constexpr char kEmergencyLibraryName[] = "EmergencyLib.lst";

// Number of values a project file holds; 1..59 are the settings snapshot, 60..75 carry no setting
// and are only copied between files and the list.
inline constexpr int kProjectValueCount = 75;

struct StartLists {
  std::vector<std::string> recentFiles;  // full paths, most recent first, at most kMaxRecentFiles
  int currentRecent = 0;
  std::string currentSourcePath;         // recent picture 1 after every change

  std::vector<std::string> masks;        // file names, sorted
  int currentMask = 0;
  std::vector<std::string> textures;     // file names
  int currentTexture = 0;
  std::vector<std::string> libraries;    // list file names with ".lst"; the current one first
  int currentLibrary = 0;
  std::string currentLibraryFile;        // the list file to load as the current library
  std::vector<std::string> languages;    // file names with ".lan"
  int currentLanguage = 0;
  std::vector<std::string> projects;     // file names in the order found, then in the order saved
  int currentProject = 0;

  // Values 60..75 of the settings list (entries below 60 unused): values 1..59 are the settings
  // snapshot (MosaicSettings::snapshot), the last one taken or read from a project file.
  std::array<int, kProjectValueCount + 1> extraValues{};

  std::string winView;           // the store's WinView, for ApplyWinView
  bool emergency = false;        // a built-in picture had to be written
  bool windowActivated = false;  // set by the window's first activation; recent files keep
                                 // their order until then
};

}  // namespace tessarik
