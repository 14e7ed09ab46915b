/*
 * ScriptedHost answers the program's dialogs and questions without a user, for tests. Each dialog
 * or question takes its answer from the front of a public queue, or uses a fixed default when that
 * queue is empty. Most requests are also appended to a public vector that a test can inspect
 * afterwards. ProcessMessages counts its calls and runs the optional hook; FetchUrl calls it after
 * every body piece, so a hook can cancel a transfer partway through. ShowProgress remembers the
 * lines it last showed in private fields, which ClearRecords resets along with the message, status
 * and dialog records.
 */
#include "host/ScriptedHost.h"

#include <algorithm>

#include "dialogs/ProgressWindow.h"

namespace tessarik {

// Queued answers, flags and progress figures are kept. Forgetting the remembered progress lines
// means the next visible ShowProgress records its lines again, even if they are unchanged.
void ScriptedHost::ClearRecords() {
  messages.clear();
  statuses.clear();
  progressTexts.clear();
  fileDialogs.clear();
  openedWithDesktop.clear();
  openedUrls.clear();
  fetchedUrls.clear();
  panelWindowEvents.clear();
  choiceRequests.clear();
  processMessagesCalls = 0;
  shownFirstLine_.clear();
  shownStepText_.clear();
}

MessageAnswer ScriptedHost::ShowMessage(const std::string& text, MessageIcon icon, MessageButtons buttons) {
  // The defaults when the queue is empty are Yes for YesNo, No for YesNoDefaultNo, Cancel for
  // YesNoCancel and Ok for any other buttons. A queued answer replaces the default whatever
  // buttons the box has.
  MessageAnswer answer = buttons == MessageButtons::YesNo            ? MessageAnswer::Yes
                         : buttons == MessageButtons::YesNoDefaultNo ? MessageAnswer::No
                         : buttons == MessageButtons::YesNoCancel    ? MessageAnswer::Cancel
                                                                     : MessageAnswer::Ok;
  if (!answers.empty()) {
    answer = answers.front();
    answers.pop_front();
  }
  // The recorded answer is the one returned, whether it came from the queue or is the default.
  messages.push_back({text, icon, buttons, answer});
  return answer;
}

void ScriptedHost::SetStatus(const std::string& text, bool busy) { statuses.push_back({text, busy}); }

void ScriptedHost::ProcessMessages() {
  ++processMessagesCalls;
  if (onProcessMessages) onProcessMessages();
}

void ScriptedHost::ShowProgress(const ProgressWindow& window) {
  progressVisible = window.visible;
  progressMaximum = window.maximum;
  progressPosition = window.position;
  // A hidden window only updates the figures. The remembered lines stay, so showing the window
  // again with the same text records nothing new.
  if (!window.visible) return;
  // Record each line when it changes, so a test sees the sequence of texts a user saw.
  if (window.firstLine != shownFirstLine_) progressTexts.push_back(window.firstLine);
  // An empty step text is never recorded but is still remembered, so returning to the previous
  // text afterwards records it again.
  if (window.stepText != shownStepText_ && !window.stepText.empty()) progressTexts.push_back(window.stepText);
  shownFirstLine_ = window.firstLine;
  shownStepText_ = window.stepText;
}

std::optional<std::string> ScriptedHost::ChooseOpenFile(const FileDialogRequest& request) {
  fileDialogs.push_back(request);
  if (fileAnswers.empty()) return std::nullopt;
  std::optional<std::string> answer = fileAnswers.front();
  fileAnswers.pop_front();
  return answer;
}

std::optional<std::string> ScriptedHost::ChooseSaveFile(const FileDialogRequest& request) {
  // Save dialogs share the open dialogs' answer queue and record list, so a test queues answers
  // for both kinds in call order.
  return ChooseOpenFile(request);
}

std::optional<FileChoice> ScriptedHost::ChooseSaveFileAndFilter(const FileDialogRequest& request) {
  std::optional<std::string> path = ChooseSaveFile(request);
  int filter = request.filterIndex;
  // The filter answer is popped even when the path was cancelled, which keeps the two queues in
  // step.
  if (!filterAnswers.empty()) {
    filter = filterAnswers.front();
    filterAnswers.pop_front();
  }
  if (!path) return std::nullopt;
  return FileChoice{*path, filter};
}

std::optional<Color> ScriptedHost::ChooseColor(Color /*initial*/) {
  if (colorAnswers.empty()) return std::nullopt;
  std::optional<Color> answer = colorAnswers.front();
  colorAnswers.pop_front();
  return answer;
}

bool ScriptedHost::ShowPanelWindow(const PanelWindowRequest& request, bool open) {
  panelWindowEvents.push_back((open ? "+" : "-") + request.panel);
  // Closing a panel window always returns false; the event is recorded in both cases.
  return open && showsPanelWindows;
}

bool ScriptedHost::OpenWithDesktop(const std::string& path) {
  openedWithDesktop.push_back(path);
  return desktopOpens;
}

bool ScriptedHost::OpenUrl(const std::string& url) {
  openedUrls.push_back(url);
  return desktopOpens;
}

tessarik::Status ScriptedHost::FetchUrl(const std::string& url, const WebTransferSink& sink) {
  fetchedUrls.push_back(url);
  auto page = web.find(url);
  // An unknown address fails before any sink callback runs.
  if (page == web.end()) return Error{"The server answered 404 Not Found", url};
  const std::string& body = page->second.body;
  const int64_t total = page->second.total >= 0 ? page->second.total : static_cast<int64_t>(body.size());
  // A webChunk of zero is treated as 1 so the loop advances. For example, a 10-byte body with
  // webChunk 4 arrives as pieces of 4, 4 and 2 bytes, with progress reports of 4, 8 and 10.
  const size_t chunk = std::max<size_t>(1, webChunk);
  for (size_t at = 0; at < body.size(); at += chunk) {
    // Cancellation is checked before each piece. An empty body skips the loop, so no check or
    // progress report happens.
    if (sink.cancelled && sink.cancelled()) return Error{"The transfer was stopped", url};
    const std::string_view piece = std::string_view(body).substr(at, chunk);
    if (sink.data && !sink.data(piece)) return Error{"The transfer was stopped", url};
    if (sink.progress) sink.progress(total, static_cast<int64_t>(at + piece.size()));
    ProcessMessages();
  }
  // This failure is returned only after the whole body has been delivered.
  if (!page->second.failureAfterBody.empty()) return Error{page->second.failureAfterBody, url};
  return Ok();
}

void ScriptedHost::ShowUpdateWindow(const UpdateWindow& window) {
  updateWindow = window;
  ++updateWindowShows;
}

MemoryFigures ScriptedHost::Memory() {
  // If either figure is non-zero, the figures as set are returned; if both are zero, the base
  // Host's figures are used.
  if (memory.availableBytes != 0 || memory.workingSetBytes != 0) return memory;
  return Host::Memory();
}

std::optional<std::string> ScriptedHost::AskText(const TextPromptRequest& request) {
  textPrompts.push_back(request);
  if (textAnswers.empty()) return std::nullopt;
  std::optional<std::string> answer = textAnswers.front();
  textAnswers.pop_front();
  return answer;
}

std::optional<int> ScriptedHost::AskChoice(const ChoiceRequest& request) {
  choiceRequests.push_back(request);
  // A queued nullopt means Cancel, whereas an empty queue gives the request's default choice.
  if (choiceAnswers.empty()) return request.defaultChoice;
  std::optional<int> answer = choiceAnswers.front();
  choiceAnswers.pop_front();
  return answer;
}

std::optional<std::string> ScriptedHost::ChooseFolder(const FolderDialogRequest& request) {
  folderDialogs.push_back(request);
  if (folderAnswers.empty()) return std::nullopt;
  std::optional<std::string> answer = folderAnswers.front();
  folderAnswers.pop_front();
  return answer;
}

}  // namespace tessarik
