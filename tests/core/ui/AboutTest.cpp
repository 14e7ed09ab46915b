/*
 * Checks that ExtractVersion builds a label only from a version of exactly four dot-separated
 * numbers, and that clicking Aboutus1 toggles the About box, filling its caption, version label
 * and client size, while AboutFormClose hides it again after a reopening.
 */
#include "ui/About.h"

#include <gtest/gtest.h>

#include "core/Version.h"
#include "support/ProgramFixture.h"

namespace tessarik::testing {
namespace {

TEST(ExtractVersionTest, LabelFromTheFourNumbersOfTheVersion) {
  // The third number never appears in the label; every malformed version yields the bare prefix.
  const std::pair<const char*, const char*> cases[] = {
      {"10.1.0.7", "Tessarik Pro v10.1 build 7"},
      {"9.2.0.153", "Tessarik Pro v9.2 build 153"},
      {"", "Tessarik Pro v"},
      {"9.2.0", "Tessarik Pro v"},
      {"9.2.0.153.1", "Tessarik Pro v"},
      {"9.2..153", "Tessarik Pro v"},
      {"9.2.0.1a", "Tessarik Pro v"},
  };
  for (const auto& [version, label] : cases) EXPECT_EQ(ExtractVersion(version), label) << version;
  // This build's version has its four numbers.
  EXPECT_NE(ExtractVersion(ProgramVersion()), "Tessarik Pro v") << ProgramVersion();
}

class AboutTest : public ProgramFixture {};

TEST_F(AboutTest, AboutUsShowsAndHidesTheBoxWithCaptionAndVersion) {
  // Cleared first so the check below proves the click filled the label.
  P().window.about.versionLabel.clear();
  ASSERT_TRUE(Dispatch(P(), "Aboutus1", Event::Click));
  const AboutBoxState& about = P().window.about;
  EXPECT_TRUE(about.visible);
  EXPECT_EQ(about.caption, "T159");
  EXPECT_EQ(about.versionLabel, ExtractVersion(ProgramVersion()));
  EXPECT_EQ(about.clientWidth, 324);
  EXPECT_EQ(about.clientHeight, 62);
  ASSERT_TRUE(Dispatch(P(), "Aboutus1", Event::Click));
  EXPECT_FALSE(about.visible);
  ASSERT_TRUE(Dispatch(P(), "Aboutus1", Event::Click));
  AboutFormClose(P());
  EXPECT_FALSE(about.visible);
}

}  // namespace
}  // namespace tessarik::testing
