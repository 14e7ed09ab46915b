// Helpers of the desktop program's tests: a started program over a real QtHost in a fresh,
// installed home folder, and a watcher that answers message boxes so that a test never waits for
// a user.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "MainWindow.h"
#include "QtHost.h"
#include "ui/UserInstallation.h"
#include "ui/MainProgram.h"
#include "job/Program.h"
#include "persistence/SettingsStore.h"
#include "ui/WindowHandlers.h"

namespace tessarik::gui::testing {

// Answers every modal message box with `answer` (NoButton: the box's escape button) and records
// what it showed. A message a test did not expect is thereby answered and visible in `seen`
// instead of blocking the test run.
class MessageWatcher : public QObject {
 public:
  struct Seen {
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
  };

  MessageWatcher() {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &MessageWatcher::AnswerOpenBox);
    timer_.start();
  }

  QMessageBox::StandardButton answer = QMessageBox::NoButton;
  std::vector<Seen> seen;

 private:
  void AnswerOpenBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    seen.push_back({box->text(), box->icon(), box->standardButtons()});
    QAbstractButton* button = answer == QMessageBox::NoButton ? box->escapeButton() : box->button(answer);
    if (button != nullptr) {
      button->click();
    } else {
      box->reject();
    }
  }

  QTimer timer_;
};

// A Program over a QtHost in an installed temporary home, started as the program starts; the
// window is created by StartWindow.
struct GuiProgram {
  explicit GuiProgram(QtHost::Clock clock = {}) : host(std::move(clock)) {
    FolderOverrides overrides;
    overrides.home = home.path().toStdString();
    folders = ResolveFolders(overrides);
    Result<InstallReport> installed = InstallForUser(folders);
    installError = installed ? std::string() : installed.error().Describe();
    // The window starts with its option tabs; a test of the start wizard stores Wizard = 1 itself.
    if (installed) SetStoredValue("Wizard", 0);
    // Nor does the first Start ask where the tiles come from: a test of that question clears it.
    if (installed) SetStoredValue("TilesOffered", 1);
    program = std::make_unique<Program>(host, folders, BindWindowHandlers);
    host.Attach(*program);
  }

  // Writes a value of the settings store's main key, as another start would have left it.
  void SetStoredValue(const char* name, int value) {
    SettingsStore store(folders.StoreFile());
    if (store.OpenKey(kMainKey)) (void)store.WriteInteger(name, value);
  }
  void SetStoredValue(const char* name, const std::string& value) {
    SettingsStore store(folders.StoreFile());
    if (store.OpenKey(kMainKey)) (void)store.WriteString(name, value);
  }

  // FormCreate and the main window; false when the start-up failed.
  bool StartWindow() {
    if (!installError.empty() || !FormCreate(*program)) return false;
    window = std::make_unique<MainWindow>(*program, host);
    window->show();
    return true;
  }

  QTemporaryDir home;
  Folders folders;
  std::string installError;
  QtHost host;
  std::unique_ptr<Program> program;
  std::unique_ptr<MainWindow> window;
};

}  // namespace tessarik::gui::testing
