// The command line's host: messages go to standard error, questions take their first button (the
// program runs unattended), and the progress window is a progress bar on standard error when that
// is a terminal.
#pragma once

#include <string>

#include "host/ScriptedHost.h"

namespace tessarik {

class CliHost final : public ScriptedHost {
 public:
  CliHost();
  MessageAnswer ShowMessage(const std::string& text, MessageIcon icon, MessageButtons buttons) override;
  void ShowProgress(const ProgressWindow& window) override;

  // Errors and warnings only: no progress bar, no information messages (--quiet).
  bool quiet = false;

 private:
  bool terminal_ = false;
  int lastPercent_ = -1;
};

}  // namespace tessarik
