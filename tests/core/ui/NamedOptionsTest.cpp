#include "ui/NamedOptions.h"

#include <gtest/gtest.h>

#include <climits>

#include "support/ProgramFixture.h"

namespace tessarik {
namespace {

class NamedOptionsTest : public testing::ProgramFixture {};

// Every number is read strictly, and a value beyond what a control holds is refused with the
// control's limit rather than wrapping round into its range (42949673.96 × 100 is 2^32 + 100: once
// taken as 1.0).
TEST_F(NamedOptionsTest, NumbersAreReadStrictlyAndNeverWrapIntoTheRange) {
  struct Case {
    const char* flag;
    const char* value;
    const char* problem;  // part of the message (of the form or of the range), nullptr when taken
  } cases[] = {
      {"--aspect", "1.25", nullptr},
      {"--aspect", "42949673.96", "at most 1.6"},
      {"--aspect", "42949674.56", "at most 1.6"},
      {"--aspect", "1e300", "a ratio"},
      {"--aspect", "-1.2", "a ratio"},
      {"--aspect", "nan", "a ratio"},
      {"--aspect", "", "a ratio"},
      {"--aspect", "1.2x", "a ratio"},
      {"--aspect", " 1.2", "a ratio"},
      {"--cells", "30", nullptr},
      {"--cells", "4294967326", "at most"},  // 2^32 + 30
      {"--cells", "99999999999999999999", "a whole number"},
      {"--cells", "-4294967266", "at least"},
      {"--cells", "+30", "a whole number"},
      {"--cells", "3 0", "a whole number"},
      {"--quality", "4294967300", "at most 10"},  // 2^32 + 4
      {"--colorize", "4294967300", "0 to 100"},
      {"--texture-opacity", "-0", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flag) + " \"" + c.value + "\"");
    const NamedOption* option = FindNamedOption(c.flag);
    ASSERT_NE(option, nullptr);
    Result<std::vector<SettingChange>> changes = ExpandNamedOption(*option, c.value);
    std::string problem = changes ? std::string() : changes.error().message;
    if (changes) {
      for (const SettingChange& change : *changes) {
        if (problem.empty()) problem = ApplySettingChange(P(), change);
      }
    }
    if (c.problem == nullptr) {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
  }
}

}  // namespace
}  // namespace tessarik
