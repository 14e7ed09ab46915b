// Tools > Web update: the update description page is fetched (its address is the setting
// `UpdatePage`), its fields are read, the offered version is compared with this build's, and a
// newer update file is downloaded to the file the user chooses, with the progress gauge.
//
// The program never runs or opens what it downloads: the file is written beside its target and
// renamed into place only once complete (a transfer cut off half way leaves no file under the
// chosen name), and the window shows its size and SHA-256 so that the user can check it before
// starting it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/Result.h"
#include "dialogs/UpdateWindow.h"

namespace tessarik {

struct Program;
struct Control;

// The fields of an update description page (see UpdateInfo). A page without mxVersion, with a
// version that is not one to four numbers separated by periods, or without mxDownload is an error.
Result<UpdateInfo> ParseUpdatePage(std::string_view page);

// A version "a.b.c.d" as four numbers (missing trailing numbers are 0); nullopt for anything else.
std::optional<std::array<int64_t, 4>> ParseVersion(std::string_view text);
// Whether `offered` is newer than `current` (both valid versions).
bool IsNewerVersion(std::string_view offered, std::string_view current);

// `link` made absolute against the page at `base`; nullopt unless the result is an http or https
// address.
std::optional<std::string> ResolveWebAddress(std::string_view base, std::string_view link);

// The file name proposed for the update: the page's client-side name without any folder, else the
// download address's last part, else "TessarikProUpdate.zip".
std::string ProposedUpdateName(const UpdateInfo& info);

// Tools > Web update: opens the update window and checks for an update.
void ShowWebUpdate(Program& program, Control* sender);
// The page was read: gauge, status lines, value labels; the download button disabled.
void AfterGetInfo(Program& program);
// The offered version is newer: the download button is enabled.
void UpdateAvailable(Program& program);
// The download button: the save dialog, then the download.
void StartDownload(Program& program);
// The download is about to start into `file`; the transfer's progress; the saved file.
void BeforeDownload(Program& program, const std::string& file);
void Download(Program& program, int64_t total, int64_t downloaded);
void AfterDownload(Program& program, const std::string& file, int64_t size, const std::string& sha256);
// The close button: stops a transfer and closes the window.
void CloseUpdateWindow(Program& program);

void RegisterWebUpdateHandlers(Program& program);

}  // namespace tessarik
