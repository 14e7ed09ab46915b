/*
 * Checks the web update feature: how an update page is parsed into UpdateInfo, how versions are
 * compared number by number, how download addresses resolve against the page, and how the proposed
 * file name is chosen, then the whole flow through the program fixture. The fixture's scripted
 * host serves pages from its `web` map, answers file dialogs from `fileAnswers`, and records
 * fetched addresses, dialogs and statuses. A click on Webupdate1 fetches the offer and shows it in
 * the update window. StartDownload then asks for a target and saves the bytes, so each test clicks
 * before it starts a download.
 */
#include "ui/WebUpdate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/Sha256.h"
#include "core/Version.h"
#include "support/ProgramFixture.h"

namespace tessarik::testing {
namespace {

TEST(UpdatePageTest, FieldsAreFoundByTheirTagsInAnyCase) {
  // Tags match whatever their case (MXPRODUCT, mxVersion). Values are trimmed and entities
  // decoded, so &amp; becomes &. mxVersionNote is not taken for mxVersion, so a tag name has to
  // match whole.
  Result<UpdateInfo> info = ParseUpdatePage(
      "<html><body><p>Our update</p>\n<MXPRODUCT> Tessarik Pro &amp; friends </MXPRODUCT>\n"
      "<mxVersion>10.1.0.7</mxVersion><mxVersionNote>not a field</mxVersionNote>\n"
      "<mxDownload>files/TessarikPro-10.1.zip</mxDownload><mxClientSideName>TP.zip</mxClientSideName>"
      "<mxRunParameters>/silent</mxRunParameters><mxAuthor>Us</mxAuthor><mxEmail>a@b.c</mxEmail></body></html>");
  ASSERT_TRUE(info.ok()) << info.error().Describe();
  EXPECT_EQ(info->product, "Tessarik Pro & friends");
  EXPECT_EQ(info->version, "10.1.0.7");
  EXPECT_EQ(info->download, "files/TessarikPro-10.1.zip");
  EXPECT_EQ(info->clientSideName, "TP.zip");
  EXPECT_EQ(info->runParameters, "/silent");
  EXPECT_EQ(info->author, "Us");
  EXPECT_EQ(info->email, "a@b.c");

  // Every page here must fail: one with no fields, a version that is not numbers, a version of
  // five numbers, a page without mxDownload, and an mxVersion that is not closed before the next
  // tag opens.
  const char* broken[] = {
      "<html>no fields</html>",
      "<mxVersion>ten</mxVersion><mxDownload>a.zip</mxDownload>",
      "<mxVersion>1.2.3.4.5</mxVersion><mxDownload>a.zip</mxDownload>",
      "<mxVersion>10.1</mxVersion>",
      "<mxVersion>10.1<mxDownload>a.zip</mxDownload>",
  };
  for (const char* page : broken) EXPECT_FALSE(ParseUpdatePage(page).ok()) << page;
}

TEST(UpdatePageTest, VersionsCompareNumberByNumber) {
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"10.1.0.7", "9.2.0.153", true}, {"9.2.0.153", "9.2.0.153", false}, {"9.2.0.99", "9.2.0.153", false},
      {"9.10", "9.9.9.9", true},       {"1.0.0.1", "1", true},           {"x", "1.0.0.0", false},
  };
  for (const auto& [offered, current, newer] : cases) {
    EXPECT_EQ(IsNewerVersion(offered, current), newer) << offered << " vs " << current;
  }
}

TEST(UpdatePageTest, AddressesResolveAgainstThePageAndOnlyToTheWeb) {
  const std::string page = "https://host.test/Updates/TessarikProUpdate.htm?x=1";
  // A bare name replaces the page's last segment and drops its query, so TP.zip gives
  // .../Updates/TP.zip. A leading slash starts at the host, and a leading // takes only the page's
  // scheme. A full http address stays as it is. file:, ftp: and an empty link resolve to nothing.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"TP.zip", "https://host.test/Updates/TP.zip"},
      {"/files/TP.zip", "https://host.test/files/TP.zip"},
      {"//mirror.test/TP.zip", "https://mirror.test/TP.zip"},
      {"http://other.test/TP.zip", "http://other.test/TP.zip"},
      {"file:///etc/passwd", std::nullopt},
      {"ftp://host.test/TP.zip", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [link, expected] : cases) EXPECT_EQ(ResolveWebAddress(page, link), expected) << link;
}

TEST(UpdatePageTest, TheProposedNameIsABareFileName) {
  // Each case gives the client-side name, the download URL and the expected name. Folders are
  // stripped with either separator, and leading dots are dropped. With no client-side name, the
  // URL's last segment without its query is used; when that is empty too, a fixed default name is
  // used.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"../../.bashrc", "", "bashrc"},
      {"C:\\Program Files\\Setup.exe", "", "Setup.exe"},
      {"", "https://host.test/get/TP-10.zip?session=1", "TP-10.zip"},
      {"", "https://host.test/", "TessarikProUpdate.zip"},
  };
  for (const auto& [clientSide, url, name] : cases) {
    UpdateInfo info;
    info.clientSideName = clientSide;
    info.downloadUrl = url;
    EXPECT_EQ(ProposedUpdateName(info), name);
  }
}

class WebUpdateTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    P().texts.CopyDialogTexts();  // dialog text i reads "T<350 + i>"
    downloads = home.Path() / "downloads";
    std::filesystem::create_directories(downloads);
  }

  // A minimal valid page. Its mxDownload starts with a slash, so it resolves against the default
  // update page to fileUrl.
  static std::string Page(const std::string& version) {
    return "<html><mxProduct>Tessarik Pro</mxProduct><mxVersion>" + version +
           "</mxVersion><mxDownload>/files/TP-new.zip</mxDownload><mxClientSideName>TessarikPro.zip"
           "</mxClientSideName></html>";
  }
  // Places the page at the default update address, which a Webupdate1 click fetches first.
  void Offer(const std::string& page) { host.web[std::string(kDefaultUpdatePage)].body = page; }
  const UpdateWindow& Window() { return P().updateWindow; }
  std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
  }

  const std::string fileUrl = "https://tessarik.example.org/files/TP-new.zip";
  std::filesystem::path downloads;
};

TEST_F(WebUpdateTest, ANewerVersionCanBeDownloadedAndIsSavedNeverRun) {
  Offer(Page("10.1.0.7"));
  // 300000 bytes that use every byte value from 0 to 250, NUL included, so a text-mode or
  // NUL-terminated copy would not match the saved file.
  std::string update(300000, '\0');
  for (size_t i = 0; i < update.size(); ++i) update[i] = static_cast<char>(i * 7 % 251);
  host.web[fileUrl].body = update;
  ASSERT_TRUE(Dispatch(P(), "Webupdate1", Event::Click));
  EXPECT_TRUE(Window().visible);
  // Dialog texts read as T plus their number, so each caption shows which text the window took.
  // The four values are the product, the proposed name, the running version and the offered
  // version.
  EXPECT_EQ(Window().groupCaption, " T367 ");
  EXPECT_EQ(Window().names[0], "T360:");
  EXPECT_EQ(Window().values, (std::array<std::string, 4>{"Tessarik Pro", "TessarikPro.zip", ProgramVersion(), "10.1.0.7"}));
  EXPECT_EQ(Window().statusLine1, "T371");
  EXPECT_EQ(Window().statusLine2, "T364");
  EXPECT_TRUE(Window().downloadEnabled);

  const std::filesystem::path target = downloads / "TessarikPro.zip";
  // The save dialog's answer; the download is written only where this answer points.
  host.fileAnswers.push_back(target.string());
  StartDownload(P());
  ASSERT_EQ(host.fileDialogs.size(), 1u);
  EXPECT_EQ(host.fileDialogs[0].fileName, "TessarikPro.zip");
  EXPECT_EQ(host.fileDialogs[0].defaultExtension, ".zip");
  EXPECT_TRUE(host.fileDialogs[0].confirmOverwrite);
  // The file is fetched from the resolved address only after the dialog, which proposed the
  // client-side name and its extension and asked before overwriting.
  EXPECT_EQ(host.fetchedUrls.back(), fileUrl);
  std::ifstream saved(target, std::ios::binary);
  std::stringstream bytes;
  bytes << saved.rdbuf();
  EXPECT_EQ(bytes.str(), update);
  // Only the target exists in the folder afterwards, so no temporary or partial file stays behind.
  EXPECT_EQ(FilesIn(downloads), std::vector<std::string>{"TessarikPro.zip"});
  EXPECT_EQ(Window().statusLine1, "T372");
  // The second status line reports the size and the SHA-256 of the saved bytes, so the user can
  // check them.
  EXPECT_EQ(Window().statusLine2, "TessarikPro.zip: 300000 bytes, SHA-256 " + Sha256Hex(update));
  ASSERT_FALSE(host.statuses.empty());
  EXPECT_NE(host.statuses.back().text.find("it is not started"), std::string::npos);
  // Nothing was handed to the desktop.
  EXPECT_TRUE(host.openedWithDesktop.empty());
  EXPECT_TRUE(host.openedUrls.empty());
}

TEST_F(WebUpdateTest, TheSameVersionOffersNoDownload) {
  // The offer is the running version, which is not newer. The download stays disabled, and
  // StartDownload opens no dialog.
  Offer(Page(ProgramVersion()));
  ASSERT_TRUE(Dispatch(P(), "Webupdate1", Event::Click));
  EXPECT_EQ(Window().statusLine1, "T369");
  EXPECT_EQ(Window().statusLine2, "T370");
  EXPECT_FALSE(Window().downloadEnabled);
  StartDownload(P());
  EXPECT_TRUE(host.fileDialogs.empty());
}

TEST_F(WebUpdateTest, ABrokenOrMissingPageIsReportedInTheWindow) {
  // No Offer was made, so the scripted host has no page at the default address and answers 404;
  // that code appears in the second status line.
  ASSERT_TRUE(Dispatch(P(), "Webupdate1", Event::Click));
  EXPECT_EQ(Window().statusLine1, "The update information could not be read.");
  EXPECT_NE(Window().statusLine2.find("404"), std::string::npos);
  // The version running needs no page: it is shown all the same, the page's fields stay empty.
  EXPECT_EQ(Window().values, (std::array<std::string, 4>{"", "", ProgramVersion(), ""}));
  CloseUpdateWindow(P());

  // The page parses, but its download is a file: address, so the whole page is rejected and the
  // message names the mxDownload field.
  Offer("<html><mxVersion>10.1.0.7</mxVersion><mxDownload>file:///etc/passwd</mxDownload></html>");
  ASSERT_TRUE(Dispatch(P(), "Webupdate1", Event::Click));
  EXPECT_EQ(Window().statusLine1, "The update information could not be read.");
  EXPECT_NE(Window().statusLine2.find("mxDownload"), std::string::npos);
  EXPECT_FALSE(Window().downloadEnabled);
}

TEST_F(WebUpdateTest, ARedirectionIsFollowedOnce) {
  // The mxRedirection target is relative and resolves against the default page. That target then
  // becomes update.page, the page the offer is read from.
  Offer("<mxRedirection>/Updates/Other.htm</mxRedirection>");
  host.web["https://tessarik.example.org/Updates/Other.htm"].body = Page("10.1.0.7");
  ASSERT_TRUE(Dispatch(P(), "Webupdate1", Event::Click));
  EXPECT_TRUE(Window().downloadEnabled);
  EXPECT_EQ(P().update.page, "https://tessarik.example.org/Updates/Other.htm");
}

TEST_F(WebUpdateTest, ADownloadCutOffOrClosedLeavesNoFile) {
  Offer(Page("10.1.0.7"));
  const std::filesystem::path target = downloads / "TessarikPro.zip";
  struct Case {
    const char* name;
    ScriptedHost::WebPage file;
    bool closeOnTheWay;
  };
  // Three endings of the same 50000-byte body: a connection error against 100000 announced bytes,
  // a silent stop at 50000 of 100000, and a window closed during the transfer.
  const Case cases[] = {
      {"connection error after half", {std::string(50000, 'x'), 100000, "Connection closed"}, false},
      {"fewer bytes than announced", {std::string(50000, 'x'), 100000, ""}, false},
      {"window closed on the way", {std::string(50000, 'x'), -1, ""}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.web[fileUrl] = c.file;
    // Chunks of 10000 bytes deliver the 50000 bytes in five pieces, so the download passes through
    // message processing several times.
    host.webChunk = 10000;
    ASSERT_TRUE(Dispatch(P(), "Webupdate1", Event::Click));
    ASSERT_TRUE(Window().downloadEnabled);
    host.fileAnswers.push_back(target.string());
    int calls = 0;
    // On the third round of message processing the window closes, in the middle of the transfer.
    host.onProcessMessages = [&] {
      if (c.closeOnTheWay && ++calls == 3) CloseUpdateWindow(P());
    };
    StartDownload(P());
    // Cleared so that no later case runs this lambda, because it captures locals of this loop
    // pass.
    host.onProcessMessages = nullptr;
    EXPECT_TRUE(FilesIn(downloads).empty());
    if (c.closeOnTheWay) {
      EXPECT_FALSE(Window().visible);
    } else {
      EXPECT_EQ(Window().statusLine1, "The download failed; no file was saved.");
      EXPECT_TRUE(Window().downloadEnabled);  // another try
    }
    // Closing resets the window so that the next case's click starts fresh.
    CloseUpdateWindow(P());
  }
}

}  // namespace
}  // namespace tessarik::testing
