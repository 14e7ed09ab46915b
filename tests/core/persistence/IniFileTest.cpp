#include "persistence/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <future>
#include <memory>
#include <thread>

#include "support/TestSupport.h"

namespace tessarik {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// A file written by hand: a leading comment, comments inside sections, a line that is not a value,
// blanks around names and values, and sections the program does not know.
constexpr std::string_view kHandWritten =
    "; settings of a user\n"
    "[Project]\n"
    "; first values\n"
    "Var1 = 10\n"
    "var2=20\n"
    "not a value line\n"
    "\n"
    "[Other Tool]\n"
    "Colour=  dark blue  \n"
    "\n";

TEST(IniFileTest, EditsKeepForeignContentAndOrder) {
  IniFile ini = IniFile::Parse(kHandWritten);
  ini.WriteInteger("project", "VAR1", 11);       // existing key, other case: spelling kept
  ini.WriteString("Project", "Var3", "30");      // new key: after the last line of its section
  ini.WriteString("Added", "Key", "value");      // new section: at the end
  ini.WriteString("other tool", "Size", "4");

  EXPECT_EQ(ini.Text(),
            "; settings of a user\n"
            "[Project]\n"
            "; first values\n"
            "Var1=11\n"
            "var2=20\n"
            "not a value line\n"
            "Var3=30\n"
            "\n"
            "[Other Tool]\n"
            "Colour=  dark blue  \n"
            "Size=4\n"
            "\n"
            "[Added]\n"
            "Key=value\n");
}

TEST(IniFileTest, UnchangedDocumentIsWrittenAsRead) {
  EXPECT_EQ(IniFile::Parse(kHandWritten).Text(), kHandWritten);
}

TEST(IniFileTest, NamesMatchWithoutCaseAndValuesAreTrimmed) {
  const IniFile ini = IniFile::Parse(kHandWritten);
  struct Case {
    const char* section;
    const char* key;
    const char* expected;  // nullptr: the value does not exist
  } cases[] = {
      {"Project", "Var1", "10"},      {"PROJECT", "var1", "10"},
      {"  project ", " VAR2 ", "20"}, {"other tool", "colour", "dark blue"},
      {"Project", "Colour", nullptr}, {"Project", "not a value line", nullptr},
      {"Missing", "Var1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(ini.ValueExists(c.section, c.key), c.expected != nullptr);
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<none>"), c.expected ? c.expected : "<none>");
  }
  EXPECT_TRUE(ini.SectionExists("OTHER TOOL"));
  EXPECT_FALSE(ini.SectionExists("Other"));
}

TEST(IniFileTest, ReadsCrLfAndLf) {
  IniFile ini = IniFile::Parse("[interface]\r\nTitle = Mosaic \r\n;note\n\r\n[dynamic]\r\nA=1\r\n");
  EXPECT_EQ(ini.ReadString("interface", "Title"), "Mosaic");
  EXPECT_EQ(ini.ReadInteger("dynamic", "A", -1), 1);
}

// A change touches only its own line: every other line keeps its line end, and new lines take the
// end of the document's first line.
TEST(IniFileTest, EachLineKeepsItsLineEnd) {
  struct Case {
    const char* name;
    const char* read;
    const char* written;  // after Var1=5 in [Project] and Key=v in a new section [New]
  } cases[] = {
      {"CR LF", "[Other]\r\nA=1\r\n\r\n[Project]\r\nVar1=4\r\n",
       "[Other]\r\nA=1\r\n\r\n[Project]\r\nVar1=5\r\n\r\n[New]\r\nKey=v\r\n"},
      {"LF", "[Other]\nA=1\n[Project]\nVar1=4\n", "[Other]\nA=1\n[Project]\nVar1=5\n\n[New]\nKey=v\n"},
      {"mixed: each line as read", "[Other]\r\nA=1\n[Project]\nVar1=4\r\n",
       "[Other]\r\nA=1\n[Project]\nVar1=5\r\n\r\n[New]\r\nKey=v\r\n"},
      {"last line without an end", "[Project]\r\nVar1=4", "[Project]\r\nVar1=5\r\n\r\n[New]\r\nKey=v\r\n"},
      {"empty document", "", "[Project]\nVar1=5\n\n[New]\nKey=v\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IniFile ini = IniFile::Parse(c.read);
    ini.WriteInteger("Project", "Var1", 5);
    ini.WriteString("New", "Key", "v");
    EXPECT_EQ(ini.Text(), c.written);
  }
}

// A stray CR before a line's end (found by fuzzing) once lost one CR at every save: the text a
// document writes now reads back as itself, with the same values.
TEST(IniFileTest, StrayCarriageReturnsSurviveTheRoundTrip) {
  for (const char* text : {"[S]\nk=v\r\r\n", "[S]\nk=v\r\r", "\r\r", "[S]\r\r\nk=v\r\n", ";\r\r"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(text)));
    const IniFile first = IniFile::Parse(text);
    const std::string written = first.Text();
    const IniFile second = IniFile::Parse(written);
    EXPECT_EQ(second.Text(), written);
    EXPECT_EQ(second.ReadString("S", "k"), first.ReadString("S", "k"));
  }
}

TEST(IniFileTest, LastLineWithoutLineEndIsRead) {
  const IniFile ini = IniFile::Parse("[S]\nA=1\nB=2");
  EXPECT_EQ(ini.ReadString("S", "B"), "2");
  EXPECT_EQ(ini.Text(), "[S]\nA=1\nB=2\n");
}

TEST(IniFileTest, Utf8BytesAndByteOrderMarkPassThrough) {
  const std::string text = "\xEF\xBB\xBF[Sprache]\nGr\xC3\xB6\xC3\x9F" "e=Stra\xC3\x9F" "e \xE2\x86\x92 1\n";
  IniFile ini = IniFile::Parse(text);
  EXPECT_EQ(ini.Sections(), std::vector<std::string>{"Sprache"});
  EXPECT_EQ(ini.ReadString("Sprache", "Gr\xC3\xB6\xC3\x9F" "e"), "Stra\xC3\x9F" "e \xE2\x86\x92 1");
  EXPECT_EQ(ini.Text(), text);
}

TEST(IniFileTest, ReadIntegerAcceptsOnlyWholeDecimalValues) {
  struct Case {
    const char* value;
    int expected;
  } cases[] = {
      {"42", 42},         {"-7", -7},      {"+5", 5},          {"  12  ", 12},
      {"007", 7},         {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
      {"12abc", -1},      {"0x10", -1},    {"1.5", -1},        {"", -1},
      {"-", -1},          {"+-5", -1},     {"1 2", -1},        {"2147483648", -1},
      {"$1F", -1},        {"true", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("value \"") + c.value + "\"");
    const IniFile ini = IniFile::Parse(std::string("[S]\nN=") + c.value + "\n");
    EXPECT_EQ(ini.ReadInteger("S", "N", -1), c.expected);
    EXPECT_EQ(ini.FindInteger("S", "N").has_value(), c.expected != -1);
  }
  EXPECT_EQ(IniFile().ReadInteger("S", "N", 99), 99);
}

TEST(IniFileTest, FirstOccurrenceWinsAndDeletingRemovesEveryCopy) {
  IniFile ini = IniFile::Parse(
      "[A]\nx=1\ny=2\nX=3\n"
      "[B]\nz=9\n"
      "[a]\nx=4\nw=5\n");
  EXPECT_EQ(ini.ReadString("A", "x"), "1");
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(ini.Keys("a"), (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(ini.Keys("Missing").empty());

  EXPECT_TRUE(ini.DeleteKey("A", "X"));
  EXPECT_FALSE(ini.ValueExists("A", "x"));
  EXPECT_FALSE(ini.DeleteKey("A", "x"));
  EXPECT_FALSE(ini.DeleteKey("Missing", "x"));

  EXPECT_TRUE(ini.EraseSection("A"));
  EXPECT_FALSE(ini.SectionExists("a"));
  EXPECT_FALSE(ini.EraseSection("A"));
  EXPECT_EQ(ini.Text(), "[B]\nz=9\n");
}

TEST(IniFileTest, LineBreaksInValuesCannotSplitTheLine) {
  IniFile ini;
  ini.WriteString("S", "Path", "one\r\ntwo\nthree");
  EXPECT_EQ(ini.Text(), "[S]\nPath=one  two three\n");
  EXPECT_EQ(IniFile::Parse(ini.Text()).Keys("S"), std::vector<std::string>{"Path"});
}

TEST(IniFileTest, SaveAndLoadRoundTripOnDisk) {
  TempDir dir;
  const auto path = dir / "project.tpr";
  IniFile ini = IniFile::Parse(kHandWritten);
  ini.WriteInteger("Project", "Var75", 0);
  ASSERT_TRUE(ini.Save(path).ok());

  Result<IniFile> loaded = IniFile::Load(path);
  ASSERT_TRUE(loaded.ok()) << loaded.error().Describe();
  EXPECT_EQ(loaded->Text(), ini.Text());
  EXPECT_EQ(ReadFileBytes(path), ini.Text());
  // Nothing but the target is left in the folder.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(IniFileTest, SaveReplacesTheFileAndKeepsItsPermissions) {
  TempDir dir;
  const auto path = dir / "registry.ini";
  WriteFileBytes(path, "[Old]\nA=1\n");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(IniFile::Parse("[New]\nB=2\n").Save(path).ok());
  EXPECT_EQ(ReadFileBytes(path), "[New]\nB=2\n");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Only a file the user named is written through a symbolic link; the program's own files replace a
// link found in their place.
TEST(IniFileTest, SaveWritesThroughASymbolicLinkOnlyForAUsersFile) {
  for (const PathOrigin origin : {PathOrigin::User, PathOrigin::Program}) {
    const bool user = origin == PathOrigin::User;
    SCOPED_TRACE(user ? "user's file" : "program's file");
    TempDir dir;
    WriteFileBytes(dir / "real.ini", "[A]\n");
    std::filesystem::create_symlink("real.ini", dir / "link.ini");
    ASSERT_TRUE(IniFile::Parse("[B]\n").Save(dir / "link.ini", Durability::Synced, origin).ok());
    EXPECT_EQ(std::filesystem::is_symlink(dir / "link.ini"), user);
    EXPECT_EQ(ReadFileBytes(dir / "link.ini"), "[B]\n");
    EXPECT_EQ(ReadFileBytes(dir / "real.ini"), user ? "[B]\n" : "[A]\n");
  }
}

TEST(IniFileTest, FailuresNameThePathAndTheReason) {
  TempDir dir;
  WriteFileBytes(dir / "plain", "not a folder");
  std::filesystem::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "pipe.ini").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::filesystem::path path;
    bool save;
    const char* reason;
  } cases[] = {
      {"load missing", dir / "missing.ini", false, "does not exist"},
      {"load folder", dir / "folder", false, "is a folder"},
      {"load below a file", dir / "plain" / "x.ini", false, "does not exist"},
      {"load named pipe", dir / "pipe.ini", false, "is a named pipe"},
      {"save into missing folder", dir / "missing" / "x.ini", true, "No such file or directory"},
      {"save below a file", dir / "plain" / "x.ini", true, "Not a directory"},
      {"save over a folder", dir / "folder", true, "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Error> error;
    ASSERT_TRUE(testing::EndsWithoutAWriter(c.path, [&] {
      if (c.save) {
        if (Status saved = IniFile::Parse("[A]\n").Save(c.path); !saved) error = saved.error();
      } else {
        if (Result<IniFile> loaded = IniFile::Load(c.path); !loaded) error = loaded.error();
      }
    })) << "blocked";
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->message.find(c.reason), std::string::npos) << error->message;
    EXPECT_EQ(error->path, c.path.string());
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
}

TEST(IniFileTest, LoadOrEmptyForgivesOnlyAMissingFile) {
  TempDir dir;
  Result<IniFile> missing = IniFile::LoadOrEmpty(dir / "none.ini");
  ASSERT_TRUE(missing.ok());
  EXPECT_TRUE(missing->Sections().empty());
  EXPECT_EQ(missing->Text(), "");

  std::filesystem::create_directory(dir / "folder");
  EXPECT_FALSE(IniFile::LoadOrEmpty(dir / "folder").ok());
}

// Some stores hold tens of thousands of sections (a tool that writes one per file, say). Listing
// them, as looking up a key that has no section of its own does, is one pass: comparing every
// section with those before it ran for minutes over 200,000. The watchdog only catches that; speed
// itself is measured in bench/.
TEST(IniFileTest, ListingManySectionsAndKeysIsOnePass) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "[Section " + std::to_string(i) + "]\nx=1\n";
  text += "[SECTION 7]\n[Keys]\n";
  for (int i = 0; i < 200000; ++i) text += "Key" + std::to_string(i) + "=1\n";
  text += "KEY7=2\n";
  auto ini = std::make_shared<const IniFile>(IniFile::Parse(text));
  auto sections = std::make_shared<std::vector<std::string>>();
  auto keys = std::make_shared<std::vector<std::string>>();
  auto listed = std::make_shared<std::promise<void>>();
  std::future<void> done = listed->get_future();
  // Detached, so that a run that takes minutes fails the test at once.
  std::thread([ini, sections, keys, listed] {
    *sections = ini->Sections();
    *keys = ini->Keys("keys");
    listed->set_value();
  }).detach();
  ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "listing took more than 20 s";

  ASSERT_EQ(sections->size(), 200001u);  // the repeat in other letters is the same section
  EXPECT_EQ(sections->at(7), "Section 7");
  EXPECT_EQ(sections->back(), "Keys");
  ASSERT_EQ(keys->size(), 200000u);
  EXPECT_EQ(keys->at(7), "Key7");
  EXPECT_EQ(ini->ReadString("keys", "key7"), "1");  // the first of a repeated key wins
}

}  // namespace
}  // namespace tessarik
