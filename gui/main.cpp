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
#include "Skins.h"
#include "imaging/SourcePicture.h"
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
  --skin N                   With a screenshot: shows skin N (0..11) without
                             storing it.
  --tab NAME                 With a screenshot: shows the work tab NAME
                             (TabPreproc, TabResult).
  --crop X,Y,W,H             With a screenshot: selects that part of the crop
                             view's picture first.
In screenshot mode messages are printed to standard error and answered with
their first button.

The settings store and the data folders are those the installation step set
up (see tessarik-cli install). Exit status: 0 normally, 1 when the program
could not start or a screenshot could not be saved, 2 for unknown options.
)";

struct Options {
  QString screenshot;
  bool startFirst = false;
  int skin = -1;
  QString tab;
  QList<int> crop;  // x, y, w, h in crop view pixels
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
    if (argument == "--skin" && i + 1 < arguments.size()) {
      bool ok = false;
      options.skin = arguments[++i].toInt(&ok);
      if (ok) continue;
    }
    if (argument == "--tab" && i + 1 < arguments.size()) {
      options.tab = arguments[++i];
      continue;
    }
    if (argument == "--crop" && i + 1 < arguments.size()) {
      for (const QString& part : arguments[++i].split(',')) options.crop << part.toInt();
      if (options.crop.size() == 4) continue;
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
  // Screenshots are taken unattended: a message must not wait for a user.
  host.unattended = !options.screenshot.isEmpty();
  Program program(host);
  host.Attach(program);
  if (!FormCreate(program)) return 1;
  if (options.skin >= 0) gui::ApplySkin(application, options.skin);

  gui::MainWindow window(program, host);
  window.show();

  if (!options.screenshot.isEmpty()) {
    QTimer::singleShot(100, &window, [&window, &options, &program] {
      if (options.crop.size() == 4) {
        CropViewState& crop = program.window.crop;
        crop.hasSelection = true;
        crop.selection = {options.crop[0], options.crop[1], options.crop[2], options.crop[3]};
        ImgEnCropMouseUp(program);
        window.SyncFromProgram(true);
      }
      if (options.startFirst) {
        if (auto* start = qobject_cast<QAbstractButton*>(window.Binder().Bound("StartBtn"))) start->click();
      }
      if (!options.tab.isEmpty()) {
        program.activeWorkPage = options.tab.toStdString();
        window.SyncFromProgram(false);
      }
      QApplication::processEvents();
      const bool saved = window.grab().save(options.screenshot);
      if (!saved) std::fprintf(stderr, "tessarik: could not save %s\n", qPrintable(options.screenshot));
      QApplication::exit(saved ? 0 : 1);
    });
  }
  return QApplication::exec();
}
