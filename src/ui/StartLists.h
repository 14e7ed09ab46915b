// Building the lists the program shows at start (recent pictures, masks, textures, libraries,
// languages) from the data folders, and the handlers of the recent-picture menu.
#pragma once

#include <filesystem>
#include <string>

#include "core/Result.h"
#include "persistence/StartLists.h"

namespace tessarik {

struct Program;
struct Control;
struct Folders;

// Builds every list at start, in this order: LoadRecentFiles, BuildMaskAndTextureLists,
// BuildLibraryMenu, BuildProjectMenu, BuildLanguageMenu. The window applies WinView itself.
void BuildStartLists(Program& program);
// BuildMaskList and BuildTextureList; then MskCombo and TxtCombo select the current mask and
// texture (without running their handlers). The default project's values depend on these lists.
void BuildMaskAndTextureLists(Program& program);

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

// The full path the emergency source picture is written to: the private temporary folder +
// "/" + kEmergencyPictureName.
std::filesystem::path EmergencyPicturePath(const Folders& folders);

// File > New: the open dialog in the pictures folder. A picture already in the list is switched to;
// a new one goes in front (the eighth drops out), the list is written to the store (never the
// emergency picture) and the picture becomes the source.
void OpenSourcePicture(Program& program);
// The picture at `path` becomes the source as one chosen in File > New's dialog does (put first in
// the recent pictures, or moved there when it is among them): a file dropped on the window.
void OpenSourceFile(Program& program, const std::string& path);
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
