/*
 * Runs the update window. ShowWebUpdate fetches the update page named at start-up, reads its mx*
 * fields, fills the window and enables the download when the offered version is newer;
 * StartDownload then saves the download under a name the user picks. All window state lives in
 * program.updateWindow: each step changes it and hands the whole of it to the host through Show.
 * The running flag, cleared by CloseUpdateWindow, is polled by each transfer's cancel callback and
 * checked after each blocking call, so closing the window stops a fetch and skips the rest of the
 * handler. The transferring flag keeps a download from starting while another transfer runs.
 */
#include "ui/WebUpdate.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/AtomicFile.h"
#include "core/Format.h"
#include "core/Sha256.h"
#include "core/Version.h"
#include "job/RunFrame.h"
#include "job/Program.h"

namespace tessarik {

namespace {

// Dialog texts of the update window.
constexpr int kDlgNamesFirst = 10;  // 10..13: product, update file, current version, available version
constexpr int kDlgPressDownload = 14;
constexpr int kDlgDownload = 15;
constexpr int kDlgClose = 16;
constexpr int kDlgWebUpdate = 17;
constexpr int kDlgLooking = 18;
constexpr int kDlgInfoReceived = 19;
constexpr int kDlgNoNewer = 20;
constexpr int kDlgNewer = 21;
constexpr int kDlgFinished = 22;
constexpr int kDlgDownloading = 23;

// 1 MiB; a page is cut off and rejected beyond this size.
constexpr size_t kMaxPageBytes = 1 << 20;
// A field's value is cut to this many bytes before it is trimmed and decoded.
constexpr size_t kMaxFieldBytes = 2048;
constexpr const char* kFallbackUpdateName = "TessarikProUpdate.zip";

// Words of this window that the language files do not hold, in English and German.
struct OwnLine {
  const char* english;
  const char* german;
};
constexpr OwnLine kPageUnreadable{"The update information could not be read.",
                                  "Die Update-Informationen konnten nicht gelesen werden."};
constexpr OwnLine kDownloadFailed{"The download failed; no file was saved.",
                                  "Der Download ist fehlgeschlagen; es wurde keine Datei gespeichert."};
constexpr OwnLine kSavedLine{"%s: %lld bytes, SHA-256 %s", "%s: %lld Bytes, SHA-256 %s"};
constexpr OwnLine kSavedStatus{"Saved %s (%lld bytes, SHA-256 %s); it is not started: open it yourself to install it",
                               "%s gespeichert (%lld Bytes, SHA-256 %s); es wird nicht gestartet: öffnen Sie es "
                               "selbst, um es zu installieren"};
constexpr OwnLine kSaveTitle{"Save file", "Datei speichern"};
constexpr OwnLine kAllFiles{"All files|*.*", "Alle Dateien|*.*"};

// The German text only when the loaded language is named exactly "Deutsch"; any other language
// gets English.
const char* Said(const Program& program, const OwnLine& line) {
  return program.texts.Language() == "Deutsch" ? line.german : line.english;
}

// Every change to the window is followed by this, since the host shows only the state it is
// handed.
void Show(Program& program) { program.host.ShowUpdateWindow(program.updateWindow); }

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  // tolower on single bytes keeps the length unchanged, which Field relies on to use offsets from
  // the lowered copy in the original page.
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return lower;
}

std::string Trimmed(std::string_view text) {
  const auto blank = [](char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string DecodeEntities(std::string text) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : kEntities) {
    const std::string from(entity);
    // The search goes on from the next byte after a replacement, so a replaced "&" is not taken as
    // the start of a new entity.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1)) {
      text.replace(at, from.size(), character);
    }
  }
  return text;
}

// The text between <name ...> and </name>, without surrounding blanks; "" when the tag is missing.
std::string Field(std::string_view page, const std::string& lowerPage, std::string_view name) {
  const std::string open = "<" + LowerAscii(name);
  const std::string close = "</" + LowerAscii(name);
  // Tag names are matched in the lowered copy, so "<MXVERSION>" is found too. The value is cut
  // from the original page at the same offsets, so it keeps its case.
  for (size_t at = lowerPage.find(open); at != std::string::npos; at = lowerPage.find(open, at + 1)) {
    const size_t after = at + open.size();
    // A page ending right after the tag name holds no value.
    if (after >= lowerPage.size()) break;
    const char next = lowerPage[after];
    if (next != '>' && !std::isspace(static_cast<unsigned char>(next))) continue;  // a longer tag name
    // The '>' closing the opening tag; any attributes before it are skipped.
    const size_t start = lowerPage.find('>', after);
    if (start == std::string::npos) break;
    const size_t end = lowerPage.find(close, start + 1);
    if (end == std::string::npos) break;
    // At most kMaxFieldBytes of the text between the tags.
    const std::string_view value = page.substr(start + 1, std::min(end - start - 1, kMaxFieldBytes));
    return DecodeEntities(Trimmed(value));
  }
  return {};
}

bool IsWebAddress(std::string_view url) {
  const std::string lower = LowerAscii(url.substr(0, 8));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

// The page's body, at most kMaxPageBytes; the close button stops the transfer.
Result<std::string> FetchPage(Program& program, const std::string& url) {
  if (!IsWebAddress(url)) return Error{"The update page is not an http or https address", url};
  UpdateWindow& window = program.updateWindow;
  std::string body;
  bool tooLarge = false;
  WebTransferSink sink;
  sink.data = [&body, &tooLarge](std::string_view bytes) {
    // Returning false stops the transfer once the next chunk would go past the limit.
    if (body.size() + bytes.size() > kMaxPageBytes) {
      tooLarge = true;
      return false;
    }
    body.append(bytes);
    return true;
  };
  // Closing the window clears running, which stops the fetch.
  sink.cancelled = [&window] { return !window.running; };
  window.transferring = true;
  const Status fetched = program.host.FetchUrl(url, sink);
  window.transferring = false;
  // Checked before the status, so a page stopped for its size is reported as too large whatever
  // status the stopped transfer gave.
  if (tooLarge) return Error{"The update page is larger than 1 MB", url};
  if (!fetched) return fetched.error();
  return body;
}

// The page's fields; a page that sends the reader to another is followed once.
Result<UpdateInfo> ReadUpdateInfo(Program& program, const std::string& url) {
  std::string address = url;
  // At most two fetches: the first page may redirect, the second may not.
  for (int hop = 0; hop < 2; ++hop) {
    Result<std::string> page = FetchPage(program, address);
    if (!page) return page.error();
    Result<UpdateInfo> info = ParseUpdatePage(*page);
    // The parse error gets the address of the page it came from.
    if (!info) return Error{info.error().message, address};
    // A redirection is followed only from the first page; on the second page it is ignored, and
    // that page's own version and download must be there.
    if (!info->redirection.empty() && hop == 0) {
      std::optional<std::string> next = ResolveWebAddress(address, info->redirection);
      if (!next) return Error{"The update page sends the reader to an address that is not http or https", address};
      address = *next;
      continue;
    }
    // Needed here because ParseUpdatePage skips its checks on a page that redirects.
    if (info->version.empty()) return Error{"The update page names no version (mxVersion)", address};
    info->page = address;
    // The download may be relative; it is resolved against the page that named it.
    std::optional<std::string> download = ResolveWebAddress(address, info->download);
    if (!download) return Error{"The update page's download (mxDownload) is not an http or https address", address};
    info->downloadUrl = *download;
    return info;
  }
  return Error{"The update page sends the reader on more than once", address};
}

void ShowFailure(Program& program, const char* what, const Error& error) {
  UpdateWindow& window = program.updateWindow;
  window.statusLine1 = what;
  window.statusLine2 = error.Describe();
  // The gauge is emptied so that no progress is shown beside the failure.
  window.gaugePosition = 0;
  Show(program);
}

}  // namespace

Result<UpdateInfo> ParseUpdatePage(std::string_view page) {
  const std::string lower = LowerAscii(page);
  UpdateInfo info;
  info.product = Field(page, lower, "mxProduct");
  info.version = Field(page, lower, "mxVersion");
  info.download = Field(page, lower, "mxDownload");
  info.clientSideName = Field(page, lower, "mxClientSideName");
  info.redirection = Field(page, lower, "mxRedirection");
  info.runParameters = Field(page, lower, "mxRunParameters");
  info.author = Field(page, lower, "mxAuthor");
  info.email = Field(page, lower, "mxEmail");
  // A redirecting page needs no other field, because the page it leads to is read instead.
  if (!info.redirection.empty()) return info;
  if (info.version.empty()) return Error{"The update page names no version (mxVersion)", {}};
  if (!ParseVersion(info.version)) return Error{"The update page's version is not a version: " + info.version, {}};
  if (info.download.empty()) return Error{"The update page names no download (mxDownload)", {}};
  return info;
}

// Up to four dot-separated numbers of 1..9 digits each; missing parts stay 0. For example, "1.2"
// gives {1, 2, 0, 0}, while "1..2", "1.2a" and "1.2.3.4.5" give nothing.
std::optional<std::array<int64_t, 4>> ParseVersion(std::string_view text) {
  std::array<int64_t, 4> numbers{};
  size_t count = 0;
  std::string digits;
  auto take = [&]() {
    // At most nine digits, so stoll cannot overflow.
    if (digits.empty() || digits.size() > 9 || count == numbers.size()) return false;
    numbers[count++] = std::stoll(digits);
    digits.clear();
    return true;
  };
  for (char ch : text) {
    if (ch == '.') {
      if (!take()) return std::nullopt;
    } else if (std::isdigit(static_cast<unsigned char>(ch))) {
      digits += ch;
    } else {
      return std::nullopt;
    }
  }
  if (!take()) return std::nullopt;
  return numbers;
}

bool IsNewerVersion(std::string_view offered, std::string_view current) {
  const auto a = ParseVersion(offered);
  const auto b = ParseVersion(current);
  return a && b && *a > *b;
}

std::optional<std::string> ResolveWebAddress(std::string_view base, std::string_view link) {
  const std::string target = Trimmed(link);
  if (target.empty()) return std::nullopt;
  std::string resolved;
  // A link with its own scheme is taken as it is, and only the final check below decides whether
  // it is usable.
  if (target.find("://") != std::string::npos) {
    resolved = target;
  } else {
    if (!IsWebAddress(base)) return std::nullopt;
    // The host starts after "://". pathStart is the first "/" after the host, or the end of the
    // base when there is none.
    const size_t hostStart = base.find("://") + 3;
    const size_t pathStart = std::min(base.find('/', hostStart), base.size());
    if (target.rfind("//", 0) == 0) {
      resolved = std::string(base.substr(0, hostStart - 2)) + target;
    } else if (target.front() == '/') {
      // A link starting with "/" replaces the whole path of the base and keeps its scheme and
      // host.
      resolved = std::string(base.substr(0, pathStart)) + target;
    } else {
      // Beside the page: its address up to the last "/" of the path (query left out).
      std::string_view path = base.substr(pathStart);
      path = path.substr(0, path.find_first_of("?#"));
      const size_t slash = path.rfind('/');
      // For a page with path "/a/b.htm?q=1" and the link "c.zip", the result is the base's scheme
      // and host + "/a/c.zip". A base with no path gives "/c.zip".
      resolved = std::string(base.substr(0, pathStart)) +
                 std::string(slash == std::string_view::npos ? "/" : path.substr(0, slash + 1)) + target;
    }
  }
  // A scheme other than http or https is refused, for a link that was absolute from the start too.
  if (!IsWebAddress(resolved)) return std::nullopt;
  return resolved;
}

std::string ProposedUpdateName(const UpdateInfo& info) {
  auto lastPart = [](std::string_view text) {
    // The query and fragment go first, so the name is the last path segment; both '/' and '\'
    // count as separators.
    text = text.substr(0, text.find_first_of("?#"));
    const size_t slash = text.find_last_of("/\\");
    std::string name(slash == std::string_view::npos ? text : text.substr(slash + 1));
    // No hidden file, and nothing the file system would read as a folder.
    while (!name.empty() && (name.front() == '.' || name.front() == ' ')) name.erase(0, 1);
    return name;
  };
  std::string name = lastPart(info.clientSideName);
  // The resolved download address is preferred over the raw field. A name emptied by the stripping
  // above, such as "...", falls back to kFallbackUpdateName.
  if (name.empty()) name = lastPart(info.downloadUrl.empty() ? info.download : info.downloadUrl);
  return name.empty() ? kFallbackUpdateName : name;
}

void ShowWebUpdate(Program& program, Control* /*sender*/) {
  UpdateWindow& window = program.updateWindow;
  if (window.visible) return;  // one update window at a time
  const TextTable& texts = program.texts;
  // Everything left over from an earlier window is reset before it is filled again.
  window = UpdateWindow{};
  window.visible = true;
  window.running = true;
  window.groupCaption = " " + texts.DialogText(kDlgWebUpdate) + " ";
  for (size_t i = 0; i < window.names.size(); ++i) {
    // The four labels are dialog texts 10..13, each followed by ":".
    window.names[i] = texts.DialogText(kDlgNamesFirst + static_cast<int>(i)) + ":";
  }
  // The version running is known before the page arrives, and stays shown when it cannot be read.
  window.values[2] = ProgramVersion();
  window.downloadCaption = texts.DialogText(kDlgDownload);
  window.closeCaption = texts.DialogText(kDlgClose);
  window.statusLine1.clear();
  window.statusLine2 = texts.DialogText(kDlgLooking) + "...";
  Show(program);
  // Lets the host draw the window before the fetch, which does not return until the page is in.
  program.host.ProcessMessages();

  Result<UpdateInfo> info = ReadUpdateInfo(program, program.startup.updatePage);
  // CloseUpdateWindow ran during the fetch; the window is gone, so no result is shown.
  if (!window.running) return;  // closed while the page was fetched
  if (!info) {
    ShowFailure(program, Said(program, kPageUnreadable), info.error());
    return;
  }
  program.update = *info;
  AfterGetInfo(program);
  // The window says "no newer version" first (AfterGetInfo), and only a newer version changes
  // that.
  if (IsNewerVersion(info->version, ProgramVersion())) UpdateAvailable(program);
}

void AfterGetInfo(Program& program) {
  UpdateWindow& window = program.updateWindow;
  const UpdateInfo& info = program.update;
  window.gaugePosition = 0;
  window.statusLine1 = program.texts.DialogText(kDlgInfoReceived);
  window.statusLine2 = program.texts.DialogText(kDlgNoNewer);
  // The download stays disabled until UpdateAvailable enables it.
  window.downloadEnabled = false;
  // The values are in the order of the labels: product, file name, version running, version
  // offered.
  window.values = {info.product, ProposedUpdateName(info), ProgramVersion(), info.version};
  Show(program);
}

void UpdateAvailable(Program& program) {
  UpdateWindow& window = program.updateWindow;
  window.statusLine1 = program.texts.DialogText(kDlgNewer);
  window.statusLine2 = program.texts.DialogText(kDlgPressDownload);
  window.downloadEnabled = true;
  Show(program);
}

void StartDownload(Program& program) {
  UpdateWindow& window = program.updateWindow;
  // Clicks on a hidden window, before a newer version was found, or during a transfer do nothing.
  if (!window.visible || !window.downloadEnabled || window.transferring) return;
  FileDialogRequest request;
  request.title = Said(program, kSaveTitle);
  request.filter = Said(program, kAllFiles);
  request.initialFolder = program.window.openDialogFolder;
  request.defaultExtension = ".zip";
  request.confirmOverwrite = true;
  request.fileName = ProposedUpdateName(program.update);
  const std::optional<std::string> chosen = program.host.ChooseSaveFile(request);
  // A window closed while the dialog was open ends the download before it starts.
  if (!chosen || !window.running) return;
  const std::filesystem::path file(*chosen);

  BeforeDownload(program, *chosen);
  // Disabled during the transfer so that the button cannot start a second one.
  window.downloadEnabled = false;
  window.transferring = true;
  Show(program);
  // The bytes go to a temporary file beside the target; only a complete transfer is renamed into
  // place, so a file under the chosen name is always a whole download.
  AtomicFileWriter writer(file, "The update could not be saved", Durability::Synced, PathOrigin::User);
  Sha256 hash;
  int64_t received = 0;
  // Stays -1 when the host never reports a total, and then no length check is made.
  int64_t announced = -1;
  WebTransferSink sink;
  sink.data = [&](std::string_view bytes) {
    hash.Add(bytes);
    received += static_cast<int64_t>(bytes.size());
    // A failed write returns false and so stops the transfer.
    return writer.Write(bytes);
  };
  sink.progress = [&](int64_t total, int64_t downloaded) {
    announced = total;
    Download(program, total, downloaded);
  };
  sink.cancelled = [&window] { return !window.running; };
  Status fetched = program.host.FetchUrl(program.update.downloadUrl, sink);
  window.transferring = false;
  if (!window.running) return;  // closed during the download: the writer removes its temporary file
  // A transfer that ended without error but short of the announced size is turned into a failure,
  // so no partial file is committed.
  if (fetched && announced >= 0 && received != announced) {
    fetched = Error{Format("The transfer ended after %lld of %lld bytes", static_cast<long long>(received),
                           static_cast<long long>(announced)),
                    program.update.downloadUrl};
  }
  // The file appears under its chosen name only when both the transfer and the commit succeed.
  if (fetched) fetched = writer.Commit();
  if (!fetched) {
    window.downloadEnabled = true;  // another try
    ShowFailure(program, Said(program, kDownloadFailed), fetched.error());
    return;
  }
  // The size and hash are taken from the bytes as they arrived, not read back from the saved file.
  AfterDownload(program, *chosen, received, hash.HexDigest());
}

void BeforeDownload(Program& program, const std::string& file) {
  UpdateWindow& window = program.updateWindow;
  window.statusLine1.clear();
  window.statusLine2 = Format("%s: %s", program.texts.DialogText(kDlgDownloading).c_str(),
                              std::filesystem::path(file).filename().string().c_str());
  Show(program);
}

void Download(Program& program, int64_t total, int64_t downloaded) {
  UpdateWindow& window = program.updateWindow;
  // The gauge counts in kilobytes so that large files stay inside its range.
  window.gaugeMaximum = static_cast<int>(std::max<int64_t>(1, total > 0 ? total / 1024 + 1 : 100));
  // Capped at the maximum, so a transfer larger than announced does not overfill the gauge.
  window.gaugePosition = static_cast<int>(std::min<int64_t>(window.gaugeMaximum, downloaded / 1024));
  Show(program);
}

void AfterDownload(Program& program, const std::string& file, int64_t size, const std::string& sha256) {
  UpdateWindow& window = program.updateWindow;
  const std::string name = std::filesystem::path(file).filename().string();
  window.statusLine1 = program.texts.DialogText(kDlgFinished);
  window.statusLine2 = Format(Said(program, kSavedLine), name.c_str(), static_cast<long long>(size), sha256.c_str());
  window.gaugePosition = 0;
  // The saved file is not started; it is only shown and remembered here.
  window.savedFile = file;
  Show(program);
  SetStatus(program, Format(Said(program, kSavedStatus), file.c_str(), static_cast<long long>(size), sha256.c_str()),
            false);
}

void CloseUpdateWindow(Program& program) {
  UpdateWindow& window = program.updateWindow;
  // Clearing running is what cancels a fetch or download still in progress through the sinks'
  // cancel callbacks.
  window.running = false;
  window.visible = false;
  Show(program);
}

void RegisterWebUpdateHandlers(Program& program) {
  program.registry.Bind("Webupdate1", Event::Click, &ShowWebUpdate);
}

}  // namespace tessarik
