// A host for tests and the command line: answers message boxes from a queue, records every message,
// status text and progress text, and runs an optional hook on each ProcessMessages (a test presses
// the stop button there).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/UpdateWindow.h"
#include "host/Host.h"

namespace tessarik {

class ScriptedHost : public Host {
 public:
  struct Message {
    std::string text;
    MessageIcon icon;
    MessageButtons buttons;
    MessageAnswer answer;
  };
  struct Status {
    std::string text;
    bool busy;
  };

  // Answers for the next message boxes, in order. With the queue empty a box gets its default
  // button (OK, Yes, or No for YesNoDefaultNo) as pressing Enter would, or Cancel for
  // YesNoCancel (save, discard or cancel), as closing the box would.
  std::deque<MessageAnswer> answers;
  std::function<void()> onProcessMessages;
  // Answers for the next open or save file dialogs, in order (nullopt = Cancel). With the queue
  // empty a dialog is cancelled.
  std::deque<std::optional<std::string>> fileAnswers;
  std::vector<FileDialogRequest> fileDialogs;  // every file dialog shown
  // Filter positions chosen in the next save dialogs; with the queue empty the request's own.
  std::deque<int> filterAnswers;
  // Answers for the next colour dialogs (nullopt = Cancel); with the queue empty it is cancelled.
  std::deque<std::optional<Color>> colorAnswers;
  // Answers for the next text prompts and folder choosers (nullopt = Cancel); with the queue empty
  // a prompt is cancelled. Every request is recorded.
  std::deque<std::optional<std::string>> textAnswers;
  std::vector<TextPromptRequest> textPrompts;
  // Answers for the next questions with named buttons (a position, nullopt = Cancel); with the
  // queue empty the request's default choice. Every request is recorded.
  std::deque<std::optional<int>> choiceAnswers;
  std::vector<ChoiceRequest> choiceRequests;
  std::deque<std::optional<std::string>> folderAnswers;
  std::vector<FolderDialogRequest> folderDialogs;
  std::vector<std::string> openedWithDesktop;  // files handed to the desktop's "open"
  std::vector<std::string> openedUrls;         // web addresses and mail links handed to the desktop
  bool desktopOpens = true;  // whether the desktop finds a program for a file or a link
  bool showsViews = true;    // what ShowsViews answers: false plays the command line
  // Web pages by address: the body, the total the server announces (-1: the body's size), and
  // the error that ends the transfer after the body (a connection cut off). An address that is not
  // here fails like a server's "404 Not Found". Bodies arrive in pieces of `webChunk` bytes.
  struct WebPage {
    std::string body;
    int64_t total = -1;
    std::string failureAfterBody;
  };
  std::map<std::string, WebPage> web;
  size_t webChunk = 4096;
  std::vector<std::string> fetchedUrls;
  // The update window as last shown, and how often it was shown.
  std::optional<UpdateWindow> updateWindow;
  int updateWindowShows = 0;
  // Panel windows opened and closed, in order: "+DefaultPanel", "-DefaultPanel".
  std::vector<std::string> panelWindowEvents;
  bool showsPanelWindows = true;  // whether a panel window opens when asked
  int skin = -1;  // the last skin applied
  bool quitRequested = false;
  // What Memory() reports; left at zero, the machine's own figures are read.
  MemoryFigures memory;
  // The printer, recording every call and drawing the pages; installed unless a test takes it out.
  RecordingPrinter printer;
  bool printerInstalled = true;

  std::vector<Message> messages;
  std::vector<Status> statuses;
  std::vector<std::string> progressTexts;  // the progress window's lines, each time one changed
  int processMessagesCalls = 0;
  int timerInterval = 1000;
  bool progressVisible = false;
  int progressMaximum = 0;
  int progressPosition = 0;

  // Forgets what was shown so far (messages, statuses, progress lines, file dialogs).
  void ClearRecords();

  MessageAnswer ShowMessage(const std::string& text, MessageIcon icon, MessageButtons buttons) override;
  std::optional<int> AskChoice(const ChoiceRequest& request) override;
  void SetStatus(const std::string& text, bool busy) override;
  void ProcessMessages() override;
  bool ShowsViews() const override { return showsViews; }
  void ShowProgress(const ProgressWindow& window) override;
  std::optional<std::string> ChooseOpenFile(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) override;
  std::optional<FileChoice> ChooseSaveFileAndFilter(const FileDialogRequest& request) override;
  std::optional<Color> ChooseColor(Color initial) override;
  std::optional<std::string> AskText(const TextPromptRequest& request) override;
  std::optional<std::string> ChooseFolder(const FolderDialogRequest& request) override;
  bool ShowPanelWindow(const PanelWindowRequest& request, bool open) override;
  void ApplySkin(int number) override { skin = number; }
  bool OpenWithDesktop(const std::string& path) override;
  bool OpenUrl(const std::string& url) override;
  tessarik::Status FetchUrl(const std::string& url, const WebTransferSink& sink) override;
  void ShowUpdateWindow(const UpdateWindow& window) override;
  void Quit() override { quitRequested = true; }
  void SetTimerInterval(int milliseconds) override { timerInterval = milliseconds; }
  MemoryFigures Memory() override;
  Printer* PrinterDevice() override { return printerInstalled ? &printer : nullptr; }

 private:
  std::string shownFirstLine_;
  std::string shownStepText_;
};

}  // namespace tessarik
