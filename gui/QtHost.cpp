/*
 * Implements the core's Host with Qt: message and choice boxes, file, folder, colour and text
 * dialogs, the progress and web-update windows, network fetches and the printer. Main-window work
 * goes through the HostView set by SetView, and every call does nothing or falls back when no view
 * is set. Attach must come before the first visible progress model or web-update window, since
 * both dialogs need the Program. The unattended flag and the test hooks (fileDialogAnswer,
 * textPromptAnswer, folderDialogAnswer, openUrlAnswer) answer without showing a dialog.
 * ProcessMessages is throttled by the injected clock.
 */
#include "QtHost.h"

#include <QApplication>
#include <QColorDialog>
#include <QInputDialog>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QEventLoop>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cassert>
#include <vector>
#include <cstdio>

#include "ProgressDialog.h"
#include "UpdateDialog.h"
#include "core/Version.h"
#include "dialogs/UpdateWindow.h"
#include "QtPrinter.h"
#include "Skins.h"
#include "dialogs/ProgressWindow.h"

namespace tessarik::gui {

// The steady timer starts before the default clock can read it, so elapsed() counts milliseconds
// from construction.
QtHost::QtHost(Clock clock) : clock_(std::move(clock)) {
  steady_.start();
  if (!clock_) clock_ = [this] { return steady_.elapsed(); };
}

// Both pointers are QPointer: a window already destroyed with its parent reads as null here, and
// deleting null does nothing.
QtHost::~QtHost() {
  delete progress_.data();
  delete update_.data();
}

Printer* QtHost::PrinterDevice() { return &PrinterOfHost(); }

// The printer is made on first use and kept; its parent callback is evaluated each time a print
// dialog opens, not now.
QtPrinter& QtHost::PrinterOfHost() {
  if (!printer_) {
    // The print dialog belongs to the window that asked for it (the print options window).
    printer_ = std::make_unique<QtPrinter>([this]() -> QWidget* {
      // The active window comes first (the print options window when it asked); otherwise the
      // view's dialog parent, or no parent at all.
      if (QWidget* active = QApplication::activeWindow()) return active;
      return view_ != nullptr ? view_->DialogParent() : nullptr;
    });
  }
  return *printer_;
}

std::unique_ptr<QMessageBox> CreateMessageBox(const std::string& text, MessageIcon icon, MessageButtons buttons,
                                              QWidget* parent) {
  QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
  switch (icon) {
    case MessageIcon::Error: boxIcon = QMessageBox::Critical; break;
    case MessageIcon::Information: boxIcon = QMessageBox::Information; break;
    case MessageIcon::Warning: boxIcon = QMessageBox::Warning; break;
    case MessageIcon::Confirmation: boxIcon = QMessageBox::Question; break;
  }
  // OK alone is the starting point for the buttons, the default and the escape button; each case
  // below overrides only what differs.
  QMessageBox::StandardButtons boxButtons = QMessageBox::Ok;
  QMessageBox::StandardButton first = QMessageBox::Ok;
  QMessageBox::StandardButton escape = QMessageBox::Ok;
  switch (buttons) {
    case MessageButtons::Ok: break;
    case MessageButtons::OkCancel:
      boxButtons = QMessageBox::Ok | QMessageBox::Cancel;
      escape = QMessageBox::Cancel;
      break;
    case MessageButtons::YesNo:
      boxButtons = QMessageBox::Yes | QMessageBox::No;
      first = QMessageBox::Yes;
      escape = QMessageBox::No;
      break;
    case MessageButtons::YesNoDefaultNo:
      boxButtons = QMessageBox::Yes | QMessageBox::No;
      first = QMessageBox::No;
      escape = QMessageBox::No;
      break;
    // NoOk keeps OK as the default button while Escape answers No.
    case MessageButtons::NoOk:
      boxButtons = QMessageBox::No | QMessageBox::Ok;
      escape = QMessageBox::No;
      break;
    // YesNoCancel is shown as Save, Discard and Cancel; AnswerFor turns Save into Yes and Discard
    // into No.
    case MessageButtons::YesNoCancel:
      boxButtons = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
      first = QMessageBox::Save;
      escape = QMessageBox::Cancel;
      break;
  }
  QString shown = QString::fromStdString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  auto box = std::make_unique<QMessageBox>(boxIcon, QString::fromUtf8(kMessageTitle), shown, boxButtons, parent);
  box->setObjectName("MessageBox");
  // Plain text keeps characters such as "<" in a message from being read as markup.
  box->setTextFormat(Qt::PlainText);
  box->setDefaultButton(first);
  box->setEscapeButton(escape);
  return box;
}

// A standard button is mapped first; any other value, such as NoButton when no button was clicked,
// falls through to the answer of the box's escape button.
MessageAnswer AnswerFor(QMessageBox::StandardButton button, MessageButtons buttons) {
  switch (button) {
    case QMessageBox::Ok: return MessageAnswer::Ok;
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    case QMessageBox::Save: return MessageAnswer::Yes;
    case QMessageBox::Discard: return MessageAnswer::No;
    default: break;
  }
  // Example: a YesNo box closed without a button answers No; an OK-only box answers OK.
  switch (buttons) {
    case MessageButtons::Ok: return MessageAnswer::Ok;
    case MessageButtons::OkCancel: return MessageAnswer::Cancel;
    case MessageButtons::YesNo:
    case MessageButtons::YesNoDefaultNo:
    case MessageButtons::NoOk: return MessageAnswer::No;
    case MessageButtons::YesNoCancel: return MessageAnswer::Cancel;
  }
  // Reached only when buttons holds a value outside the enum's named cases.
  return MessageAnswer::Cancel;
}

MessageAnswer QtHost::ShowMessage(const std::string& text, MessageIcon icon, MessageButtons buttons) {
  if (unattended) {
    // With no dialog shown, YesNo answers Yes, YesNoDefaultNo and YesNoCancel answer No, and every
    // other kind answers Ok.
    std::fprintf(stderr, "tessarik: %s\n", text.c_str());
    // Unattended runs neither wait for a dialog nor keep work from an earlier run.
    return buttons == MessageButtons::YesNo                                                  ? MessageAnswer::Yes
           : buttons == MessageButtons::YesNoDefaultNo || buttons == MessageButtons::YesNoCancel ? MessageAnswer::No
                                                                                           : MessageAnswer::Ok;
  }
  std::unique_ptr<QMessageBox> box = CreateMessageBox(text, icon, buttons, view_ ? view_->DialogParent() : nullptr);
  // exec blocks in a nested event loop until the box closes; the box is freed when the unique_ptr
  // leaves scope.
  box->exec();
  // With no clicked button, standardButton gives NoButton, which AnswerFor turns into the fallback
  // answer.
  return AnswerFor(box->standardButton(box->clickedButton()), buttons);
}

// Returns the index of the chosen entry in request.choices, or nullopt for Cancel or closing the
// box.
std::optional<int> QtHost::AskChoice(const ChoiceRequest& request) {
  if (unattended) {
    std::fprintf(stderr, "tessarik: %s\n", request.text.c_str());
    // Unattended, the request's default choice is returned without showing anything.
    return request.defaultChoice;
  }
  QString shown = QString::fromStdString(request.text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QMessageBox box(QMessageBox::Question, QString::fromUtf8(kMessageTitle), shown, QMessageBox::NoButton,
                  view_ ? view_->DialogParent() : nullptr);
  box.setObjectName("ChoiceBox");
  box.setTextFormat(Qt::PlainText);
  std::vector<QAbstractButton*> buttons;
  // Every choice gets AcceptRole, so any of them closes the box; the buttons are kept in order so
  // the clicked one maps back to its index.
  for (const std::string& choice : request.choices)
    buttons.push_back(box.addButton(QString::fromStdString(choice), QMessageBox::AcceptRole));
  QAbstractButton* cancel = box.addButton(QMessageBox::Cancel);
  // A default is set only for an index inside the choices; addButton with a text makes a
  // QPushButton, which the cast recovers for setDefaultButton.
  if (request.defaultChoice >= 0 && request.defaultChoice < static_cast<int>(buttons.size()))
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons[static_cast<size_t>(request.defaultChoice)]));
  box.setEscapeButton(cancel);
  box.exec();
  // Example: with choices {"A", "B"}, clicking "B" gives 1; Cancel is not in the list, so it gives
  // nullopt.
  const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
  if (chosen == buttons.end()) return std::nullopt;
  return static_cast<int>(chosen - buttons.begin());
}

void QtHost::SetStatus(const std::string& text, bool busy) {
  // The leading blank is added here; HostView::ShowStatus expects it already present.
  if (view_) view_->ShowStatus(QStringLiteral(" ") + QString::fromStdString(text), busy);
}

void QtHost::ProcessMessages() {
  const qint64 now = clock_();
  // lastPass_ starts at -1, so the first call always runs. Example: after a pass at 100 ms, a call
  // at 110 returns at once (10 < 15), and one at 115 runs.
  if (lastPass_ >= 0 && now - lastPass_ < kProcessMessagesIntervalMs) return;
  lastPass_ = now;
  QCoreApplication::processEvents();
}

void QtHost::ShowProgress(const ProgressWindow& window) {
  // A hidden model hides the window if it exists and tells the view that the run ended.
  if (!window.visible) {
    if (progress_) progress_->hide();
    if (view_) view_->RunStateChanged(false);
    return;
  }
  // The view hears of a run's start only when the window is not yet visible, so repeated model
  // updates do not report it again.
  if (view_ && !(progress_ && progress_->isVisible())) view_->RunStateChanged(true);
  assert(program_ != nullptr && "QtHost::Attach must be called before a long operation runs");
  // Made once and reused; the QPointer becomes null if the dialog is destroyed with its parent,
  // and it is then made again.
  if (!progress_) progress_ = new ProgressDialog(*program_, view_ ? view_->DialogParent() : nullptr);
  progress_->ShowModel(window);
  // Centring happens only when the window is shown, so updates while it is visible never move it.
  if (!progress_->isVisible()) {
    progress_->CentreOnScreen();
    progress_->show();
  }
}

void QtHost::SetTimerInterval(int milliseconds) {
  // Kept so TimerInterval() can report it even when no view is set.
  timerInterval_ = milliseconds;
  if (view_) view_->TimerIntervalChanged(milliseconds);
}

void QtHost::RepaintResult() {
  if (view_) view_->ResultChanged();
}

void QtHost::RepaintPainter() {
  if (view_) view_->PainterChanged();
}

ProgressDialog* QtHost::Progress() const { return progress_.data(); }

// Example: "All (*.jpg;*.bmp)|*.jpg;*.bmp|Bitmaps|*.bmp" becomes "All (*.jpg *.bmp)" and "Bitmaps
// (*.bmp)".
QStringList NameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList filters;
  // Parts are taken in description and pattern pairs; a trailing description without patterns is
  // dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    // A description that shows its patterns already ("All (*.jpg;*.bmp)") shows them once.
    if (const qsizetype open = description.lastIndexOf('('); open > 0 && description.endsWith(')')) {
      description = description.left(open).trimmed();
    }
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    filters << QStringLiteral("%1 (%2)").arg(description, patterns.trimmed());
  }
  return filters;
}

QString DialogStartFolder(const std::string& folder) {
  if (!folder.empty()) {
    // Walks up from the cleaned path until an existing folder turns up. Example:
    // "/home/u/Pictures/x" where only /home/u exists tries /home/u/Pictures and then returns
    // /home/u.
    for (QFileInfo at(QDir::cleanPath(QString::fromStdString(folder))); !at.filePath().isEmpty();) {
      if (at.isDir()) return at.absoluteFilePath();
      const QString parent = at.absolutePath();
      // At the file system's root, the parent path equals the path itself, so the walk ends and
      // the home folder is used.
      if (parent == at.absoluteFilePath()) break;  // the root itself is missing
      at = QFileInfo(parent);
    }
  }
  return QDir::homePath();
}

namespace {

// Shows a modal open or save dialog and returns the chosen path with its 1-based filter index, or
// nullopt when cancelled.
std::optional<FileChoice> RunFileDialog(const FileDialogRequest& request, bool save, QWidget* parent) {
  QFileDialog dialog(parent, QString::fromStdString(request.title), DialogStartFolder(request.initialFolder));
  // The proposed name alone, never a folder's name taken for one.
  if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));
  const QStringList filters = NameFilters(request.filter);
  dialog.setNameFilters(filters);
  // The core's filter index is 1-based; an index outside the list leaves Qt's first filter
  // selected.
  if (request.filterIndex >= 1 && request.filterIndex <= filters.size()) {
    dialog.selectNameFilter(filters[request.filterIndex - 1]);
  }
  if (save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.defaultExtension.empty()) {
      // Drops the first character, so ".png" becomes "png", the form Qt's suffix takes.
      dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension).remove(0, 1));
    }
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // indexOf gives -1 for an unknown filter, so 0 here falls back to the index the request came
  // with.
  const int filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  return FileChoice{dialog.selectedFiles().front().toStdString(), filterIndex > 0 ? filterIndex : request.filterIndex};
}

}  // namespace

// The test hook, when set, answers in place of the dialog.
std::optional<std::string> QtHost::ChooseOpenFile(const FileDialogRequest& request) {
  std::optional<FileChoice> chosen = fileDialogAnswer ? fileDialogAnswer(request, false)
                                                      : RunFileDialog(request, false, view_ ? view_->DialogParent() : nullptr);
  if (!chosen) return std::nullopt;
  return chosen->path;
}

// Goes through ChooseSaveFileAndFilter so the test hook applies to both save calls.
std::optional<std::string> QtHost::ChooseSaveFile(const FileDialogRequest& request) {
  std::optional<FileChoice> chosen = ChooseSaveFileAndFilter(request);
  if (!chosen) return std::nullopt;
  return chosen->path;
}

std::optional<FileChoice> QtHost::ChooseSaveFileAndFilter(const FileDialogRequest& request) {
  if (fileDialogAnswer) return fileDialogAnswer(request, true);
  return RunFileDialog(request, true, view_ ? view_->DialogParent() : nullptr);
}

std::optional<Color> QtHost::ChooseColor(Color initial) {
  const QColor chosen = QColorDialog::getColor(QColor(ColorRed(initial), ColorGreen(initial), ColorBlue(initial)),
                                               view_ ? view_->DialogParent() : nullptr, QObject::tr("Set color"));
  // An invalid colour means the dialog was cancelled.
  if (!chosen.isValid()) return std::nullopt;
  return MakeColor(chosen.red(), chosen.green(), chosen.blue());
}

std::optional<std::string> QtHost::AskText(const TextPromptRequest& request) {
  // The test hook is checked before the unattended flag, so tests get answers even when
  // unattended.
  if (textPromptAnswer) return textPromptAnswer(request);
  if (unattended) return std::nullopt;
  QInputDialog dialog(view_ ? view_->DialogParent() : nullptr);
  dialog.setWindowTitle(QString::fromStdString(request.title));
  dialog.setLabelText(QString::fromStdString(request.label));
  dialog.setTextValue(QString::fromStdString(request.text));
  dialog.setOkButtonText(QString::fromStdString(request.okCaption));
  dialog.setCancelButtonText(QString::fromStdString(request.cancelCaption));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue().toStdString();
}

std::optional<std::string> QtHost::ChooseFolder(const FolderDialogRequest& request) {
  if (folderDialogAnswer) return folderDialogAnswer(request);
  if (unattended) return std::nullopt;
  // The platform's folder dialog has the tree and a button that makes a new folder.
  const QString title = QString::fromStdString(request.title + (request.label.empty() ? "" : ": " + request.label));
  const QString folder = QFileDialog::getExistingDirectory(view_ ? view_->DialogParent() : nullptr, title,
                                                           DialogStartFolder(request.initialFolder));
  // An empty path means the dialog was cancelled.
  if (folder.isEmpty()) return std::nullopt;
  return folder.toStdString();
}

bool QtHost::ShowPanelWindow(const PanelWindowRequest& request, bool open) {
  // Without a view the panel cannot be shown, and false is returned.
  return view_ != nullptr && view_->ShowPanelWindow(request, open);
}

void QtHost::ApplySkin(int skin) {
  // The skin is applied only when the application object is a QApplication; the view is told
  // either way.
  if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    gui::ApplySkin(*application, skin);
  }
  if (view_) view_->SkinChanged();
}

bool QtHost::OpenWithDesktop(const std::string& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

bool QtHost::OpenUrl(const std::string& url) {
  // The test hook comes first; unattended runs report the link on standard error and answer false.
  if (openUrlAnswer) return openUrlAnswer(url);
  if (unattended) {
    std::fprintf(stderr, "tessarik: not opened unattended: %s\n", url.c_str());
    return false;
  }
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

// Fetches synchronously: a nested event loop runs until the reply finishes, passing the body to
// sink.data piece by piece and reporting progress. It returns Ok or an Error that carries the
// address.
tessarik::Status QtHost::FetchUrl(const std::string& url, const WebTransferSink& sink) {
  const QUrl address(QString::fromStdString(url));
  const QString scheme = address.scheme().toLower();
  // Only http and https are fetched; other schemes are refused before any request is made.
  if (!address.isValid() || (scheme != "http" && scheme != "https")) {
    return Error{"Not an http or https address", url};
  }
  // One manager is made and reused for every fetch, so the Strict-Transport-Security it learned
  // carries over to later requests.
  if (!network_) {
    network_ = std::make_unique<QNetworkAccessManager>();
    network_->setStrictTransportSecurityEnabled(true);
  }
  QNetworkRequest request(address);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(kTransferTimeoutMs);
  request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("TessarikPro/%1").arg(ProgramVersion()));
  QNetworkReply* reply = network_->get(request);
  bool stopped = false;
  // Drains whatever has arrived; a false answer from sink.data stops the transfer and aborts the
  // reply. Nothing more is taken once stopped.
  auto take = [&] {
    if (stopped) return;
    const QByteArray bytes = reply->readAll();
    if (bytes.isEmpty()) return;
    if (sink.data && !sink.data(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))) {
      stopped = true;
      reply->abort();
    }
  };
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
  // The sink's progress takes the total first, then the bytes received; Qt gives them the other
  // way round.
  QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
    if (!stopped && sink.progress) sink.progress(total, received);
  });
  // Finishing, including after an abort, ends the nested loop.
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // The sink may be cancelled while nothing arrives (the close button of the update window).
  QTimer poll;
  poll.setInterval(100);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (!stopped && sink.cancelled && sink.cancelled()) {
      stopped = true;
      reply->abort();
    }
  });
  poll.start();
  // exec runs only while the reply is unfinished; the finished signal then quits it.
  if (!reply->isFinished()) loop.exec();
  poll.stop();
  // A last read picks up bytes that arrived after the last readyRead.
  take();
  Status result = Ok();
  // The stop check comes first, because an aborted reply also reports an error, and the caller
  // should see that it was stopped.
  if (stopped) {
    result = Error{"The transfer was stopped", url};
  } else if (reply->error() != QNetworkReply::NoError) {
    result = Error{reply->errorString().toStdString(), url};
  } else if (const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); code >= 300) {
    result = Error{QStringLiteral("The server answered %1 %2")
                       .arg(code)
                       .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                       .toStdString(),
                   url};
  }
  // The reply is freed later by the event loop rather than at once.
  reply->deleteLater();
  return result;
}

void QtHost::ShowUpdateWindow(const UpdateWindow& window) {
  if (!update_) {
    // A window is made only for a visible model; hiding one that was never made does nothing.
    if (!window.visible) return;
    assert(program_ != nullptr && "QtHost::Attach must be called before Web update");
    update_ = new UpdateDialog(*program_, view_ ? view_->DialogParent() : nullptr);
  }
  update_->ShowModel(window);
}

UpdateDialog* QtHost::Update() const { return update_.data(); }

void QtHost::Quit() {
  if (view_) view_->QuitRequested();
  // Queued so the application quits only after the current handler has returned to the event loop.
  QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

}  // namespace tessarik::gui
