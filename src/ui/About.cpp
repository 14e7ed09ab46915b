/*
 * Builds the about box's state. The version label comes from a four-number version text, and the
 * click handler toggles visibility before refilling the caption, size and version.
 */
#include "ui/About.h"

#include <cctype>
#include <vector>

#include "core/Version.h"
#include "job/Program.h"

namespace tessarik {

namespace {

constexpr int kTxtAboutCaption = 159;
constexpr const char* kLabelStart = "Tessarik Pro v";
// The picture `Image1` fills the top panel.
constexpr int kPictureWidth = 324;
constexpr int kTopPanelHeight = 62;

// The numbers of "a.b.c.d"; empty when the text is anything else.
std::vector<std::string> VersionNumbers(std::string_view text) {
  std::vector<std::string> numbers(1);
  for (char ch : text) {
    if (ch == '.') {
      numbers.emplace_back();
    } else if (std::isdigit(static_cast<unsigned char>(ch))) {
      numbers.back() += ch;
    } else {
      return {};
    }
  }
  // Rejects a leading, trailing or doubled period, such as "9..2.1".
  for (const std::string& number : numbers)
    if (number.empty()) return {};
  return numbers.size() == 4 ? numbers : std::vector<std::string>{};
}

}  // namespace

std::string ExtractVersion(std::string_view fileVersion) {
  const std::vector<std::string> numbers = VersionNumbers(fileVersion);
  if (numbers.empty()) return kLabelStart;
  return kLabelStart + numbers[0] + "." + numbers[1] + " build " + numbers[3];
}

void ShowAbout(Program& program) {
  AboutBoxState& about = program.window.about;
  about.clientWidth = kPictureWidth;
  about.clientHeight = kTopPanelHeight;
  about.caption = program.Txt(kTxtAboutCaption);
}

void ShowAboutUs(Program& program, Control* /*sender*/) {
  AboutBoxState& about = program.window.about;
  // Toggles before filling, so a click that hides the box also rewrites its caption and label.
  about.visible = !about.visible;
  ShowAbout(program);
  about.versionLabel = ExtractVersion(ProgramVersion());
}

void AboutFormClose(Program& program) { program.window.about.visible = false; }

void RegisterAboutHandlers(Program& program) { program.registry.Bind("Aboutus1", Event::Click, &ShowAboutUs); }

}  // namespace tessarik
