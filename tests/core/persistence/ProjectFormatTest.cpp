// Writing a project file over what is already at its path.
#include "persistence/ProjectFormat.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TestSupport.h"

namespace tessarik {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

ProjectValues Values(int first) {
  ProjectValues values{};
  for (int n = 1; n <= kProjectValueCount; ++n) values[n] = first + n - 1;
  return values;
}

// The section as the writer adds it to a file of `lineEnd` lines: "Var1=40" .. "Var75=114".
std::string ProjectSection(const std::string& lineEnd) {
  std::string text = "[Project]" + lineEnd;
  for (int n = 1; n <= kProjectValueCount; ++n) text += "Var" + std::to_string(n) + "=" + std::to_string(39 + n) + lineEnd;
  return text;
}

// A file that is not a project file (no section "Project", not blank) is refused and left byte for
// byte as it was; a project file keeps the line ends and lines of its other sections.
TEST(ProjectFormatTest, WritesOnlyIntoProjectFilesAndKeepsTheirOtherLines) {
  const std::string jpeg = std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + "\r\n[x]\n\x01\x02\xFF\xD9";
  struct Case {
    const char* name;
    std::string before;
    std::string written;  // empty: refused, the file as before
  } cases[] = {
      {"a picture", jpeg, ""},
      {"notes with CR LF", "line one\r\nline two\r\n", ""},
      {"an INI file of another program", "[Window]\r\nLeft=10\r\n", ""},
      {"empty", "", ProjectSection("\n")},
      {"blank lines only", "\n \r\n", "\n \r\n" + ProjectSection("\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto path = dir / "chosen.tpr";
    WriteFileBytes(path, c.before);
    Status written = WriteProjectFile(path, Values(40), PathOrigin::User);
    if (c.written.empty()) {
      ASSERT_FALSE(written.ok());
      EXPECT_NE(written.error().message.find("not a project file"), std::string::npos) << written.error().Describe();
      EXPECT_EQ(written.error().path, path.string());
      EXPECT_EQ(ReadFileBytes(path), c.before);
    } else {
      ASSERT_TRUE(written.ok()) << written.error().Describe();
      EXPECT_EQ(ReadFileBytes(path), c.written);
    }
  }

  // A project file written with CR LF, with a section of another program before its own.
  TempDir dir;
  const auto path = dir / "Mine.tpr";
  WriteFileBytes(path, "; mine\r\n[Notes]\r\nWho=me\r\n\r\n[Project]\r\nVar1=1\r\n");
  ASSERT_TRUE(WriteProjectFile(path, Values(40)).ok());
  EXPECT_EQ(ReadFileBytes(path), "; mine\r\n[Notes]\r\nWho=me\r\n\r\n" + ProjectSection("\r\n"));
}

}  // namespace
}  // namespace tessarik
