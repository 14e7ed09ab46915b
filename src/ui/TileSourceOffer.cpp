/*
 * Asks once where the tiles of a new user's mosaic come from and carries out the answer.
 * OfferOwnTiles checks the library in use, the MosaCkBox tick and the stored TilesOffered value,
 * puts the question through the host, and for the folder answer builds a library with
 * MakeLibraryOfFolder under a name from FreeLibraryName. The answer is stored only after it has
 * been carried out, so a cancelled dialog or a failed library leaves the question to come again.
 */
#include "ui/TileSourceOffer.h"

#include <filesystem>
#include <optional>
#include <string>

#include "core/Format.h"
#include "job/LibraryLoad.h"
#include "job/MosaicSettings.h"
#include "job/Program.h"
#include "library/LibraryMgt.h"
#include "persistence/OwnTexts.h"
#include "persistence/SettingsStore.h"
#include "persistence/StartLists.h"
#include "ui/LibraryMaintenance.h"
#include "ui/MainProgram.h"

namespace tessarik {

namespace fs = std::filesystem;

namespace {

// The value under the main key that marks the question as answered; a missing value reads as 0.
constexpr char kOfferedValue[] = "TilesOffered";
// Names are tried up to base + " 99". After that the last name tried is used as it is.
constexpr int kMaxNameTries = 99;

bool AnsweredBefore(Program& program) {
  SettingsStore& store = program.store;
  bool answered = false;
  if (store.OpenKey(kMainKey)) {
    answered = store.ReadInteger(kOfferedValue).value_or(0) != 0;
    store.CloseKey();
  }
  return answered;
}

// The new library's name: the folder's own name, with " 2", " 3", ... while that name is taken.
std::string FreeLibraryName(const Program& program, const fs::path& folder) {
  std::string base = folder.filename().string();
  // A folder path ending in a separator has an empty file name, so the parent's name is used
  // instead: "Photos/" gives "Photos".
  if (base.empty()) base = folder.parent_path().filename().string();
  if (base.empty() || !CheckLibraryName(base)) base = "My pictures";
  std::string name = base;
  // Example: with "Photos" and "Photos 2" taken, n = 2 and n = 3 are tried in turn, and the result
  // is "Photos 3".
  for (int n = 2; n <= kMaxNameTries && !FindLibraryIgnoringCase(program.folders, name).empty(); ++n)
    name = Format("%s %d", base.c_str(), n);
  return name;
}

bool MakeLibraryOfFolder(Program& program) {
  FolderDialogRequest request;
  request.title = program.texts.Own(OwnText::OwnTilesFolderTitle);
  request.initialFolder = program.folders.pictures.string();
  const std::optional<std::string> chosen = program.host.ChooseFolder(request);
  if (!chosen) return false;
  const fs::path folder(*chosen);
  CreateOptions options;
  options.subfolders = true;  // a pictures folder keeps its photos in folders by year or event
  Result<LibraryInfo> created = CreateLibraryFromFolder(program, folder, FreeLibraryName(program, folder), options);
  if (!created) {
    ShowError(program.host, created.error());
    // The menus are refreshed on failure too, since the folder may have changed before the
    // creation failed.
    RefreshLibraryMenus(program);
    return false;
  }
  program.lists.currentLibraryFile = ListFileName(created->name);
  RefreshLibraryMenus(program);
  // Stored as the library of the next start.
  StoreMainValue(program, "Library", program.lists.currentLibraryFile);
  // The new library makes any earlier tile candidates stale.
  program.job.candidatesValid = false;
  QualityChange(program, nullptr);  // the ratio of cells to tiles
  return true;
}

}  // namespace

bool BuiltInLibraryInUse(const Program& program) { return program.library.name == kEmergencyLibraryName; }

bool OfferOwnTiles(Program& program) {
  MainControls& c = program.controls;
  // Each of these cases skips the question and lets the run go on.
  if (!BuiltInLibraryInUse(program) || c.special.MosaCkBox.checked || AnsweredBefore(program)) return true;
  const std::string& language = program.texts.Language();
  ChoiceRequest request;
  request.text = program.texts.Own(OwnText::OwnTilesQuestion);
  request.choices = {OwnWordIn(language, "A library of my pictures..."), OwnWordIn(language, "Tiles from this picture"),
                     OwnWordIn(language, "The built-in textures")};
  request.defaultChoice = static_cast<int>(TileSourceChoice::TilesFromPicture);
  const std::optional<int> answer = program.host.AskChoice(request);
  // A dismissed question returns false and leaves the stored value unset.
  if (!answer) return false;
  switch (static_cast<TileSourceChoice>(*answer)) {
    case TileSourceChoice::LibraryOfFolder:
      if (!MakeLibraryOfFolder(program)) return false;
      break;
    case TileSourceChoice::TilesFromPicture:
      c.special.MosaCkBox.checked = true;
      break;
    case TileSourceChoice::BuiltInTextures:
      break;
  }
  // Reached only after the choice has been carried out, because a failed library returned above.
  StoreMainValue(program, kOfferedValue, 1);
  return true;
}

}  // namespace tessarik
