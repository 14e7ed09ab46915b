/*
 * Drives the Help, web-site, e-mail and log-file commands and FormActivate's feedback prompt
 * through a fake host that records opened links, messages and status lines and answers questions
 * from a queue. Links come from the startup values read from the settings store, so replacing
 * P().startup changes where Help goes. The feedback answer is kept as the integer Feedback under
 * kMainKey.
 */
#include "ui/HelpAndFeedback.h"

#include <gtest/gtest.h>

#include <fstream>

#include "job/RunLog.h"
#include "persistence/SettingsStore.h"
#include "support/ProgramFixture.h"

namespace tessarik::testing {
namespace {

class HelpAndFeedbackTest : public ProgramFixture {
 protected:
  void Click(const std::string& name) { ASSERT_TRUE(Dispatch(P(), name, Event::Click)); }
  // Uses EXPECT, not ASSERT, since gtest's fatal assertions need a void function; returns no value
  // when Feedback was never written.
  std::optional<int> StoredFeedback() {
    EXPECT_TRUE(P().store.OpenKey(kMainKey));
    std::optional<int> value = P().store.ReadInteger("Feedback");
    P().store.CloseKey();
    return value;
  }
  // An empty string stands for no status line shown.
  std::string LastStatus() { return host.statuses.empty() ? std::string() : host.statuses.back().text; }
};

TEST_F(HelpAndFeedbackTest, HelpAndWebsiteOpenTheAddressesOfTheSettings) {
  Click("Help1");
  Click("Visitwebsite1");
  EXPECT_EQ(host.openedUrls, (std::vector<std::string>{"https://tessarik.example.org/Webhelp/TessarikPro/index.htm",
                                                       "https://tessarik.example.org/"}));
  // Addresses of the store's own; a web site given without its final "/" still gets one path.
  ASSERT_TRUE(P().store.OpenKey(kMainKey));
  // No trailing slash here; the expected Help address below shows one is added before Webhelp.
  ASSERT_TRUE(P().store.WriteString("WebSite", "http://mirror.test/tessarik").ok());
  ASSERT_TRUE(P().store.WriteString("SupportAddress", "help@mirror.test").ok());
  P().store.CloseKey();
  Result<StartupValues> values = ReadStartupValues(P().store);
  ASSERT_TRUE(values.ok());
  EXPECT_EQ(values->supportAddress, "help@mirror.test");
  // No update page was written, so the default stays.
  EXPECT_EQ(values->updatePage, kDefaultUpdatePage);
  P().startup = *values;
  host.openedUrls.clear();
  Click("Help1");
  EXPECT_EQ(host.openedUrls, std::vector<std::string>{"http://mirror.test/tessarik/Webhelp/TessarikPro/index.htm"});
}

TEST_F(HelpAndFeedbackTest, SendEmailOpensTheMailLinkUnlessCancelled) {
  // Only the first question is cancelled; with the queue then empty, the second click's question
  // does not stop the mail link.
  host.answers = {MessageAnswer::Cancel};
  Click("Sendemail1");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "T226\r\nT225");
  EXPECT_EQ(host.messages[0].buttons, MessageButtons::OkCancel);
  EXPECT_TRUE(host.openedUrls.empty());

  Click("Sendemail1");
  EXPECT_EQ(host.openedUrls,
            std::vector<std::string>{"mailto:support@tessarik.example.org?subject=T249&body=T250"});
}

TEST_F(HelpAndFeedbackTest, ALinkOrFileNothingOpensIsNamedInTheStatus) {
  // Makes the host report that nothing opened the link or file.
  host.desktopOpens = false;
  Click("Visitwebsite1");
  EXPECT_EQ(LastStatus(), "No program could open this: https://tessarik.example.org/");
  // The log file too, once there is one.
  std::filesystem::create_directories(RunLogFile(P()).parent_path());
  std::ofstream(RunLogFile(P())) << "log\r\n";
  Click("Showlogfile1");
  EXPECT_EQ(LastStatus(), "No program could open this: " + RunLogFile(P()).string());
}

TEST_F(HelpAndFeedbackTest, FeedbackPromptNamesTheStartCountAndIsStoredOnlyWhenBothAreConfirmed) {
  // The count 25 appears twice to show that every occurrence is replaced by the real start count,
  // 50 here.
  P().texts.Set(293, "You started it 25 times (25!).");
  P().startup.starts = 50;
  struct Case {
    const char* name;
    std::deque<MessageAnswer> answers;
    size_t messages;
    bool opened;
  };
  const Case cases[] = {
      {"first question cancelled", {MessageAnswer::Cancel}, 1, false},
      {"second question cancelled", {MessageAnswer::Ok, MessageAnswer::Cancel}, 2, false},
      {"both confirmed", {MessageAnswer::Ok, MessageAnswer::Ok}, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.ClearRecords();
    host.answers = c.answers;
    // Reset before each activation so FormActivate runs its prompt check again.
    P().window.activated = false;
    FormActivate(P());
    ASSERT_EQ(host.messages.size(), c.messages);
    EXPECT_EQ(host.messages[0].text, "You started it 50 times (50!).\r\nT294\r\nT295");
    if (c.messages > 1) EXPECT_EQ(host.messages[1].text, "T226\r\nT298");
    EXPECT_EQ(host.openedUrls.size(), c.opened ? 1u : 0u);
    // Declining at either question still stores 0, so the value is written in every case.
    EXPECT_EQ(StoredFeedback(), c.opened ? std::optional<int>(1) : std::optional<int>(0));
  }
  EXPECT_EQ(host.openedUrls[0], "mailto:support@tessarik.example.org?subject=T296&body=T297");

  // Given once, the prompt does not come back; nor does it on other starts.
  host.ClearRecords();
  P().window.activated = false;
  P().startup.starts = 75;
  FormActivate(P());
  EXPECT_TRUE(host.messages.empty());
  // With startup.feedback cleared, a start count of 51 still brings no prompt.
  P().startup.feedback = false;
  P().window.activated = false;
  P().startup.starts = 51;
  FormActivate(P());
  EXPECT_TRUE(host.messages.empty());
}

}  // namespace
}  // namespace tessarik::testing
