// The first Start with the built-in library asks where the tiles come from; each answer is followed
// as a user at the window gives it (ScriptedHost answers the question and the folder chooser).
#include "ui/TileSourceOffer.h"

#include <gtest/gtest.h>

#include "imaging/PictureIO.h"
#include "persistence/SettingsStore.h"
#include "persistence/StartLists.h"
#include "ui/SaveResult.h"
#include "support/ProgramFixture.h"

namespace tessarik {
namespace {

namespace fs = std::filesystem;

class TileSourceOfferTest : public testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    // A fresh installation: the built-in library of the three textures is the one in use.
    ASSERT_TRUE(LoadLibrary(P(), kEmergencyLibraryName).ok());
    ASSERT_TRUE(BuiltInLibraryInUse(P()));
    ASSERT_EQ(P().library.TileCount, 3);
    host.ClearRecords();
  }

  // A folder of the user's pictures, kept in a subfolder by event, as people keep them.
  fs::path MakePicturesFolder() {
    const fs::path folder = home / "Photos";
    fs::create_directories(folder / "Summer");
    for (int i = 0; i < 4; ++i) {
      const Bitmap32 picture(48, 32, Pixel32{uint8_t(40 * i), 120, uint8_t(200 - 40 * i), 255});
      EXPECT_TRUE(WriteJpeg(folder / "Summer" / ("IMG_" + std::to_string(i) + ".jpg"), picture, 90, 72).ok());
    }
    return folder;
  }

  void Start() { StartClick(P(), &C().info.StartBtn); }
  bool Ran() { return !host.progressTexts.empty(); }
  int StoredOffered() {
    int value = 0;
    if (P().store.OpenKey(kMainKey)) {
      value = P().store.ReadInteger("TilesOffered").value_or(0);
      P().store.CloseKey();
    }
    return value;
  }
};

TEST_F(TileSourceOfferTest, TilesCutFromThePictureAreTickedAndTheRunGoesOn) {
  host.choiceAnswers = {static_cast<int>(TileSourceChoice::TilesFromPicture)};
  Start();
  ASSERT_EQ(host.choiceRequests.size(), 1u);
  const ChoiceRequest& asked = host.choiceRequests[0];
  EXPECT_NE(asked.text.find("built-in textures"), std::string::npos) << asked.text;
  EXPECT_EQ(asked.choices, (std::vector<std::string>{"A library of my pictures...", "Tiles from this picture",
                                                     "The built-in textures"}));
  EXPECT_TRUE(C().special.MosaCkBox.checked);
  EXPECT_TRUE(Ran());
  EXPECT_TRUE(P().job.mosaicComplete);
  EXPECT_EQ(StoredOffered(), 1);

  // Answered once, never asked again, even with the textures in use once more.
  C().special.MosaCkBox.checked = false;
  host.ClearRecords();
  Start();
  EXPECT_TRUE(host.choiceRequests.empty());
  EXPECT_TRUE(Ran());
}

TEST_F(TileSourceOfferTest, ALibraryOfTheChosenFolderBecomesTheOneInUse) {
  const fs::path folder = MakePicturesFolder();
  host.choiceAnswers = {static_cast<int>(TileSourceChoice::LibraryOfFolder)};
  host.folderAnswers = {folder.string()};
  Start();
  ASSERT_EQ(host.folderDialogs.size(), 1u);
  EXPECT_EQ(host.folderDialogs[0].initialFolder, P().folders.pictures.string());
  // Named after the folder, its subfolders' pictures included; current, ticked and stored.
  EXPECT_EQ(P().library.name, "Photos.lst");
  EXPECT_EQ(P().library.TileCount, 4);
  EXPECT_FALSE(BuiltInLibraryInUse(P()));
  EXPECT_EQ(P().lists.currentLibraryFile, "Photos.lst");
  EXPECT_EQ(C().menu.LibraryOpenMenu.CheckedPosition(), 2);
  std::string stored;
  if (P().store.OpenKey(kMainKey)) {
    stored = P().store.ReadString("Library");
    P().store.CloseKey();
  }
  EXPECT_EQ(stored, "Photos.lst");
  EXPECT_FALSE(C().special.MosaCkBox.checked);
  EXPECT_TRUE(P().job.mosaicComplete);
  EXPECT_EQ(StoredOffered(), 1);

  // A second folder of that name gets a name of its own.
  host.choiceAnswers = {static_cast<int>(TileSourceChoice::LibraryOfFolder)};
  host.folderAnswers = {folder.string()};
  ASSERT_TRUE(LoadLibrary(P(), kEmergencyLibraryName).ok());
  StoreMainValue(P(), "TilesOffered", 0);
  Start();
  EXPECT_EQ(P().library.name, "Photos 2.lst");
}

TEST_F(TileSourceOfferTest, TheBuiltInTexturesAreKeptWhenChosen) {
  host.choiceAnswers = {static_cast<int>(TileSourceChoice::BuiltInTextures)};
  Start();
  EXPECT_EQ(host.choiceRequests.size(), 1u);
  EXPECT_FALSE(C().special.MosaCkBox.checked);
  EXPECT_TRUE(BuiltInLibraryInUse(P()));
  EXPECT_TRUE(Ran());
  EXPECT_EQ(StoredOffered(), 1);
}

// Cancelling the question or the folder chooser, or a folder without pictures, starts nothing and
// keeps the question for the next Start.
TEST_F(TileSourceOfferTest, NoRunAndAskedAgainAfterACancelOrAFailedLibrary) {
  const fs::path empty = home / "Empty";
  fs::create_directories(empty);
  struct Case {
    const char* name;
    std::optional<int> choice;
    std::optional<std::string> folder;
    size_t errors;
  } cases[] = {
      {"question cancelled", std::nullopt, std::nullopt, 0},
      {"chooser cancelled", static_cast<int>(TileSourceChoice::LibraryOfFolder), std::nullopt, 0},
      {"folder without pictures", static_cast<int>(TileSourceChoice::LibraryOfFolder), empty.string(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.ClearRecords();
    host.choiceAnswers = {c.choice};
    if (c.folder) host.folderAnswers = {*c.folder};
    Start();
    EXPECT_EQ(host.choiceRequests.size(), 1u);
    EXPECT_FALSE(Ran());
    EXPECT_EQ(host.messages.size(), c.errors);
    EXPECT_TRUE(BuiltInLibraryInUse(P()));
    EXPECT_EQ(StoredOffered(), 0);
    EXPECT_EQ(ListLibraries(folders), std::vector<std::string>{kEmergencyLibraryName});
  }
}

TEST_F(TileSourceOfferTest, NotAskedWithTilesFromThePictureOrAnotherLibrary) {
  C().special.MosaCkBox.checked = true;
  Start();
  EXPECT_TRUE(host.choiceRequests.empty());
  EXPECT_TRUE(Ran());

  C().special.MosaCkBox.checked = false;
  MakeFlatLibrary(16, 16);
  host.ClearRecords();
  Start();
  EXPECT_TRUE(host.choiceRequests.empty());
  EXPECT_TRUE(Ran());
}

}  // namespace
}  // namespace tessarik
