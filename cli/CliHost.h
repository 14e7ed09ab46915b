// The command line's host: messages go to standard error, questions take their default button (the
// program runs unattended: Yes, or No where Yes would lose something), and the progress window is a progress bar on standard error when that
// is a terminal.
#pragma once

#include <string>
#include <vector>

#include "host/ScriptedHost.h"

namespace tessarik {

class CliHost final : public ScriptedHost {
 public:
  CliHost();
  MessageAnswer ShowMessage(const std::string& text, MessageIcon icon, MessageButtons buttons) override;
  void ShowProgress(const ProgressWindow& window) override;
  bool AsksBeforeLosingWork() const override { return false; }
  bool ShowsViews() const override { return false; }
  // The printer the print command prints on (its PDF file); none unless that command sets it.
  Printer* PrinterDevice() override { return printerDevice; }
  Printer* printerDevice = nullptr;

  // Errors and warnings only: no progress bar, no information messages (--quiet).
  bool quiet = false;

  // Echoes the lines added to `runLog` from now on to standard error, each before any message that
  // follows it (so the pictures a library load left out come before its error); nullptr stops.
  void EchoRunLog(const std::vector<std::string>* runLog);
  // Prints the lines added since the last echo.
  void EchoNewLogLines();

 private:
  const std::vector<std::string>* runLog_ = nullptr;
  size_t echoed_ = 0;
  bool terminal_ = false;
  int lastPercent_ = -1;
};

}  // namespace tessarik
