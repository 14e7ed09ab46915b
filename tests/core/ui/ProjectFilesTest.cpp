#include "ui/ProjectFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "imaging/Artwork.h"
#include "imaging/MaskPictures.h"
#include "persistence/IniFile.h"
#include "support/ProgramFixture.h"
#include "persistence/ProjectFormat.h"
#include "ui/StartLists.h"
#include "job/MaskHandlers.h"

namespace tessarik {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;  // "..."s keeps the zero bytes and no more
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// Snapshot values that are derived rather than set, and so are not applied back.
bool Derived(int n) { return n == 2 || n == 6 || n == 11 || n == 12 || n == 13; }

class ProjectFilesTest : public testing::ProgramFixture {
 protected:
  ProjectFilesTest() { startLists_ = false; }

  void SetUp() override {
    ProgramFixture::SetUp();
    P().folders.temp = home / "tmp";
    P().folders.languages = home / "languages";
    WriteFileBytes(P().folders.textures / "t_Linen.jpg", "not a picture");
    WriteFileBytes(P().folders.textures / "t_Paper.jpg", "not a picture");
  }
  fs::path Projects() { return P().folders.projects; }
  MenuList& Menu() { return C().menu.ProjectOpenMenu; }
  // Builds the start lists with the default project in place, so no message is shown.
  void StartWithDefault() {
    BuildTextureList(P());
    C().masks.TxtCombo.SetItemIndex(0);
    P().settings.snapshot = TakeSnapshot(P());  // as the start takes one
    ASSERT_TRUE(WriteProjectFile(Projects() / kDefaultProjectName, CurrentProjectValues(P())).ok());
    BuildStartLists(P());
    ASSERT_TRUE(host.messages.empty());
  }
  void Save(const fs::path& file) {
    host.fileAnswers.push_back(file.string());
    ProjectOpenOrSave(P(), &C().menus.Saveproject1);
  }
  void OpenItem(int position) { ProjectOpenOrSave(P(), &Menu().Item(position)); }
};

TEST_F(ProjectFilesTest, DefaultProjectIsFoundInAnyLetterCase) {
  for (const std::string name : {"Default.tpr", "DEFAULT.TPR", "default.Tpr"}) {
    SCOPED_TRACE(name);
    fs::remove_all(Projects());
    fs::create_directories(Projects());
    WriteFileBytes(Projects() / "Animals.tpr", "[Project]\nVar1=30\n");
    WriteFileBytes(Projects() / name, "[Project]\nVar1=40\n");
    WriteFileBytes(Projects() / "notes.txt", "");
    host.messages.clear();
    BuildProjectMenu(P());
    EXPECT_TRUE(host.messages.empty());
    ASSERT_EQ(P().lists.projects.size(), 2u);
    const int position = P().lists.currentProject;
    ASSERT_GE(position, 1);
    EXPECT_EQ(P().lists.projects[static_cast<size_t>(position - 1)], name);
    EXPECT_EQ(Menu().CheckedPosition(), position);
    EXPECT_EQ(Menu().Item(position).caption, NumberedCaption(position, StripExtension(name)));
    // No second default was written beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(Projects()), fs::directory_iterator()), 3);
  }
}

TEST_F(ProjectFilesTest, MissingDefaultIsWrittenFromTheDesignedSettingsAfterTheMessage) {
  const SettingsSnapshot designed = TakeSnapshot(P());
  WriteFileBytes(Projects() / "Zebra.tpr", "[Project]\nVar1=30\n");
  BuildProjectMenu(P());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "T307");
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);

  Result<IniFile> file = IniFile::Load(Projects() / "Default.tpr");
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file->Keys("Project").size(), 75u);
  for (int n = 1; n <= 59; ++n) EXPECT_EQ(file->ReadInteger("Project", "Var" + std::to_string(n), -999), designed[n]) << n;
  EXPECT_EQ(file->ReadString("Project", "Var75"), "0");
  EXPECT_EQ(Menu().Captions(), (std::vector<std::string>{" 1.  Default", " 2.  Zebra"}));
  EXPECT_EQ(P().lists.currentProject, 1);
  EXPECT_EQ(Menu().CheckedPosition(), 1);
}

TEST_F(ProjectFilesTest, DefaultWrittenDuringTheStartKeepsTheFirstTextureChosen) {
  // The start writes a missing default project while it builds the lists: the texture list has
  // chosen its first entry by then, so the project does not store "no texture".
  BuildStartLists(P());
  Result<IniFile> file = IniFile::Load(Projects() / "Default.tpr");
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file->ReadInteger("Project", "Var52", -999), 0);
  EXPECT_EQ(C().masks.TxtCombo.itemIndex, 0);
}

TEST_F(ProjectFilesTest, DefaultThatCannotBeWrittenIsReportedOnce) {
  fs::remove_all(Projects());
  WriteFileBytes(Projects(), "a file where the folder should be");
  BuildProjectMenu(P());
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].text, "T307");
  EXPECT_EQ(host.messages[1].icon, MessageIcon::Error);
  EXPECT_NE(host.messages[1].text.find("Default.tpr"), std::string::npos) << host.messages[1].text;
  EXPECT_EQ(P().lists.currentProject, 0);
  EXPECT_EQ(Menu().Count(), 0);
  ProjectFileAction(P(), ProjectMode::Open);  // nothing current: nothing happens
  EXPECT_EQ(host.messages.size(), 2u);
}

// Every setting of the snapshot moved away from its designed value, saved, reset and opened again.
// Random grid and adaptive patterns exclude each other, as do the pattern radio buttons, so two
// files between them move every value.
TEST_F(ProjectFilesTest, SettingsSurviveTheRoundTripThroughAProjectFile) {
  StartWithDefault();
  const SettingsSnapshot designed = TakeSnapshot(P());
  struct Case {
    const char* file;
    RadioButton* pattern;
    bool adaptive;
  } cases[] = {{"Circles.tpr", &C().pattern.Radio2, false}, {"Spiral.tpr", &C().pattern.Radio3, true}};
  std::array<bool, 60> moved{};

  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ProjectOpenOrSave(P(), &C().menus.Resettodefault1);
    ASSERT_EQ(TakeSnapshot(P()), designed);
    MoveEveryControl(*c.pattern, c.adaptive);
    // The mask options as a user's clicks leave them (opening a project does the same): the first
    // file uses one mask with its rotation options, the second a mask set, which hides them.
    C().masks.MaskBox.checked = true;
    C().masks.MultiChk.checked = c.adaptive;
    MaskGroupShow(P(), nullptr);
    P().settings.backgroundColor = MakeColor(12, 34, 56);
    // Applying once settles the values that depend on others (ranges of the paper class).
    ApplySnapshot(P(), TakeSnapshot(P()));
    const SettingsSnapshot changed = TakeSnapshot(P());
    for (int n = 1; n <= 59; ++n) moved[n] = moved[n] || changed[n] != designed[n];

    Save(Projects() / c.file);
    ASSERT_TRUE(host.messages.empty());
    EXPECT_EQ(host.fileDialogs.back().initialFolder, Projects().string());
    EXPECT_EQ(host.fileDialogs.back().defaultExtension, ".tpr");
    EXPECT_TRUE(host.fileDialogs.back().confirmOverwrite);

    ProjectOpenOrSave(P(), &C().menus.Resettodefault1);
    EXPECT_EQ(TakeSnapshot(P()), designed);
    OpenItem(Menu().Count());
    EXPECT_EQ(TakeSnapshot(P()), changed);
    EXPECT_EQ(P().lists.currentProject, Menu().Count());
  }
  for (int n = 1; n <= 59; ++n)
    if (!Derived(n)) {
      EXPECT_TRUE(moved[n]) << "value " << n << " was never moved";
    }
}

// A project file as the program has always written it, every setting moved off the designed
// ones: opening it gives each control the value of its own number, taking the snapshot again gives
// the file's values, and saving it writes the same bytes.
TEST_F(ProjectFilesTest, EarlierProjectFileReadsBackIdentically) {
  StartWithDefault();
  const ProjectValues stored{{0,
      99, 297, 9, 7, 5, 30, 99, 99, 11, 159, 99, 74, 13, 1, 49, 9, 19, 9, 1, 19, 0, 1, 0, 1, 1, 0,
      1, 1, 143, 0, 1, 1, 0, 0, 0, 1, 0, 1, 0, 179, 179, 99, 149, 0, 19, 99, 99, 35, 49, 0, 1, 1,
      1012034056, 1, 0, 0, 5, 9, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -3}};
  std::string text = "[Project]\n";
  for (int n = 1; n <= kProjectValueCount; ++n) text += "Var" + std::to_string(n) + "=" + std::to_string(stored[n]) + "\n";
  WriteFileBytes(Projects() / "Earlier.tpr", text);
  BuildProjectMenu(P());
  ASSERT_EQ(P().lists.projects[1], "Earlier.tpr");
  OpenItem(2);

  // The file's numbers of the controls (the others are derived, or the colour).
  const char* const kControls[60] = {
      nullptr,         "CellsizeBar",   nullptr,         "QBar",          "DistBar",        nullptr,
      nullptr,         "RandomBar",     "DensityBar",    "ShiftBar",      "ShapeBar",       nullptr,
      nullptr,         nullptr,         "RandBox",       "AmountBar",     "ShadeDepthBar",  "ColzBar",
      "ShadeSizeBar",  "HighQBox",      "BlendBar",      "ShadBox",       "ColBox",         "BlendBox",
      "MaskBox",       "OverBox",       "GridBox",       "MethodBox",     "MosaCkBox",      "MosBar",
      "RandSeqBox",    "RotMaskBox",    "ResMaskBox",    "AutoBox",       "SingleBox",      "LumBox",
      "BackgroundBox", "Radio1",        "Radio2",        "Radio3",        "AngBar1",        "AngBar2",
      "AngBar3",       "MaskSizeBar",   "TransBar3",     "SizeBar3",      "CircAmountBar",  "CircDensityBar",
      "CircBalanceBar", "CircAngleBar", "AltBox",        "BlurBox",       "TxtCombo",       nullptr,
      "PaperBox",      "MultiChk",      "RedrawBox",     "NestBar",       "AccuBar",        "SmartRB"};
  for (int n = 1; n <= 59; ++n) {
    if (kControls[n] == nullptr) continue;
    const Control* control = P().registry.Find(kControls[n]);
    ASSERT_NE(control, nullptr) << kControls[n];
    EXPECT_EQ(ControlValue(*control), stored[n]) << kControls[n] << " (Var" << n << ")";
  }
  EXPECT_EQ(C().pattern.ShiftBar.max, stored[13]);
  EXPECT_EQ(P().settings.backgroundColor, MakeColor(12, 34, 56));

  const SettingsSnapshot taken = TakeSnapshot(P());
  for (int n = 1; n <= 59; ++n) EXPECT_EQ(taken[n], stored[n]) << "Var" << n;
  Save(Projects() / "Again.tpr");
  EXPECT_EQ(ReadFileBytes(Projects() / "Again.tpr"), text);
}

// Opening a project brings the masks group into line with its mask options: the rotation and
// resize options show only with a single mask or overlay, and are cleared when they hide.
TEST_F(ProjectFilesTest, OpeningAProjectShowsOrHidesTheMaskOptions) {
  StartWithDefault();
  struct Case { const char* file; int maskBox, multiChk; int height; bool rotate; } cases[] = {
      {"Multi.tpr", 1, 1, kMasksGroupClosedHeight, false},
      {"Single.tpr", 1, 0, kMasksGroupOpenHeight, true},
      {"None.tpr", 0, 0, kMasksGroupClosedHeight, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFileBytes(Projects() / c.file, "[Project]\nVar24=" + std::to_string(c.maskBox) + "\nVar25=0\nVar31=1\nVar55=" +
                                           std::to_string(c.multiChk) + "\n");
    BuildProjectMenu(P());
    const auto item = std::find(P().lists.projects.begin(), P().lists.projects.end(), c.file);
    ASSERT_NE(item, P().lists.projects.end());
    C().masks.MasksGroup.height = 0;
    OpenItem(static_cast<int>(item - P().lists.projects.begin()) + 1);
    EXPECT_EQ(C().masks.MasksGroup.height, c.height);
    EXPECT_EQ(C().masks.RotMaskBox.checked, c.rotate);
  }
}

// A file given on the command line: a project anywhere (in any letter case) is applied with its
// mask options shown, a picture becomes the source, a missing project is reported and changes nothing.
TEST_F(ProjectFilesTest, GivenFileIsAppliedAsAProjectOrOpenedAsTheSource) {
  StartWithDefault();
  const fs::path elsewhere = home / "elsewhere";
  fs::create_directories(elsewhere);
  WriteFileBytes(elsewhere / "Portrait.TPR", "[Project]\nVar24=1\nVar25=0\nVar31=1\nVar55=0\n");
  OpenGivenFile(P(), (elsewhere / "Portrait.TPR").string());
  EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
  EXPECT_TRUE(C().masks.MaskBox.checked);
  EXPECT_EQ(C().masks.MasksGroup.height, kMasksGroupOpenHeight);

  OpenGivenFile(P(), (elsewhere / "Gone.tpr").string());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("Gone.tpr"), std::string::npos) << host.messages[0].text;
  EXPECT_TRUE(C().masks.MaskBox.checked);

  const fs::path picture = elsewhere / "photo.jpg";
  ASSERT_TRUE(WriteArtworkFile("Emergency", picture).ok());
  OpenGivenFile(P(), picture.string());
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(P().lists.currentSourcePath, picture.string());
  EXPECT_GT(P().source.picture.Width(), 0);
}

TEST_F(ProjectFilesTest, MissingOrUnreadableKeysKeepTheListsPresentValues) {
  StartWithDefault();
  ProjectFileAction(P(), ProjectMode::Open);
  const SettingsSnapshot before = TakeSnapshot(P());
  ASSERT_NE(before[1], 40);
  WriteFileBytes(Projects() / "Small.tpr", "[Project]\nVar1=40\nVar3=eight\nVar7=\n");
  BuildProjectMenu(P());
  const int small = 2;
  ASSERT_EQ(P().lists.projects[small - 1], "Small.tpr");

  OpenItem(small);
  EXPECT_EQ(C().quality.CellsizeBar.position, 40);
  const SettingsSnapshot after = TakeSnapshot(P());
  for (int n = 1; n <= 59; ++n) {
    if (n != 1 && !Derived(n)) {
      EXPECT_EQ(after[n], before[n]) << n;
    }
  }
}

// A file with nothing usable (binary garbage, a text of another program, a project section without
// one number) opened as a project says so with its name, and the settings stay as they are.
TEST_F(ProjectFilesTest, AFileWithoutProjectSettingsIsNamedAndChangesNothing) {
  StartWithDefault();
  C().quality.CellsizeBar.SetPosition(77);
  const SettingsSnapshot before = TakeSnapshot(P());
  const std::string noSection = "The file is not a project file: it has no [Project] section";
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"Binary.tpr", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\x01\0Var1=40"s, noSection},
      {"Text.tpr", "Dear diary,\nVar1=40 is not a setting here.\n", noSection},
      {"Empty.tpr", "", noSection},
      {"NoNumber.tpr", "[Project]\nVar1=forty\nComment=mine\n",
       "The project file holds no settings: none of Var1 to Var75 is a number"},
  };
  for (const Case& c : cases) WriteFileBytes(Projects() / c.name, c.bytes);
  BuildProjectMenu(P());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto item = std::find(P().lists.projects.begin(), P().lists.projects.end(), c.name);
    ASSERT_NE(item, P().lists.projects.end());
    host.ClearRecords();
    OpenItem(static_cast<int>(item - P().lists.projects.begin()) + 1);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, c.message + ": " + (Projects() / c.name).string());
    EXPECT_EQ(TakeSnapshot(P()), before);
  }
}

TEST_F(ProjectFilesTest, ValuesBeyondTheSnapshotAndForeignLinesAreCarriedAlong) {
  StartWithDefault();
  WriteFileBytes(Projects() / "Carried.tpr",
                 "; kept comment\n[Project]\nVar60=7\nVar75=-3\nComment=mine\n[Notes]\nWho=me\n");
  BuildProjectMenu(P());
  OpenItem(1);  // Carried.tpr sorts first
  ASSERT_EQ(P().lists.projects[0], "Carried.tpr");

  Save(Projects() / "Copy.tpr");
  Save(Projects() / "Carried.tpr");  // over the file itself
  for (const char* name : {"Copy.tpr", "Carried.tpr"}) {
    SCOPED_TRACE(name);
    Result<IniFile> file = IniFile::Load(Projects() / name);
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file->ReadInteger("Project", "Var60", 0), 7);
    EXPECT_EQ(file->ReadInteger("Project", "Var75", 0), -3);
    EXPECT_EQ(file->ReadInteger("Project", "Var61", -1), 0);
    EXPECT_EQ(file->ReadInteger("Project", "Var1", 0), C().quality.CellsizeBar.position);
  }
  const std::string carried = ReadFileBytes(Projects() / "Carried.tpr");
  EXPECT_NE(carried.find("; kept comment"), std::string::npos);
  EXPECT_NE(carried.find("Comment=mine"), std::string::npos);
  EXPECT_NE(carried.find("[Notes]\nWho=me"), std::string::npos);
}

TEST_F(ProjectFilesTest, SavingTwiceUnderOneNameAddsTwoItems) {
  StartWithDefault();
  const int current = P().lists.currentProject;
  const fs::path elsewhere = home / "elsewhere";
  fs::create_directories(elsewhere);
  Save(elsewhere / "Mine.tpr");
  Save(elsewhere / "Mine.tpr");
  EXPECT_EQ(Menu().Captions(), (std::vector<std::string>{" 1.  Default", " 2.  Mine", " 3.  Mine"}));
  EXPECT_EQ(Menu().CheckedPosition(), 3);
  EXPECT_EQ(P().lists.currentProject, current);
  EXPECT_TRUE(fs::exists(elsewhere / "Mine.tpr"));

  // The item looks for its name in the Projects folder, where there is no such file.
  C().quality.CellsizeBar.SetPosition(77);
  OpenItem(2);
  EXPECT_EQ(C().quality.CellsizeBar.position, 77);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(ProjectFilesTest, CancelledOrFailedSaveAddsNothing) {
  StartWithDefault();
  host.fileAnswers.push_back(std::nullopt);
  ProjectOpenOrSave(P(), &C().menus.Saveproject1);
  EXPECT_EQ(Menu().Count(), 1);
  EXPECT_TRUE(host.messages.empty());

  Save(home / "no such folder" / "Lost.tpr");
  EXPECT_EQ(Menu().Count(), 1);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
  EXPECT_NE(host.messages[0].text.find("Lost.tpr"), std::string::npos) << host.messages[0].text;
}

TEST_F(ProjectFilesTest, GoneFilesOpenNothing) {
  StartWithDefault();
  C().quality.CellsizeBar.SetPosition(77);
  fs::remove(Projects() / kDefaultProjectName);
  ProjectOpenOrSave(P(), &C().menus.Resettodefault1);
  OpenItem(1);
  EXPECT_EQ(C().quality.CellsizeBar.position, 77);
  EXPECT_TRUE(host.messages.empty());
}

}  // namespace
}  // namespace tessarik
