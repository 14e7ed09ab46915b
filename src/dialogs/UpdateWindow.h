// The web-update window and what the update description page told: the product, the versions,
// the update file. The core keeps the window's state here and tells the host to show it; the host
// draws it and sends its two buttons back to the core (StartDownload, CloseUpdateWindow).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tessarik {

// The fields of an update description page. Each sits between a tag of its name and the closing
// tag (<mxVersion>10.1.0.7</mxVersion>); names are matched without regard to case.
struct UpdateInfo {
  std::string product;         // mxProduct
  std::string version;         // mxVersion: the version offered, "major.minor.release.build"
  std::string download;        // mxDownload: the update file's address, as the page gives it
  std::string clientSideName;  // mxClientSideName: the name proposed for the saved file
  std::string redirection;     // mxRedirection: the address of the page that holds the fields instead
  std::string runParameters;   // mxRunParameters: read and never used, as the update is never run
  std::string author;          // mxAuthor
  std::string email;           // mxEmail
  std::string page;            // the address the fields were read from
  std::string downloadUrl;     // `download` made absolute against `page`
};

struct UpdateWindow {
  bool visible = false;
  // Set while the window is open; its close button clears it, which stops a transfer.
  bool running = false;
  bool transferring = false;  // the page or the update file is being fetched
  std::string caption = " Tessarik Pro web-update ";
  std::string groupCaption;                 // " " + dialog text 17 + " "
  std::array<std::string, 4> names;         // dialog texts 10..13, each followed by ":"
  std::array<std::string, 4> values;        // product, update file, current version, available version
  std::string statusLine1, statusLine2;
  int gaugeMaximum = 100;
  int gaugePosition = 0;
  std::string downloadCaption;  // dialog text 15
  std::string closeCaption;     // dialog text 16
  bool downloadEnabled = false;  // only when a newer version is offered
  std::string savedFile;         // the update file last saved ("" before)
};

}  // namespace tessarik
