/*
 * Turns the scripted host's answers and progress into text on standard error. Each message is
 * first answered by ScriptedHost, then printed with a one-word label and, for questions, the
 * answer taken. A visible progress window becomes one redrawn bar line, only when standard error
 * is a terminal. Run-log lines registered with EchoRunLog are flushed before each message, so log
 * text and messages keep their order. With quiet set, only errors and warnings print.
 */
#include "CliHost.h"

#include <unistd.h>

#include <cstdio>

#include "dialogs/ProgressWindow.h"

namespace tessarik {

namespace {

const char* IconWord(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Error: return "error";
    case MessageIcon::Warning: return "warning";
    case MessageIcon::Confirmation: return "question";
    case MessageIcon::Information: break;
  }
  return "note";
}

// "\r\n" between a message's lines becomes a blank-free newline with the prefix's indent.
std::string OneLinePerLine(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    out += text[i];
  }
  return out;
}

}  // namespace

CliHost::CliHost() : terminal_(isatty(STDERR_FILENO) == 1) {}

void CliHost::EchoRunLog(const std::vector<std::string>* runLog) {
  runLog_ = runLog;
  // Starting at the log's current size means only lines appended after this call are echoed.
  echoed_ = runLog != nullptr ? runLog->size() : 0;
}

void CliHost::EchoNewLogLines() {
  if (runLog_ == nullptr) return;
  for (; echoed_ < runLog_->size(); ++echoed_) std::fprintf(stderr, "tessarik-cli: %s\n", (*runLog_)[echoed_].c_str());
}

MessageAnswer CliHost::ShowMessage(const std::string& text, MessageIcon icon, MessageButtons buttons) {
  EchoNewLogLines();
  const MessageAnswer answer = ScriptedHost::ShowMessage(text, icon, buttons);
  if (quiet && icon != MessageIcon::Error && icon != MessageIcon::Warning) return answer;
  std::fprintf(stderr, "tessarik-cli: %s: %s\n", IconWord(icon), OneLinePerLine(text).c_str());
  if (buttons != MessageButtons::Ok) {
    // Any answer other than Yes or No prints as OK.
    const char* word = answer == MessageAnswer::Yes ? "Yes" : answer == MessageAnswer::No ? "No" : "OK";
    std::fprintf(stderr, "tessarik-cli: answered %s\n", word);
  }
  return answer;
}

void CliHost::ShowProgress(const ProgressWindow& window) {
  ScriptedHost::ShowProgress(window);
  if (!terminal_ || quiet) return;
  if (!window.visible) {
    if (lastPercent_ >= 0) std::fprintf(stderr, "\r\033[K");
    lastPercent_ = -1;
    return;
  }
  // Position 45 of maximum 200 gives 22 percent, and 22 * 30 / 100 fills 6 of the 30 columns; a
  // maximum of 0 shows 0.
  const int percent = window.maximum > 0 ? window.position * 100 / window.maximum : 0;
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  constexpr int kWidth = 30;
  const int filled = percent * kWidth / 100;
  std::fprintf(stderr, "\r\033[K[%s%s] %3d%% %s", std::string(filled, '#').c_str(),
               std::string(kWidth - filled, '.').c_str(), percent, window.stepText.c_str());
  std::fflush(stderr);
}

}  // namespace tessarik
