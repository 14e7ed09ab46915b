// The Library menu and its windows: the library creation window (folder scan, analysis, resize
// options, name prompt, resized copies, creating the library), the merge window, deleting a
// library, the library information box, and the Library > Open and Library > Delete lists, which
// follow the Libraries folder.
//
// Only one library window (creation or merge) is open at a time. The folder tree of the creation
// window is the front end's; it tells a change of folder with ChangeLibraryFolder.
#pragma once

#include <ctime>
#include <string>

namespace tessarik {

struct Program;
struct Control;

// Library > New (Create1) opens the creation window; its Exit button (LibCancelBtn) closes it.
void ShowNewLibraryForm(Program& program, Control* sender);

// The creation window's folder tree chose `folder`: it is scanned unless it is the folder last
// scanned (with the same SubBox) or a scan is in progress.
void ChangeLibraryFolder(Program& program, const std::string& folder);

// AnaDirBtn starts the analysis (scan, then the sizes of all pictures) or stops it; AddLibBtn asks
// for the new library's name; SubBox scans the folder again.
void LibraryMgtControls(Program& program, Control* sender);

// LibResizeBar and LibRatioBar: the copies' size in Label26 and the shape preview LibPic32.
void ChangeLibSize(Program& program, Control* sender);

// The name prompt's OK: checks the name, asks before replacing a library, then creates the library
// at once or, with LibResizeBox checked, after the folder chooser and the resized copies.
void ActuallyAddNewLib(Program& program, const std::string& name);
// The folder chooser's OK: resized copies of the pictures into `folder`, then the library of them.
void ActuallyAddNewFolderLib(Program& program, const std::string& name, const std::string& folder);

// Library > Merge libraries (Mergelibraries1) opens the merge window; MergeCancelBtn closes it.
void ShowMergeLibraryForm(Program& program, Control* sender);
// MergeLibBtn: the two chosen libraries become one under the name in NewLibEdit.
void MergeTwoLibs(Program& program, Control* sender);

// The items of Library > Delete: deletes that library's files after a question (not the last one).
void DeleteLibrary(Program& program, Control* sender);

// Library > Library info: name, folder, tile count and the list file's date of the current library.
void ShowLibInfo(Program& program, Control* sender);

// Library > Open and Library > Delete from the Libraries folder as it is now: libraries still
// there keep their places, new ones are appended, deleted ones leave; the current library stays
// checked (none when its files are gone). The window runs it whenever one of the two menus opens.
void RefreshLibraryMenus(Program& program);

// "dddd, d mmmm yyyy, hh:mm" of `time` in the user's locale (the library information's date).
std::string LibraryDateText(std::time_t time);

// Binds the handlers above to their controls and menus.
void RegisterLibraryHandlers(Program& program);

}  // namespace tessarik
