/*
 * Checks how language files fill the text table and how those texts reach control captions.
 * LoadLanguage only fills P().texts. ChangeLanguage also sets captions, refills the method box,
 * applies the print window texts and stores the language name. ApplyPrintWindowTexts applies the
 * print window captions by itself. The fixture points the languages folder at a temporary one, and
 * FullLanguage writes "<word><n>" into each entry n, so every caption can be traced back to its
 * entry. The LanguageFiles tests scan src/ for the entry numbers the program reads and require the
 * shipped English and German files to fill them.
 */
#include "persistence/LanguageRead.h"
#include "ui/Language.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

#include "persistence/IniFile.h"
#include "persistence/SettingsStore.h"
#include "support/ProgramFixture.h"
#include "support/TestSupport.h"

namespace tessarik {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;  // "..."s keeps the zero bytes and no more

// The repository's root, found from this file's own path (tests/core/persistence/...).
fs::path SourceRoot() { return fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path(); }

// A language file in which every readable entry n holds "<word><n>".
std::string FullLanguage(const std::string& word) {
  // The ranges match the reader: entries 322..349 belong to no section and are never read.
  struct Section { const char* name; int first, last; };
  const Section sections[] = {{"interface", 1, 179}, {"dynamic", 180, 217}, {"messages", 218, 321},
                              {"temporary", 350, 400}};
  std::string text;
  for (const Section& s : sections) {
    text += std::string("[") + s.name + "]\n";
    // Example: word "F", entry 13 gives the line "13=F13", which becomes StartBtn's caption
    // further on.
    for (int n = s.first; n <= s.last; ++n) text += std::to_string(n) + "=" + word + std::to_string(n) + "\n";
  }
  return text;
}

class LanguageReadTest : public testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    // Language files written by the tests go into this temporary folder, not the program's own.
    P().folders.languages = languages.Path();
  }
  void WriteLanguage(const std::string& name, const std::string& text) {
    testing::WriteFileBytes(languages / (name + ".lan"), text);
  }
  std::string Caption(const std::string& name) {
    Control* control = P().registry.Find(name);
    EXPECT_NE(control, nullptr) << name;
    if (control == nullptr) return "<none>";
    switch (control->Kind()) {
      case ControlKind::CheckBox: return static_cast<CheckBox*>(control)->caption;
      case ControlKind::RadioButton: return static_cast<RadioButton*>(control)->caption;
      case ControlKind::Label: return static_cast<Label*>(control)->caption;
      case ControlKind::MenuItem: return static_cast<MenuItem*>(control)->caption;
      case ControlKind::Panel: return static_cast<Panel*>(control)->caption;
      case ControlKind::TabSheet: return static_cast<TabSheet*>(control)->caption;
      case ControlKind::Button: return static_cast<Button*>(control)->caption;
      default: return "<no caption>";
    }
  }
  // The leading blanks PaddedControls gives a control; controls not listed get 0.
  int Blanks(const std::string& name) {
    for (const PaddedControl& p : PaddedControls()) {
      if (p.name == name) return p.blanks;
    }
    return 0;
  }

  testing::TempDir languages;
};

TEST_F(LanguageReadTest, KeyRules) {
  struct Case {
    const char* what;
    const char* file;
    int entry;
    const char* expected;
  };
  const Case cases[] = {
      {"section and key", "[interface]\n1=Add\n", 1, "Add"},
      {"section name in any case", "[InterFACE]\n1=Add\n", 1, "Add"},
      {"blanks around value trimmed", "[dynamic]\n  186  =   Ready now  \n", 186, "Ready now"},
      {"text after the first = kept", "[messages]\n218=a=b = c\n", 218, "a=b = c"},
      {"no escapes interpreted", "[messages]\n219=one\\r\\ntwo\n", 219, "one\\r\\ntwo"},
      {"UTF-8 passes through", "\xEF\xBB\xBF[interface]\n1=Bibliothek hinzuf\xC3\xBCgen\n", 1,
       "Bibliothek hinzuf\xC3\xBCgen"},
      {"leading zero fills nothing", "[dynamic]\n0180=Zero\n", 180, ""},
      {"sign fills nothing", "[dynamic]\n+180=Plus\n", 180, ""},
      {"missing key leaves the entry empty", "[interface]\n2=Set\n", 1, ""},
      {"key in another section", "[dynamic]\n1=Wrong place\n", 1, ""},
      {"entries 322..349 are never read", "[messages]\n322=Never\n", 322, ""},
      {"unknown section ignored", "[extra]\n5=No\n[interface]\n", 5, ""},
      {"temporary range", "[TEMPORARY]\n400=Last\n", 400, "Last"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case reloads a file named Case into the same program. An entry filled by an earlier
    // case (entry 1, say) must read empty when the next file lacks it, so loading replaces the
    // whole table.
    WriteLanguage("Case", c.file);
    ASSERT_TRUE(LoadLanguage(P(), "Case").ok());
    EXPECT_EQ(P().Txt(c.entry), c.expected);
  }
}

// A later file that holds only [interface] leaves the other sections empty rather than keeping the
// texts of the earlier file.
TEST_F(LanguageReadTest, InterfaceOnlyFileEmptiesTheOtherSections) {
  WriteLanguage("Full", FullLanguage("F"));
  WriteLanguage("Small", "[interface]\n1=One\n179=Last\n");
  ASSERT_TRUE(LoadLanguage(P(), "Full").ok());
  ASSERT_EQ(P().Txt(180), "F180");
  // DialogText(2) is entry 352, since dialog texts start at entry 350.
  ASSERT_EQ(P().texts.DialogText(2), "F352");

  ASSERT_TRUE(LoadLanguage(P(), "Small").ok());
  EXPECT_EQ(P().Txt(1), "One");
  EXPECT_EQ(P().Txt(2), "");
  EXPECT_EQ(P().Txt(179), "Last");
  // Entries are numbered from 1 to kSize inclusive.
  for (int n = 180; n <= TextTable::kSize; ++n) EXPECT_EQ(P().Txt(n), "") << n;
  for (int i = 0; i < TextTable::kDialogTextCount; ++i) EXPECT_EQ(P().texts.DialogText(i), "") << i;
}

// A language file that is missing, damaged or not a language file at all changes nothing: the
// error names the file and says what is wrong, and the present texts, captions and stored
// language stay (a blank window, and blank messages, were the price of loading it).
TEST_F(LanguageReadTest, AFileThatCannotBeUsedChangesNothing) {
  WriteLanguage("Full", FullLanguage("F"));
  ASSERT_TRUE(ChangeLanguage(P(), "Full").ok());
  // StartBtn takes entry 13.
  const std::string startCaption = C().info.StartBtn.caption;
  ASSERT_EQ(startCaption, "F13");
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* message;
  };
  const Case cases[] = {
      {"Missing", [](const fs::path&) {}, "The language file does not exist"},
      {"Binary", [](const fs::path& file) { testing::WriteFileBytes(file, "\x89\x00\xFF\x13garbage=1\n"s); },
       "The language file holds no texts: none of its sections is [interface], [dynamic], [messages] or [temporary]"},
      {"Unknown", [](const fs::path& file) { testing::WriteFileBytes(file, "[extra]\n5=No\n"); },
       "The language file holds no texts: none of its sections is [interface], [dynamic], [messages] or [temporary]"},
      {"Folder", [](const fs::path& file) { fs::create_directory(file); }, "The path is a folder, not a file"},
      {"Pipe", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
       "The path is a named pipe or a device, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = languages / (std::string(c.name) + ".lan");
    // Creates the case's path; the Missing case creates nothing.
    c.make(file);
    Status changed = Ok();
    // The ASSERT fails with "blocked" when EndsWithoutAWriter returns false, which matters for the
    // named pipe case.
    ASSERT_TRUE(testing::EndsWithoutAWriter(file, [&] { changed = ChangeLanguage(P(), c.name); })) << "blocked";
    ASSERT_FALSE(changed.ok());
    EXPECT_EQ(changed.error().message, c.message);
    EXPECT_EQ(changed.error().path, file.string());
    // Texts, the start button caption, the method box items and the stored Language all stay as
    // the Full file left them.
    EXPECT_EQ(P().texts.Language(), "Full");
    EXPECT_EQ(P().Txt(186), "F186");
    EXPECT_EQ(C().info.StartBtn.caption, startCaption);
    EXPECT_EQ(C().quality.MethodBox.items.front(), "F153");
    SettingsStore store(P().store.File());
    ASSERT_TRUE(store.OpenKey(kMainKey));
    EXPECT_EQ(store.ReadString("Language"), "Full");
  }
}

TEST_F(LanguageReadTest, DialogTextsCopyEntries350To374) {
  WriteLanguage("Full", FullLanguage("D"));
  ASSERT_TRUE(LoadLanguage(P(), "Full").ok());
  // Dialog text i copies entry 350 + i.
  for (int i = 0; i < TextTable::kDialogTextCount; ++i) EXPECT_EQ(P().texts.DialogText(i), "D" + std::to_string(350 + i));
  // Index 25 lies past entries 350..374 and reads empty.
  EXPECT_EQ(P().texts.DialogText(25), "");
}

TEST_F(LanguageReadTest, CaptionTablesReachEveryNamedControl) {
  WriteLanguage("Full", FullLanguage("W"));
  ASSERT_TRUE(ChangeLanguage(P(), "Full").ok());
  for (const CaptionLine& line : MainCaptionTable()) {
    for (const std::string& name : line.controls) {
      // Example: Radio3 has one blank, no prefix, entry 135 and no suffix, giving " W135".
      const std::string expected =
          std::string(Blanks(name), ' ') + line.prefix + "W" + std::to_string(line.entry) + line.suffix;
      EXPECT_EQ(Caption(name), expected) << name;
    }
  }
  // A menu item and a control spelled out, independent of the table above.
  EXPECT_EQ(C().menus.Libraryinfo1.caption, "W115 info");
  EXPECT_EQ(C().menus.Masks1.caption, "W56");
  EXPECT_EQ(C().editing.GrayQLbl.caption, "W69100%");
  EXPECT_EQ(C().library.Label23.caption, "W76:");
  EXPECT_EQ(C().pattern.Radio3.caption, " W135");

  // ChangeLanguage also sets the print window captions, which LoadLanguage alone does not (see
  // PrintWindowTextsOnlyWhenApplied).
  PrintControls& pc = P().printControls;
  EXPECT_EQ(pc.CancelBtn.caption, "W5");
  EXPECT_EQ(pc.OKBtn.caption, "W6");
  EXPECT_EQ(pc.CenterBox.caption, " W25");
  EXPECT_EQ(pc.FillBox.caption, " W26");
  EXPECT_EQ(pc.OrientationBox.caption, "W78");
  EXPECT_EQ(pc.PositionBox.caption, "W96");
  EXPECT_EQ(pc.Label2.caption, "W97");
  EXPECT_EQ(pc.Label4.caption, "W99");
  EXPECT_EQ(pc.Orient1.caption, " W137");
  EXPECT_EQ(pc.Orient2.caption, " W138");
}

TEST_F(LanguageReadTest, PrintWindowTextsOnlyWhenApplied) {
  WriteLanguage("Full", FullLanguage("W"));
  ASSERT_TRUE(LoadLanguage(P(), "Full").ok());
  // LoadLanguage leaves the print window with its designed caption; only ApplyPrintWindowTexts
  // replaces it.
  EXPECT_EQ(P().printControls.OKBtn.caption, "OK");  // the designed caption until applied
  ApplyPrintWindowTexts(P());
  EXPECT_EQ(P().printControls.OKBtn.caption, "W6");
}

TEST_F(LanguageReadTest, ChangingTwicePadsEveryCaptionOnce) {
  WriteLanguage("First", FullLanguage("A"));
  WriteLanguage("Second", FullLanguage("B"));
  // Three captions that no language entry sets: an empty one, one without blanks, and one already
  // starting with a blank.
  C().info.StatusPanel.caption = "";
  C().info.PosPanel.caption = "x";
  C().info.LibPanel.caption = " Library: Flowers";
  ASSERT_TRUE(ChangeLanguage(P(), "First").ok());
  ASSERT_TRUE(ChangeLanguage(P(), "Second").ok());
  ASSERT_TRUE(ChangeLanguage(P(), "Second").ok());

  for (const PaddedControl& padded : PaddedControls()) {
    const std::string caption = Caption(padded.name);
    const std::string blanks(padded.blanks, ' ');
    EXPECT_EQ(caption.compare(0, blanks.size(), blanks), 0) << padded.name << " '" << caption << "'";
    // The character after the blanks must not be a blank, so padding was added once; the 'x'
    // fallback lets a caption with nothing after its blanks pass.
    EXPECT_NE(caption.size() > blanks.size() ? caption[blanks.size()] : 'x', ' ') << padded.name << " '" << caption << "'";
  }
  EXPECT_EQ(C().masks.AlsoBox.caption, " B14");
  // After three changes the empty caption holds one blank, "x" has four blanks before it, and the
  // caption that already began with a blank is unchanged.
  EXPECT_EQ(C().info.StatusPanel.caption, " ");
  EXPECT_EQ(C().info.PosPanel.caption, "    x");
  EXPECT_EQ(C().info.LibPanel.caption, " Library: Flowers");
}

TEST_F(LanguageReadTest, MethodBoxRefilledKeepingTheChosenMethod) {
  WriteLanguage("Full", FullLanguage("M"));
  // Chooses item 4 before the change so the test can check it is kept.
  C().quality.MethodBox.SetItemIndex(4);
  ASSERT_TRUE(ChangeLanguage(P(), "Full").ok());
  // The refilled items are entries 153, 154, 155, 166, 214 and 215 of the new file.
  const std::vector<std::string> expected = {"M153", "M154", "M155", "M166", "M214", "M215"};
  EXPECT_EQ(C().quality.MethodBox.items, expected);
  EXPECT_EQ(C().quality.MethodBox.itemIndex, 4);
}

TEST_F(LanguageReadTest, ChangeLanguageWritesTheStoredName) {
  WriteLanguage("Deutsch", FullLanguage("G"));
  ASSERT_TRUE(ChangeLanguage(P(), "Deutsch").ok());
  SettingsStore store(P().store.File());
  ASSERT_TRUE(store.OpenKey(kMainKey));
  EXPECT_EQ(store.ReadString("Language"), "Deutsch");
  EXPECT_EQ(P().Txt(1), "G1");
}

TEST_F(LanguageReadTest, LanguageListHoldsTheLanFilesSorted) {
  // Empty .lan files still count as languages; the list holds names without the extension.
  WriteLanguage("Svenska", "");
  WriteLanguage("Deutsch", "");
  WriteLanguage("English", "");
  testing::WriteFileBytes(languages / "notes.txt", "");
  // A folder named like a language file, and a file with another extension, are both left out.
  fs::create_directory(languages / "Old.lan");  // a folder, not a language
  EXPECT_EQ(BuildLanguageList(P().folders), (std::vector<std::string>{"Deutsch", "English", "Svenska"}));

  Folders none = P().folders;
  none.languages = languages / "missing";
  // A missing languages folder gives an empty list instead of an error.
  EXPECT_TRUE(BuildLanguageList(none).empty());
}

// The entry numbers the program's code reads: named constants "kTxt... = N" and calls "Txt(N)".
std::set<int> EntriesUsedInCode() {
  std::set<int> used;
  // Group 1 is the number after "kTxtSomething =" or after "Txt(", blanks allowed; "Txt( 186"
  // gives 186.
  const std::regex pattern(R"((?:\bkTxt\w*\s*=\s*|\bTxt\(\s*)(\d+))");
  for (const auto& item : fs::recursive_directory_iterator(SourceRoot() / "src")) {
    const std::string ext = item.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    const std::string text = testing::ReadFileBytes(item.path());
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
      used.insert(std::stoi((*it)[1].str()));
    }
  }
  return used;
}

// Loads the file as INI, fills a fresh TextTable through ReadLanguageTexts and returns the numbers
// 1..kSize with non-empty text; a file that fails to load fails the expectation and gives an empty
// set.
std::set<int> NonEmptyEntries(const fs::path& file) {
  Result<IniFile> ini = IniFile::Load(file);
  EXPECT_TRUE(ini.ok()) << file;
  std::set<int> filled;
  if (!ini.ok()) return filled;
  TextTable table;
  ReadLanguageTexts(ini.value(), table);
  for (int n = 1; n <= TextTable::kSize; ++n) {
    if (!table[n].empty()) filled.insert(n);
  }
  return filled;
}

TEST(LanguageFiles, EnglishHasTextForEveryEntryTheProgramUses) {
  const std::set<int> english = NonEmptyEntries(SourceRoot() / "assets/Languages/English.lan");
  std::set<int> used = EntriesUsedInCode();
  // A scan that finds 50 or fewer entries fails the test instead of passing with nothing checked.
  ASSERT_GT(used.size(), 50u) << "the scan of src/ found too few entries; has the naming changed?";
  // Entries reached only through the caption tables and the method list are added, since the scan
  // does not see them.
  for (const CaptionLine& line : MainCaptionTable()) used.insert(line.entry);
  for (const CaptionLine& line : PrintCaptionTable()) used.insert(line.entry);
  for (int entry : kMethodEntries) used.insert(entry);
  for (int n : used) EXPECT_TRUE(english.count(n)) << "English.lan has no text for entry " << n;
}

TEST(LanguageFiles, GermanCoversTheSameEntriesAsEnglish) {
  const std::set<int> english = NonEmptyEntries(SourceRoot() / "assets/Languages/English.lan");
  const std::set<int> german = NonEmptyEntries(SourceRoot() / "assets/Languages/Deutsch.lan");
  // German must fill exactly the English entries: one more or one fewer fails.
  EXPECT_EQ(german, english);
}

}  // namespace
}  // namespace tessarik
