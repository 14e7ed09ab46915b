/*
 * Fills the start lists in program.lists (recent pictures, masks, textures, libraries, languages)
 * from the settings store and the data folders, and keeps the recent-picture list, File > Open and
 * the store's Files key in step. Menus and the current-position fields count from 1 while the
 * vectors count from 0, so positions are converted with +1 or -1 throughout. When no recent
 * picture, mask or texture is found, a built-in file is written, its name becomes the list's one
 * entry and lists.emergency is set. Choosing a picture runs RecentFileChange, which moves it to
 * the front through PromoteRecentFile and StoreRecentFiles before opening it.
 */
#include "ui/StartLists.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "core/AtomicFile.h"
#include "core/FolderListing.h"
#include "core/Format.h"
#include "imaging/PictureIO.h"
#include "imaging/SourcePicture.h"
#include "job/SourceHandlers.h"
#include "library/LibraryMgt.h"
#include "imaging/Artwork.h"
#include "ui/ProjectFiles.h"
#include "job/Program.h"
#include "ui/SaveResult.h"

namespace tessarik {

namespace fs = std::filesystem;

namespace {

// The names of the files in `folder` that begin with `prefix` (without regard to case) and have
// the extension `extension`, in byte order. A missing folder has none.
std::vector<std::string> FindFiles(const fs::path& folder, const std::string& prefix, std::string_view extension) {
  // Only the extension is matched by the listing; the prefix test follows on lowered copies, so
  // "O32_x.PNG" passes for prefix "o32_".
  std::vector<std::string> names = FileNamesWithExtension(folder, {extension});
  const std::string lowerPrefix = Lower(prefix);
  // An empty prefix keeps every name, since any string starts with "".
  std::erase_if(names, [&](const std::string& name) { return !Lower(name).starts_with(lowerPrefix); });
  return names;
}

bool FileExists(const std::string& path) {
  std::error_code error;
  // An empty path counts as absent. A filesystem error reads as false, so a stored path that
  // cannot be checked is dropped like a vanished file.
  return !path.empty() && fs::is_regular_file(path, error);
}

// The names without their extensions, as the combo boxes show them.
std::vector<std::string> Stems(const std::vector<std::string>& names) {
  std::vector<std::string> stems;
  for (const std::string& name : names) stems.push_back(StripExtension(name));
  return stems;
}

std::string FileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

// An exact string comparison with the emergency path, so another spelling of the same file does
// not match.
bool IsEmergencyPicture(const Program& program, const std::string& path) {
  return path == EmergencyPicturePath(program.folders).string();
}

// Captions File > Open from the list, checks item 1 and writes the list to the store's Files key
// (the emergency picture is never stored).
void StoreRecentFiles(Program& program) {
  StartLists& lists = program.lists;
  MenuList& menu = program.controls.menu.FileOpenMenu;
  // The emergency picture is removed from the list itself, not only kept out of the store, so the
  // menu below loses it too.
  std::erase_if(lists.recentFiles, [&](const std::string& path) { return IsEmergencyPicture(program, path); });
  const int count = static_cast<int>(lists.recentFiles.size());
  while (menu.Count() > count) menu.items.pop_back();
  while (menu.Count() < count) menu.Add("");
  // Item 1 is checked because every caller has just made the front entry current.
  menu.Check(1);
  // When the key cannot be opened, the captions are still updated; only the store is left as it
  // was.
  const bool storeOpen = program.store.OpenKey(kFilesKey);
  for (int i = 1; i <= count; ++i) {
    const std::string& path = lists.recentFiles[static_cast<size_t>(i - 1)];
    // Captions show only the file name, numbered by position, while the full path stays in the
    // list.
    menu.Item(i).caption = NumberedCaption(i, FileNameOf(path));
    if (storeOpen) (void)program.store.WriteString(Format("File_%d", i), path);
  }
  if (storeOpen) program.store.CloseKey();
}

}  // namespace

fs::path EmergencyPicturePath(const Folders& folders) { return folders.temp / kEmergencyPictureName; }

void LoadRecentFiles(Program& program) {
  StartLists& lists = program.lists;
  SettingsStore& store = program.store;
  // WinView is only stored here; the window applies it.
  if (store.OpenKey(kMainKey)) {
    lists.winView = store.ReadString("WinView");
    store.CloseKey();
  }

  lists.recentFiles.clear();
  if (store.OpenKey(kFilesKey)) {
    // Gaps are skipped, so the list closes up. For example, with File_1 and File_3 present and
    // File_2 missing, the list holds two paths, which StoreRecentFiles later writes as File_1 and
    // File_2.
    for (int n = 1; n <= kMaxRecentFiles; ++n) {
      const std::string name = Format("File_%d", n);
      if (!store.ValueExists(name)) continue;
      const std::string path = store.ReadString(name);
      // The value of a path that no longer names a regular file is deleted, so it is not read
      // again at the next start.
      if (FileExists(path)) lists.recentFiles.push_back(path);
      else (void)store.DeleteValue(name);
    }
    store.CloseKey();
  }

  if (lists.recentFiles.empty()) {
    lists.emergency = true;
    const fs::path file = EmergencyPicturePath(program.folders);
    // A picture that cannot be written still names the list's one entry: opening it then fails
    // like any vanished picture, and the window falls back on the built-in source. It is written
    // into a folder nobody else may enter, never into a shared one.
    if (MakePrivateFolder(program.folders.temp)) (void)WriteArtworkFile("Emergency", file);
    lists.recentFiles.push_back(file.string());
  }

  MenuList& menu = program.controls.menu.FileOpenMenu;
  menu.Clear();
  // The handler is bound before the items exist, so each item added below reaches
  // RecentFileChange.
  program.registry.BindMenu(menu, &RecentFileChange);
  for (size_t i = 0; i < lists.recentFiles.size(); ++i)
    menu.Add(NumberedCaption(static_cast<int>(i) + 1, FileNameOf(lists.recentFiles[i])));
  menu.Check(1);
  // Picture 1 becomes current without being opened here.
  lists.currentRecent = 1;
  lists.currentSourcePath = lists.recentFiles.front();
}

void BuildMaskList(Program& program) {
  StartLists& lists = program.lists;
  lists.masks.clear();
  // Each pair is a prefix and an extension, matched in this order. The order decides only which
  // entry is kept for a repeated name; the sort below fixes the final order.
  const std::pair<const char*, const char*> patterns[] = {
      {"o32_", ".png"}, {"o32_", ".bmp"}, {"a_", ".jpg"}, {"b_", ".jpg"}};
  for (const auto& [prefix, suffix] : patterns)
    for (const std::string& name : FindFiles(program.folders.masks, prefix, suffix))
      if (std::find(lists.masks.begin(), lists.masks.end(), name) == lists.masks.end()) lists.masks.push_back(name);
  // Sorted without regard to case. stable_sort leaves names that differ only in case in the order
  // they were found.
  std::stable_sort(lists.masks.begin(), lists.masks.end(),
                   [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
  if (lists.masks.empty()) {
    lists.emergency = true;
    (void)WriteArtworkFile("aMask", program.folders.masks / kEmergencyMaskName);
    // The name is listed even when the built-in file could not be written.
    lists.masks.push_back(kEmergencyMaskName);
  }
  // Position 1 matches the index 0 chosen in the combo box below.
  lists.currentMask = 1;
  program.controls.masks.MskCombo.SetItems(Stems(lists.masks));
  // The first entry is chosen at once: a default project written later in the start keeps a
  // chosen mask rather than none.
  program.controls.masks.MskCombo.SetItemIndex(0);
}

void BuildTextureList(Program& program) {
  StartLists& lists = program.lists;
  // An empty prefix, so every .jpg in the folder is a texture.
  lists.textures = FindFiles(program.folders.textures, "", ".jpg");
  if (lists.textures.empty()) {
    lists.emergency = true;
    (void)WriteArtworkFile("tMask", program.folders.textures / kEmergencyTextureName);
    lists.textures.push_back(kEmergencyTextureName);
  }
  lists.currentTexture = 1;
  program.controls.masks.TxtCombo.SetItems(Stems(lists.textures));
  program.controls.masks.TxtCombo.SetItemIndex(0);  // as for the masks
}

Status WriteEmergencyLibraryList(Program& program) {
  std::vector<std::string> paths;
  // Full paths, because the list file names its pictures, not names relative to any folder.
  for (const std::string& texture : program.lists.textures) paths.push_back((program.folders.textures / texture).string());
  std::error_code error;
  // A failure to create the folder is not reported here; it shows as the error of the write below.
  fs::create_directories(program.folders.libraries, error);
  return WriteListFile(program.folders.libraries / kEmergencyLibraryName, paths);
}

void BuildLibraryMenu(Program& program) {
  StartLists& lists = program.lists;
  SettingsStore& store = program.store;
  std::string stored;
  if (store.OpenKey(kMainKey)) {
    if (store.ValueExists("Library")) stored = store.ReadString("Library");
    store.CloseKey();
  }
  lists.libraries = FindFiles(program.folders.libraries, "", ".lst");
  if (lists.libraries.empty()) {
    // A failed write is shown and the start goes on, so the menus may end up empty.
    if (Status written = WriteEmergencyLibraryList(program); !written)
      ShowError(program.host, written.error());
    // The folder is listed again, so only a file that was actually written gets into the menu.
    lists.libraries = FindFiles(program.folders.libraries, "", ".lst");
  }
  // The first name is written only when the store has no Library value, so a stored choice is
  // never overwritten here.
  if (stored.empty() && !lists.libraries.empty() && store.OpenKey(kMainKey)) {
    (void)store.WriteString("Library", lists.libraries.front());
    store.CloseKey();
  }
  auto named = std::find(lists.libraries.begin(), lists.libraries.end(), stored);
  // A swap, not a rotation. For example, [A, B, C] with C stored becomes [C, B, A]. A stored name
  // that is not in the folder changes nothing, and the first file becomes current.
  if (named != lists.libraries.end()) std::iter_swap(lists.libraries.begin(), named);

  MenuList& open = program.controls.menu.LibraryOpenMenu;
  MenuList& remove = program.controls.menu.LibraryDeleteMenu;
  open.Clear();
  remove.Clear();
  for (size_t i = 0; i < lists.libraries.size(); ++i) {
    const std::string name = StripExtension(lists.libraries[i]);
    open.Add(NumberedCaption(static_cast<int>(i) + 1, name));
    remove.Add(name);
  }
  open.Check(1);
  // 0 marks "no library" when the folder holds none.
  lists.currentLibrary = lists.libraries.empty() ? 0 : 1;
  lists.currentLibraryFile = lists.libraries.empty() ? std::string() : lists.libraries.front();
}

void BuildLanguageMenu(Program& program) {
  StartLists& lists = program.lists;
  lists.languages = FindFiles(program.folders.languages, "", ".lan");
  lists.currentLanguage = lists.languages.empty() ? 0 : 1;
  for (size_t i = 0; i < lists.languages.size(); ++i)
    if (StripExtension(lists.languages[i]) == program.startup.language) lists.currentLanguage = static_cast<int>(i) + 1;
  MenuList& menu = program.controls.menu.LanguageMenu;
  menu.Clear();
  for (size_t i = 0; i < lists.languages.size(); ++i)
    menu.Add(NumberedCaption(static_cast<int>(i) + 1, StripExtension(lists.languages[i])));
  menu.Check(lists.currentLanguage);
}

void BuildMaskAndTextureLists(Program& program) {
  BuildMaskList(program);
  BuildTextureList(program);
  // The combos count from 0 and the current positions from 1, hence the -1.
  program.controls.masks.MskCombo.SetItemIndex(program.lists.currentMask - 1);
  program.controls.masks.TxtCombo.SetItemIndex(program.lists.currentTexture - 1);
}

void BuildStartLists(Program& program) {
  // Order matters: the masks and textures come before BuildProjectMenu, whose default project
  // takes its values from them.
  LoadRecentFiles(program);
  BuildMaskAndTextureLists(program);
  BuildLibraryMenu(program);
  BuildProjectMenu(program);
  BuildLanguageMenu(program);
}

void RecentFileChange(Program& program, Control* sender) {
  StartLists& lists = program.lists;
  MenuList& menu = program.controls.menu.FileOpenMenu;
  // The 1-based position of the clicked item. A sender that is not an item of this menu falls
  // outside the range and is ignored.
  const int position = menu.PositionOf(sender);
  if (position < 1 || position > static_cast<int>(lists.recentFiles.size())) return;
  // When KeepEditsOrGoOn returns false, nothing changes: the position, the check mark and the
  // source stay as they were.
  if (!KeepEditsOrGoOn(program)) return;
  lists.currentRecent = position;
  menu.Check(position);
  lists.currentSourcePath = lists.recentFiles[static_cast<size_t>(position - 1)];
  // The list is reordered and stored before the picture is opened, so a picture that fails to open
  // still moves to the front.
  PromoteRecentFile(program);
  if (Status opened = OpenSource(program, lists.currentSourcePath); !opened)
    ShowError(program.host, opened.error());
}

void PromoteRecentFile(Program& program) {
  StartLists& lists = program.lists;
  // Before the first activation the list keeps its stored order, so the start's own choice of
  // picture 1 writes nothing.
  if (!lists.windowActivated) return;
  const int k = lists.currentRecent;
  if (k < 1 || k > static_cast<int>(lists.recentFiles.size())) return;
  // Worked example with [A, B, C, D] and k = 3: j = 2 gives [A, B, B, D], j = 1 gives [A, A, B,
  // D], and the front then takes the current path, giving [C, A, B, D]. With k = 1 the loop does
  // nothing.
  for (int j = k - 1; j >= 1; --j) lists.recentFiles[static_cast<size_t>(j)] = lists.recentFiles[static_cast<size_t>(j - 1)];
  lists.recentFiles.front() = lists.currentSourcePath;
  StoreRecentFiles(program);
  lists.currentRecent = 1;
}

void OpenSourcePicture(Program& program) {
  FileDialogRequest request;
  request.title = "Open";
  request.filter = kPictureFilter;
  request.initialFolder = program.folders.pictures.string();
  const std::optional<std::string> chosen = program.host.ChooseOpenFile(request);
  // A cancelled dialog and an empty name both leave everything unchanged.
  if (!chosen || chosen->empty()) return;
  OpenSourceFile(program, *chosen);
}

void OpenSourceFile(Program& program, const std::string& path) {
  if (path.empty() || !KeepEditsOrGoOn(program)) return;
  const std::optional<std::string> chosen = path;
  StartLists& lists = program.lists;
  MenuList& menu = program.controls.menu.FileOpenMenu;
  // An exact match against the stored paths; another spelling of the same file counts as new.
  auto known = std::find(lists.recentFiles.begin(), lists.recentFiles.end(), *chosen);
  if (known != lists.recentFiles.end()) {
    // A known picture is switched to through its own menu item, as if the user had clicked it.
    RecentFileChange(program, &menu.Item(static_cast<int>(known - lists.recentFiles.begin()) + 1));
    return;
  }
  lists.recentFiles.insert(lists.recentFiles.begin(), *chosen);
  // The list keeps at most kMaxRecentFiles entries, so the oldest drops off the end.
  if (static_cast<int>(lists.recentFiles.size()) > kMaxRecentFiles) lists.recentFiles.resize(kMaxRecentFiles);
  StoreRecentFiles(program);
  lists.currentRecent = 1;
  lists.currentSourcePath = lists.recentFiles.front();
  // The new picture is at position 1, so PromoteRecentFile's shift does nothing and only writes
  // the list again before the picture is opened.
  RecentFileChange(program, &menu.Item(1));
}

void NewSource(Program& program, Control* /*sender*/) {
  if (KeepEditsOrGoOn(program)) OpenSourcePicture(program);
}

}  // namespace tessarik
