// tessarik: the desktop program.

#include <QAbstractButton>
#include <QApplication>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <string>

#include "ControlBinder.h"
#include "MainWindow.h"
#include "QtHost.h"
#include "ui/MainProgram.h"
#include "ui/Program.h"

using namespace tessarik;

namespace {

const char* const kHelp = R"(tessarik: Tessarik Pro, the photo mosaic generator

Usage:
  tessarik                   Starts the program.
  tessarik --help            This text.

Options for documentation and tests (not needed for normal use):
  --screenshot FILE          Shows the main window, saves a picture of it to FILE
                             (PNG, JPEG, ... by the extension) and exits.
  --screenshot-after-start FILE
                             The same after running the Start command once with
                             the current settings.

The settings store and the data folders are those the installation step set
up (see tessarik-cli install). Exit status: 0 normally, 1 when the program
could not start or a screenshot could not be saved, 2 for unknown options.
)";

struct Options {
  QString screenshot;
  bool startFirst = false;
};

// Qt has taken its own options (-platform, -style, ...) out of the list already.
bool ParseOptions(const QStringList& arguments, Options& options) {
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if ((argument == "--screenshot" || argument == "--screenshot-after-start") && i + 1 < arguments.size()) {
      options.screenshot = arguments[++i];
      options.startFirst = argument == "--screenshot-after-start";
      continue;
    }
    std::fprintf(stderr, "tessarik: unknown or incomplete option %s; try tessarik --help\n", qPrintable(argument));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Help needs no display, so it is answered before Qt connects to one.
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName("tessarik");
  Options options;
  if (!ParseOptions(QApplication::arguments(), options)) return 2;

  gui::QtHost host;
  Program program(host);
  host.Attach(program);
  if (!FormCreate(program)) return 1;

  gui::MainWindow window(program, host);
  window.show();

  if (!options.screenshot.isEmpty()) {
    QTimer::singleShot(0, &window, [&window, &options] {
      if (options.startFirst) {
        if (auto* start = qobject_cast<QAbstractButton*>(window.Binder().Bound("StartBtn"))) start->click();
      }
      QApplication::processEvents();
      const bool saved = window.grab().save(options.screenshot);
      if (!saved) std::fprintf(stderr, "tessarik: could not save %s\n", qPrintable(options.screenshot));
      QApplication::exit(saved ? 0 : 1);
    });
  }
  return QApplication::exec();
}
