// The about box `TForm3`: the program's picture, its version and the caption. It exists from the
// start and is only shown and hidden (WindowState::about).
#pragma once

#include <string>
#include <string_view>

namespace tessarik {

struct Program;
struct Control;

// The version label for a version "major.minor.release.build": "Tessarik Pro v" + major + "." +
// minor + " build " + build ("Tessarik Pro v9.2 build 153" for 9.2.0.153). A text that is not four
// numbers separated by periods gives "Tessarik Pro v".
std::string ExtractVersion(std::string_view fileVersion);

// The box's caption (entry 159) and client size (the picture's width, the top panel's height).
void ShowAbout(Program& program);

// Tools > About us: shows the box, or hides it when it is shown; then its caption and version.
void ShowAboutUs(Program& program, Control* sender);

// A click on the picture hides the box.
void AboutFormClose(Program& program);

void RegisterAboutHandlers(Program& program);

}  // namespace tessarik
