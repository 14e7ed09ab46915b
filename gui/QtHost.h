// The host of the desktop program: message boxes, the status panel, the progress window, the
// timer and letting pending events run, with Qt widgets.
//
// The host is created before the Program (which needs it) and before the main window (which needs
// the Program): `Attach` gives it the program, `SetView` the window that shows the status panel
// and the result. Everything is called on the GUI thread.
#pragma once

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "host/Host.h"

class QNetworkAccessManager;

namespace tessarik {
struct Program;
}

namespace tessarik::gui {

class ProgressDialog;
class UpdateDialog;
class QtPrinter;

// What the host shows in the main window.
class HostView {
 public:
  virtual ~HostView() = default;
  // The status panel's text (already with its leading blank) and colour (green while busy).
  virtual void ShowStatus(const QString& text, bool busy) = 0;
  // The result view's picture changed.
  virtual void ResultChanged() = 0;
  // The paintbrush canvas changed.
  virtual void PainterChanged() {}
  // The status bar timer's interval.
  virtual void TimerIntervalChanged(int milliseconds) = 0;
  // The window that message boxes and the progress window belong to.
  virtual QWidget* DialogParent() = 0;
  // Shows a panel of a hidden tab in a window of its own, or puts it back.
  virtual bool ShowPanelWindow(const PanelWindowRequest& request, bool open) = 0;
  // A long operation began (true) or ended: the window takes no commands meanwhile.
  virtual void RunStateChanged(bool running) = 0;
  // The skin changed: the window takes its designed size again and its views the new colours.
  virtual void SkinChanged() = 0;
  // The program ends: the window closes.
  virtual void QuitRequested() = 0;
};

class QtHost : public Host {
 public:
  // Real event-loop passes are at least this far apart; the calls in between return at once, so
  // that a loop calling ProcessMessages per item costs nothing.
  static constexpr qint64 kProcessMessagesIntervalMs = 15;

  // Monotonic milliseconds; the default is a steady clock. Tests pass their own.
  using Clock = std::function<qint64()>;

  explicit QtHost(Clock clock = {});
  ~QtHost() override;

  void Attach(Program& program) { program_ = &program; }
  void SetView(HostView* view) { view_ = view; }

  MessageAnswer ShowMessage(const std::string& text, MessageIcon icon, MessageButtons buttons) override;
  // A message box with a button per choice and Cancel; unattended, the default choice.
  std::optional<int> AskChoice(const ChoiceRequest& request) override;
  void SetStatus(const std::string& text, bool busy) override;
  void ProcessMessages() override;
  void ShowProgress(const ProgressWindow& window) override;
  void SetTimerInterval(int milliseconds) override;
  void RepaintResult() override;
  void RepaintPainter() override;
  std::optional<std::string> ChooseOpenFile(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) override;
  std::optional<FileChoice> ChooseSaveFileAndFilter(const FileDialogRequest& request) override;
  std::optional<Color> ChooseColor(Color initial) override;
  std::optional<std::string> AskText(const TextPromptRequest& request) override;
  std::optional<std::string> ChooseFolder(const FolderDialogRequest& request) override;
  bool ShowPanelWindow(const PanelWindowRequest& request, bool open) override;
  void ApplySkin(int skin) override;
  bool OpenWithDesktop(const std::string& path) override;
  // Web addresses open in the browser, "mailto:" links in the mail program (QDesktopServices).
  bool OpenUrl(const std::string& url) override;
  // Through Qt Network: redirects are followed unless they lead from https to http, a server's
  // Strict-Transport-Security is kept (later requests to it use https), and a transfer that stalls
  // for kTransferTimeoutMs fails.
  tessarik::Status FetchUrl(const std::string& url, const WebTransferSink& sink) override;
  void ShowUpdateWindow(const UpdateWindow& window) override;
  void Quit() override;
  Printer* PrinterDevice() override;
  // The printer (made when first asked for): QPrinter with the system's print dialog.
  QtPrinter& PrinterOfHost();

  static constexpr int kTransferTimeoutMs = 30000;

  // Unattended (screenshots): messages go to standard error and take their default button.
  bool unattended = false;

  // Tests answer the file dialogs themselves: with this set, no dialog is shown and its answer
  // is taken (nullopt = Cancel).
  std::function<std::optional<FileChoice>(const FileDialogRequest&, bool save)> fileDialogAnswer;

  // Tests answer the text prompts and folder choosers themselves the same way.
  std::function<std::optional<std::string>(const TextPromptRequest&)> textPromptAnswer;
  std::function<std::optional<std::string>(const FolderDialogRequest&)> folderDialogAnswer;
  // Tests answer the desktop's opening of links (true: opened) instead of a browser or mail program.
  std::function<bool(const std::string&)> openUrlAnswer;

  // The progress window, once a long operation has opened it (nullptr before).
  ProgressDialog* Progress() const;
  // The web-update window, once Web update has opened it (nullptr before).
  UpdateDialog* Update() const;
  int TimerInterval() const { return timerInterval_; }

 private:
  Clock clock_;
  QElapsedTimer steady_;
  qint64 lastPass_ = -1;
  Program* program_ = nullptr;
  HostView* view_ = nullptr;
  QPointer<ProgressDialog> progress_;
  QPointer<UpdateDialog> update_;
  std::unique_ptr<QNetworkAccessManager> network_;
  std::unique_ptr<QtPrinter> printer_;
  int timerInterval_ = 1000;
};

// A filter of the core's dialogs ("Description|*.a;*.b|...") as Qt's name filters ("Description
// (*.a *.b)"), in order.
QStringList NameFilters(const std::string& filter);

// The folder a file or folder dialog opens in: `folder` when it exists, else its nearest existing
// parent, else the user's home folder. Qt's dialogs read a folder that does not exist as a file
// name and would propose it ("Pictures" on an account without a pictures folder).
QString DialogStartFolder(const std::string& folder);

// The title of the program's message boxes.
inline constexpr const char* kMessageTitle = "Tessarik Pro";

// A message box for a core message: "\r\n" in the text become line breaks, the icon and the
// buttons follow the request (the first button is the default, as Enter answers it).
std::unique_ptr<QMessageBox> CreateMessageBox(const std::string& text, MessageIcon icon,
                                              MessageButtons buttons, QWidget* parent);

// The core's answer for the button that closed a message box (Escape or the window's close button
// give the box's escape button: Cancel or No; a box with OK alone answers OK).
MessageAnswer AnswerFor(QMessageBox::StandardButton button, MessageButtons buttons);

}  // namespace tessarik::gui
