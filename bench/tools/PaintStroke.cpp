// Paints one stroke over every cell of a paintbrush canvas and writes the canvas as a 24-bit BMP,
// so that bench/output-hashes.sh can check the paintbrush's pictures byte for byte.
//
//   tessarik_paint_stroke HOME LIBRARY SOURCE OUT.bmp [NAME=VALUE]...
//
// HOME is an installed home folder holding LIBRARY; NAME=VALUE pairs are control changes made
// before the paintbrush is switched on (with the window's handlers).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "job/ControlRegistry.h"
#include "host/ScriptedHost.h"
#include "imaging/PictureIO.h"
#include "job/LibraryLoad.h"
#include "job/Paintbrush.h"
#include "job/Program.h"
#include "job/SourceHandlers.h"
#include "persistence/Folders.h"
#include "ui/MainProgram.h"
#include "ui/WindowHandlers.h"

using namespace tessarik;

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s HOME LIBRARY SOURCE OUT.bmp [NAME=VALUE]...\n", argv[0]);
    return 2;
  }
  ScriptedHost host;
  FolderOverrides overrides;
  overrides.home = argv[1];
  Program program(host, ResolveFolders(overrides), BindWindowHandlers);
  if (!FormCreate(program) || !LoadLibrary(program, argv[2]) || !OpenSource(program, argv[3])) {
    std::fprintf(stderr, "the home folder, library or source could not be loaded\n");
    return 1;
  }
  for (int i = 5; i < argc; ++i) {
    const std::string change = argv[i];
    const size_t equals = change.find('=');
    Control* control = equals == std::string::npos ? nullptr : program.registry.Find(change.substr(0, equals));
    if (control == nullptr || !SetControlValue(*control, std::atoi(change.c_str() + equals + 1)).empty()) {
      std::fprintf(stderr, "bad change %s\n", change.c_str());
      return 2;
    }
    Dispatch(program, change.substr(0, equals), control->Kind() == ControlKind::CheckBox ? Event::Click : Event::Change);
  }
  program.random.Seed(7);
  Control* paintBox = program.registry.Find("PaintBox");
  SetControlValue(*paintBox, 1);
  Dispatch(program, "PaintBox", Event::Click);
  if (!program.job.mosaicComplete) {
    std::fprintf(stderr, "the paintbrush run did not finish\n");
    return 1;
  }
  program.paint.scale = 1.0;
  program.paint.left = program.paint.top = 0;
  // One stroke through the centre of every cell, column by column.
  const Bitmap32& canvas = program.window.paintView;
  PainterMouseDown(program);
  for (int x = 0; x < canvas.Width(); x += 8) {
    for (int y = 0; y < canvas.Height(); y += 8) PainterMouseMove(program, x, y);
  }
  PainterMouseUp(program);
  if (!WriteBmp(argv[4], program.window.paintView, 300).ok()) {
    std::fprintf(stderr, "could not write %s\n", argv[4]);
    return 1;
  }
  return 0;
}
