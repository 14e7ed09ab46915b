// A language file loaded as Tools > Language and the command line's --language load it: the text
// table, the captions of both windows, the method list, then every label made again from the
// texts. Loading the same file twice gives the same captions (padding and prefixes are put on
// once), and the control models keep their rules.
#include "FuzzSupport.h"
#include "job/MosaicSettings.h"
#include "ui/Language.h"

using namespace tessarik;

namespace {

const std::string* CaptionOf(const Control& control) {
  switch (control.Kind()) {
    case ControlKind::CheckBox: return &static_cast<const CheckBox&>(control).caption;
    case ControlKind::RadioButton: return &static_cast<const RadioButton&>(control).caption;
    case ControlKind::Label: return &static_cast<const Label&>(control).caption;
    case ControlKind::MenuItem: return &static_cast<const MenuItem&>(control).caption;
    case ControlKind::Panel: return &static_cast<const Panel&>(control).caption;
    case ControlKind::TabSheet: return &static_cast<const TabSheet&>(control).caption;
    case ControlKind::Button: return &static_cast<const Button&>(control).caption;
    default: return nullptr;
  }
}

std::vector<std::string> Captions(const Program& program) {
  std::vector<std::string> captions;
  for (const Control* control : program.registry.All())
    if (const std::string* caption = CaptionOf(*control)) captions.push_back(control->name + ": " + *caption);
  for (const std::string& item : program.controls.quality.MethodBox.items) captions.push_back("MethodBox: " + item);
  return captions;
}

void Load(Program& program) {
  (void)LoadLanguage(program, "Fuzz");
  ApplyPrintWindowTexts(program);
  ApplySnapshot(program, TakeSnapshot(program));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<fuzz::StartedProgram> started = [] {
    Folders folders = fuzz::InstalledFolders("home");
    folders.languages = fuzz::Scratch() / "Languages";
    std::filesystem::create_directories(folders.languages);
    auto s = fuzz::StartProgram(folders);
    if (!s) fuzz::Violated(__FILE__, __LINE__, "the program does not start");
    return s;
  }();
  Program& program = *started->program;
  fuzz::WriteBytes(program.folders.languages / "Fuzz.lan", fuzz::AsText(data, size));

  Load(program);
  fuzz::CheckControlModels(program);
  const std::vector<std::string> first = Captions(program);
  Load(program);
  const std::vector<std::string> second = Captions(program);
  FUZZ_CHECK(first.size() == second.size(), "the number of captions changed");
  for (size_t i = 0; i < first.size(); ++i)
    FUZZ_CHECK(first[i] == second[i], "a caption changes when the same language is loaded again: \"" + first[i] +
                                          "\" -> \"" + second[i] + "\"");
  started->host.ClearRecords();
  return 0;
}
