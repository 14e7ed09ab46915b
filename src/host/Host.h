// The host: the one way out of the core to the platform. Each front end implements it (the Qt
// program with real windows, the command line with a terminal); tests use ScriptedHost.
//
// Every call comes from the thread that runs the core's handlers (the user-interface thread).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"
#include "host/Printer.h"
#include "imaging/Bitmap32.h"

namespace tessarik {

struct ProgressWindow;
struct UpdateWindow;

enum class MessageIcon { Error, Information, Warning, Confirmation };
// YesNoDefaultNo is Yes and No with No as the default button (Enter, and a host that runs
// unattended, answer No): for a question whose Yes loses something that cannot be brought back.
// YesNoCancel: Yes saves, No discards (the buttons read so), Cancel keeps things as they are.
// NoOk: a "No" and an "OK" button (answers No and Ok), OK by default, Escape answers No.
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoDefaultNo, YesNoCancel, NoOk };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// What a file dialog shows: its title, its filter ("Description (*.ext)|*.ext|..." pairs), the
// folder it opens in, and for a save dialog the extension added to a name typed without one and
// whether replacing an existing file is confirmed first.
struct FileDialogRequest {
  std::string title;
  std::string filter;
  std::string initialFolder;
  std::string defaultExtension;  // with its period (".tpr"); save dialogs only
  std::string fileName;          // the name a save dialog proposes, without folder ("" for none)
  bool confirmOverwrite = false;  // save dialogs only
  int filterIndex = 1;            // the filter shown first, 1-based
};

// A file chosen in a dialog and the filter position (1-based) it was chosen with.
struct FileChoice {
  std::string path;
  int filterIndex = 1;
};

// The windows that show a panel of a hidden tab, by the panel's name ("DefaultPanel", ...).
struct PanelWindowRequest {
  std::string panel;
  std::string caption;
  int clientWidth = 0;
};

// A small window asking for one line of text: its title, the label before the edit field, the
// text the field starts with, and the captions of its two buttons.
struct TextPromptRequest {
  std::string title;
  std::string label;
  std::string text;
  std::string okCaption = "OK";
  std::string cancelCaption = "Cancel";
};

// A folder chooser (with a button that makes a new sub-folder of the chosen one): its title, the
// label above the tree, and the folder it opens in.
struct FolderDialogRequest {
  std::string title;
  std::string label;
  std::string initialFolder;
};

// A question answered by one of several buttons named for what they do, with a Cancel button
// after them: the text ("\r\n" between lines), the buttons' captions in order, and the one that
// Enter presses (and that a host which asks nobody takes).
struct ChoiceRequest {
  std::string text;
  std::vector<std::string> choices;
  int defaultChoice = 0;
};

// Where a web transfer's body goes. `data` gets the body's bytes as they arrive and returns false
// to stop the transfer; `progress` hears the body's total size (-1 while unknown) and the bytes
// received so far; `cancelled`, asked now and then (also while nothing arrives), stops it when true.
struct WebTransferSink {
  std::function<bool(std::string_view bytes)> data;
  std::function<void(int64_t total, int64_t received)> progress;
  std::function<bool()> cancelled;
};

struct MemoryFigures {
  int64_t availableBytes = 0;   // physical memory still available
  int64_t workingSetBytes = 0;  // this process's resident size
};

class Host {
 public:
  virtual ~Host() = default;

  // A message box; `text` lines are separated by "\r\n". Returns the button pressed.
  virtual MessageAnswer ShowMessage(const std::string& text, MessageIcon icon, MessageButtons buttons) = 0;

  // The question of `request`: the position (0-based) of the button pressed, nullopt for Cancel
  // (or the window closed). A host that asks nobody takes the default choice.
  virtual std::optional<int> AskChoice(const ChoiceRequest& request) { return request.defaultChoice; }

  // Whether a user is there to be asked before unsaved work is replaced (the window: yes; the
  // command line, which writes its result itself: no).
  virtual bool AsksBeforeLosingWork() const { return true; }

  // Whether pictures made only to be looked at (view layers, previews, charts) are wanted: the
  // window shows them, the command line never does and skips making them.
  virtual bool ShowsViews() const { return true; }

  // The status panel: " " + text, green while busy, black otherwise.
  virtual void SetStatus(const std::string& text, bool busy) = 0;

  // Lets pending window events run (the stop button among them). Hosts may throttle real passes.
  virtual void ProcessMessages() = 0;

  // The progress window changed (opened, new texts or gauge, closed: see window.visible).
  virtual void ShowProgress(const ProgressWindow& window) = 0;

  // The main window's timer interval (1000 ms idle, 200 ms while a mosaic runs).
  virtual void SetTimerInterval(int milliseconds) = 0;

  // The open and save file dialogs: the chosen file's full path, nullopt when cancelled. A host
  // without dialogs cancels.
  virtual std::optional<std::string> ChooseOpenFile(const FileDialogRequest& request) {
    (void)request;
    return std::nullopt;
  }
  virtual std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) {
    (void)request;
    return std::nullopt;
  }

  // A save dialog whose filter choice matters (the file format follows it). The default asks
  // ChooseSaveFile and answers the request's filter.
  virtual std::optional<FileChoice> ChooseSaveFileAndFilter(const FileDialogRequest& request) {
    std::optional<std::string> path = ChooseSaveFile(request);
    if (!path) return std::nullopt;
    return FileChoice{*path, request.filterIndex};
  }

  // The text prompt: the text entered, nullopt when cancelled. A host without prompts cancels.
  virtual std::optional<std::string> AskText(const TextPromptRequest& request) {
    (void)request;
    return std::nullopt;
  }

  // The folder chooser: the chosen folder's full path, nullopt when cancelled.
  virtual std::optional<std::string> ChooseFolder(const FolderDialogRequest& request) {
    (void)request;
    return std::nullopt;
  }

  // The colour dialog: the chosen colour, nullopt when cancelled.
  virtual std::optional<Color> ChooseColor(Color initial) {
    (void)initial;
    return std::nullopt;
  }

  // A picture in the result view changed and should be repainted.
  virtual void RepaintResult() {}
  // The paintbrush canvas changed and should be repainted.
  virtual void RepaintPainter() {}

  // Shows a panel of a hidden tab in a window of its own, or puts it back (`open` false). Returns
  // whether the panel is shown in a window now (false: this host has no such panel).
  virtual bool ShowPanelWindow(const PanelWindowRequest& request, bool open) {
    (void)request;
    (void)open;
    return false;
  }

  // Selects skin number 0..11 for every window.
  virtual void ApplySkin(int skin) { (void)skin; }

  // Hands the file to the desktop's "open" action. False when nothing could open it.
  virtual bool OpenWithDesktop(const std::string& path) {
    (void)path;
    return false;
  }

  // Hands a web address or a "mailto:" link to the desktop (the browser, the mail program). False
  // when nothing could open it.
  virtual bool OpenUrl(const std::string& url) {
    (void)url;
    return false;
  }

  // Fetches `url` (http or https) and hands its body to `sink` as it arrives; returns when the
  // transfer has ended. Ok only when the whole body arrived; otherwise an error that says why (no
  // connection, an error status of the server, a body cut off before its end, stopped by the
  // sink). Events keep being handled meanwhile. A host without web access fails at once.
  virtual Status FetchUrl(const std::string& url, const WebTransferSink& sink);

  // The web-update window changed (opened, new texts, gauge or buttons, closed: see its visible).
  virtual void ShowUpdateWindow(const UpdateWindow& window) { (void)window; }

  // Ends the program once the current handler returns.
  virtual void Quit() {}

  // The printer that File > Print mosaic prints on; nullptr when this host has none.
  virtual Printer* PrinterDevice() { return nullptr; }

  virtual std::chrono::system_clock::time_point Now() { return std::chrono::system_clock::now(); }
  virtual MemoryFigures Memory();
};

// An error message box with OK showing the error's description (its message and path).
void ShowError(Host& host, const Error& error);

// Memory figures of this machine and process from /proc.
MemoryFigures ReadProcMemoryFigures();

}  // namespace tessarik
