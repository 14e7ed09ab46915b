#include "ui/Language.h"

#include <algorithm>

#include <cassert>
#include <utility>

#include "core/FileReading.h"
#include "job/Program.h"
#include "persistence/IniFile.h"
#include "persistence/LanguageRead.h"
#include "persistence/OwnTexts.h"
#include "persistence/SettingsStore.h"

namespace tessarik {

namespace {

// The caption of a control that shows one; nullptr for scroll bars, lists, edits and shapes.
std::string* CaptionOf(Control& control) {
  switch (control.Kind()) {
    case ControlKind::CheckBox: return &static_cast<CheckBox&>(control).caption;
    case ControlKind::RadioButton: return &static_cast<RadioButton&>(control).caption;
    case ControlKind::Label: return &static_cast<Label&>(control).caption;
    case ControlKind::MenuItem: return &static_cast<MenuItem&>(control).caption;
    case ControlKind::Panel: return &static_cast<Panel&>(control).caption;
    case ControlKind::TabSheet: return &static_cast<TabSheet&>(control).caption;
    case ControlKind::Button: return &static_cast<Button&>(control).caption;
    default: return nullptr;
  }
}

void SetCaption(Control* control, const std::string& text) {
  assert(control != nullptr);  // every name of the caption tables has a model
  if (control == nullptr) return;
  std::string* caption = CaptionOf(*control);
  assert(caption != nullptr);
  if (caption != nullptr) *caption = text;
}

// Controls of the main window that the caption table leaves with their English words.
constexpr std::pair<const char*, const char*> kOwnCaptionControls[] = {
    {"MosaCkBox", "Make tiles from the source picture"},
    {"SourceBox", "Use source mask"},
    {"ColBox", "Colorize"},
    {"BlendBox", "Blend"},
    {"MultiChk", "Multiple masks"},
    {"MultiMaskBtn", "Masks..."},
    {"TxtBox", "Texture"},
    {"ShadBox", "Shadow"},
    {"RandBox", "Random grid"},
    {"TransShow", "Show pattern"},
    {"Edit1", "Edit"},
    {"Undo1", "Undo"},
    {"Redo1", "Redo"},
    {"Rebuildfullmosaic1", "Rebuild full mosaic"},
    {"TabPaint", "Paintbrush"},
    {"PaintBtn1", "Brush"},
    {"PaintBtn2", "Eraser"},
};

Control* FindPrintControl(Program& program, const std::string& name) {
  for (Control* control : program.printControls.All()) {
    if (control->name == name) return control;
  }
  return nullptr;
}

}  // namespace

Status LoadLanguage(Program& program, const std::string& name) {
  const std::filesystem::path path = LanguageFile(program.folders, name);
  std::string bytes;
  const FileRead read = ReadRegularFile(path, bytes);
  if (read.problem == ReadProblem::Missing) return Error{"The language file does not exist", path.string()};
  if (!read.ok()) return Error{read.Message(), path.string()};
  const IniFile file = IniFile::Parse(bytes);
  if (!HoldsLanguageTexts(file)) {
    return Error{"The language file holds no texts: none of its sections is [interface], [dynamic], "
                 "[messages] or [temporary]",
                 path.string()};
  }
  ReadLanguageTexts(file, program.texts);
  program.texts.SetLanguage(name);

  for (const CaptionLine& line : MainCaptionTable()) {
    const std::string text = line.prefix + program.Txt(line.entry) + line.suffix;
    for (const std::string& name : line.controls) SetCaption(program.registry.Find(name), text);
  }

  // Controls whose words the language files do not hold take them from the program's own table,
  // keeping the blanks their captions begin with.
  for (const auto& [controlName, english] : kOwnCaptionControls) {
    Control* control = program.registry.Find(controlName);
    std::string* caption = control != nullptr ? CaptionOf(*control) : nullptr;
    if (caption == nullptr) continue;
    const size_t blanks = caption->find_first_not_of(' ');
    *caption = std::string(blanks == std::string::npos ? 0 : blanks, ' ') + OwnWordIn(name, english);
  }

  // The method list is refilled with the new words; the user's method stays chosen (the first one
  // on the first load).
  ComboBox& methods = program.controls.quality.MethodBox;
  const int chosen = std::max(methods.itemIndex, 0);
  std::vector<std::string> items;
  for (int entry : kMethodEntries) items.push_back(program.Txt(entry));
  methods.SetItems(std::move(items));
  methods.SetItemIndex(chosen);

  PadCaptions(program);
  return Ok();
}

void ApplyPrintWindowTexts(Program& program) {
  for (const CaptionLine& line : PrintCaptionTable()) {
    const std::string text = line.prefix + program.Txt(line.entry) + line.suffix;
    for (const std::string& name : line.controls) SetCaption(FindPrintControl(program, name), text);
  }
}

void PadCaptions(Program& program) {
  for (const PaddedControl& padded : PaddedControls()) {
    Control* control = program.registry.Find(padded.name);
    assert(control != nullptr);
    std::string* caption = control != nullptr ? CaptionOf(*control) : nullptr;
    if (caption == nullptr) continue;
    // Entries are trimmed, so a caption just set from the table never begins with a blank; the
    // status bar panels keep their text across loads and are padded only the first time.
    const std::string blanks(padded.blanks, ' ');
    if (caption->compare(0, blanks.size(), blanks) != 0) caption->insert(0, blanks);
  }
}

Status ChangeLanguage(Program& program, const std::string& name) {
  // A file that cannot be used changes nothing: the present language stays, and stays stored.
  if (Status loaded = LoadLanguage(program, name); !loaded) return loaded;
  ApplyPrintWindowTexts(program);

  SettingsStore& store = program.store;
  if (!store.OpenKey(kMainKey)) {
    return store.LastError() ? *store.LastError() : Error{"The settings store cannot be opened", store.File().string()};
  }
  Status written = store.WriteString("Language", name);
  store.CloseKey();
  return written;
}

}  // namespace tessarik
