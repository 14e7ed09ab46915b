#include "QtHost.h"

#include <QCoreApplication>
#include <QLabel>
#include <cassert>

#include "ProgressDialog.h"
#include "dialogs/ProgressWindow.h"

namespace tessarik::gui {

QtHost::QtHost(Clock clock) : clock_(std::move(clock)) {
  steady_.start();
  if (!clock_) clock_ = [this] { return steady_.elapsed(); };
}

QtHost::~QtHost() { delete progress_.data(); }

std::unique_ptr<QMessageBox> CreateMessageBox(const std::string& text, MessageIcon icon, MessageButtons buttons,
                                              QWidget* parent) {
  QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
  switch (icon) {
    case MessageIcon::Error: boxIcon = QMessageBox::Critical; break;
    case MessageIcon::Information: boxIcon = QMessageBox::Information; break;
    case MessageIcon::Warning: boxIcon = QMessageBox::Warning; break;
    case MessageIcon::Confirmation: boxIcon = QMessageBox::Question; break;
  }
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
  }
  QString shown = QString::fromStdString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  auto box = std::make_unique<QMessageBox>(boxIcon, QString::fromUtf8(kMessageTitle), shown, boxButtons, parent);
  box->setObjectName("MessageBox");
  box->setTextFormat(Qt::PlainText);
  box->setDefaultButton(first);
  box->setEscapeButton(escape);
  return box;
}

MessageAnswer AnswerFor(QMessageBox::StandardButton button, MessageButtons buttons) {
  switch (button) {
    case QMessageBox::Ok: return MessageAnswer::Ok;
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    default: break;
  }
  switch (buttons) {
    case MessageButtons::Ok: return MessageAnswer::Ok;
    case MessageButtons::OkCancel: return MessageAnswer::Cancel;
    case MessageButtons::YesNo: return MessageAnswer::No;
  }
  return MessageAnswer::Cancel;
}

MessageAnswer QtHost::ShowMessage(const std::string& text, MessageIcon icon, MessageButtons buttons) {
  std::unique_ptr<QMessageBox> box = CreateMessageBox(text, icon, buttons, view_ ? view_->DialogParent() : nullptr);
  box->exec();
  return AnswerFor(box->standardButton(box->clickedButton()), buttons);
}

void QtHost::SetStatus(const std::string& text, bool busy) {
  if (view_) view_->ShowStatus(QStringLiteral(" ") + QString::fromStdString(text), busy);
}

void QtHost::ProcessMessages() {
  const qint64 now = clock_();
  if (lastPass_ >= 0 && now - lastPass_ < kProcessMessagesIntervalMs) return;
  lastPass_ = now;
  QCoreApplication::processEvents();
}

void QtHost::ShowProgress(const ProgressWindow& window) {
  if (!window.visible) {
    if (progress_) progress_->hide();
    return;
  }
  assert(program_ != nullptr && "QtHost::Attach must be called before a long operation runs");
  if (!progress_) progress_ = new ProgressDialog(*program_, view_ ? view_->DialogParent() : nullptr);
  progress_->ShowModel(window);
  if (!progress_->isVisible()) {
    progress_->CentreOnScreen();
    progress_->show();
  }
}

void QtHost::SetTimerInterval(int milliseconds) {
  timerInterval_ = milliseconds;
  if (view_) view_->TimerIntervalChanged(milliseconds);
}

void QtHost::RepaintResult() {
  if (view_) view_->ResultChanged();
}

ProgressDialog* QtHost::Progress() const { return progress_.data(); }

}  // namespace tessarik::gui
