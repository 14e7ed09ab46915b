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

struct Program;
struct Control;
struct Folders;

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

// Builds every list at start, in this order: LoadRecentFiles, BuildMaskList, BuildTextureList,
// BuildLibraryMenu, BuildProjectMenu, BuildLanguageMenu; then MskCombo and TxtCombo select the
// current mask and texture (without running their handlers). The window applies WinView itself.
void BuildStartLists(Program& program);

// Reads WinView, then the recent pictures "File_1".."File_8" of the store's Files key: a path whose
// file is gone is dropped and its value deleted. With none left the built-in "Emergency" picture is
// written to TEMP and is the list. Builds File > Open and makes picture 1 current.
void LoadRecentFiles(Program& program);
// Masks folder: "o32_*.png", "o32_*.bmp", "a_*.jpg", "b_*.jpg", each name once, sorted without
// regard to case; with none, "a_Circle.jpg" is written from the built-in "aMask". Fills MskCombo.
void BuildMaskList(Program& program);
// Textures folder: "*.jpg"; with none, "t_Canvas.jpg" is written from the built-in "tMask".
// Fills TxtCombo.
void BuildTextureList(Program& program);
// Libraries folder: "*.lst" (with none, EmergencyLib.lst is written from the textures). The
// store's Library value (written with the first name when it has none) names the current library,
// which moves to position 1. Builds Library > Open and Library > Delete.
void BuildLibraryMenu(Program& program);
// "EmergencyLib.lst" in the Libraries folder: one line per texture, the texture's full path.
Status WriteEmergencyLibraryList(Program& program);
// Languages folder: "*.lan"; the current language is the last whose name without ".lan" equals the
// store's language name (1 when none does). Builds Tools > Language.
void BuildLanguageMenu(Program& program);

// The full path the emergency source picture is written to: TEMP + "/" + kEmergencyPictureName.
std::filesystem::path EmergencyPicturePath(const Folders& folders);

// File > New: the open dialog in the pictures folder. A picture already in the list is switched to;
// a new one goes in front (the eighth drops out), the list is written to the store (never the
// emergency picture) and the picture becomes the source.
void OpenSourcePicture(Program& program);
void NewSource(Program& program, Control* sender);

// Handler of the File > Open items: the clicked item's picture becomes the current source (its
// position and path current, the picture opened; a picture that cannot be opened is reported),
// then PromoteRecentFile.
void RecentFileChange(Program& program, Control* sender);
// Moves the current picture (at the current position k) to the front of the list, shifting
// pictures 1..k-1 down, recaptions File > Open and writes the list to the store. Does nothing
// before the window's first activation.
void PromoteRecentFile(Program& program);

}  // namespace tessarik
