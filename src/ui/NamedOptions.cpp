/*
 * Turns the command line's named options into changes of the window's controls and applies them as
 * a user would. ExpandNamedOption only checks the value's form and converts it to control units;
 * ApplySettingChange later finds the control by name, resolves list entries, checks slider ranges
 * and dispatches the control's handler. For sliders whose maximum follows the paper class, the
 * range check briefly steps PaperBox through the larger classes and then restores it. The same
 * static table also yields the help text and a bash completion script.
 */
#include "ui/NamedOptions.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/Format.h"
#include "core/NumberText.h"
#include "job/ControlRegistry.h"
#include "forms/Controls.h"
#include "job/Program.h"

namespace tessarik {

namespace {

// The paper classes as the command line names them, in the order of PaperBox's list.
const std::vector<std::string_view> kPaperWords = {"A4", "A3", "A2", "A1", "A0", "XXL"};

// Controls whose maximum follows the paper class.
bool RangeFollowsPaper(std::string_view control) {
  // Only for these three does SliderRangeProblem try larger paper classes.
  return control == "AmountBar" || control == "DistBar" || control == "CellsizeBar";
}

// The separator goes only between words: {"a", "b"} with ", " gives "a, b"; an empty list gives an
// empty text.
std::string Joined(const std::vector<std::string_view>& words, std::string_view separator) {
  std::string joined;
  for (std::string_view word : words) {
    if (!joined.empty()) joined += separator;
    joined += word;
  }
  return joined;
}

// A control value from a number in the option's units: a value beyond what a control can hold
// becomes the nearest one it can, so that the range check names the control's limit rather than
// the number wrapping round into the range.
int ControlUnits(double value) {
  // A ratio of 1.25 arrives as 125.0 and becomes 125; anything at or past the int limits stops at
  // them.
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(std::lround(value));
}

int ControlUnits(long long value) {
  // "--cells 99999999999" becomes the int maximum, so the range check reports the slider's own
  // maximum.
  return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

const NamedOption* OptionOf(const SettingChange& change) {
  // For a switch `given` has no blank, and npos makes substr take the whole text; a text that is
  // no flag gives nullptr.
  const size_t blank = change.given.find(' ');
  return FindNamedOption(std::string_view(change.given).substr(0, blank));
}

// A control value in the units the option is written in.
std::string InOptionUnits(const NamedOption* option, int value) {
  if (option == nullptr) return std::to_string(value);
  // Converts back to the option's units: Ratio 125 gives "1.25", Percent 4 gives "20", Opacity 30
  // gives "70"; without an option the raw value is printed.
  switch (option->value) {
    case NamedValue::Ratio: return Format("%g", value / 100.0);
    case NamedValue::Percent: return std::to_string(value * 5);
    case NamedValue::Opacity: return std::to_string(100 - value);
    default: return std::to_string(value);
  }
}

// The range check of a slider, with the paper class that would allow a value above it.
std::string SliderRangeProblem(Program& program, const SettingChange& change, const ScrollBar& bar) {
  const NamedOption* option = OptionOf(change);
  if (change.value < bar.min) return change.given + ": at least " + InOptionUnits(option, bar.min);
  // A value inside [min, max] has no problem, shown by the empty text.
  if (change.value <= bar.max) return {};
  std::string problem = change.given + ": at most " + InOptionUnits(option, bar.max);
  if (!RangeFollowsPaper(change.control)) return problem;

  auto& paper = static_cast<ComboBox&>(*program.registry.Find("PaperBox"));
  const int current = paper.itemIndex;
  // A negative index, or one past the known classes, leaves the message without paper advice.
  if (current < 0 || current >= static_cast<int>(kPaperWords.size())) return problem;
  problem += Format(" for paper %s", std::string(kPaperWords[current]).c_str());
  // Try the larger classes as the window would: the paper handler sets the ranges.
  std::optional<int> allowing;
  int largestMax = bar.max;
  // Each larger class is selected and PaperBox's Change handler is run; `bar` refers to the live
  // control, so bar.max is reread after each pass. The loop stops at the first class whose maximum
  // holds the value: from A4 (index 0), A3 (index 1) is tried first.
  for (int p = current + 1; p < static_cast<int>(kPaperWords.size()) && !allowing; ++p) {
    paper.SetItemIndex(p);
    Dispatch(program, "PaperBox", Event::Change);
    largestMax = bar.max;
    if (change.value <= bar.max) allowing = p;
  }
  // The original class is selected and its handler run again, so the check leaves the paper class
  // and ranges as it found them.
  paper.SetItemIndex(current);
  Dispatch(program, "PaperBox", Event::Change);
  if (allowing) return problem + Format("; choose --paper %s or larger", std::string(kPaperWords[*allowing]).c_str());
  // largestMax is the maximum of the last class tried; when the current class is already XXL the
  // loop does not run and it stays the current maximum.
  return problem + "; no paper class allows more than " + InOptionUnits(option, largestMax);
}

// The index of the list entry `name`: its text, or its text after the kind prefix ("Circle" for
// "a_Circle", "Canvas" for "t_Canvas"), in any letter case.
std::optional<int> EntryIndex(const ComboBox& list, const std::string& name) {
  // Both sides are lowered, and only the text after the first underscore is compared as a suffix;
  // the first match wins, so "CIRCLE" finds "a_Circle".
  const std::string wanted = Lower(name);
  for (size_t i = 0; i < list.items.size(); ++i) {
    const std::string item = Lower(list.items[i]);
    const size_t underscore = item.find('_');
    if (item == wanted || (underscore != std::string::npos && item.substr(underscore + 1) == wanted))
      return static_cast<int>(i);
  }
  return std::nullopt;
}

}  // namespace

const std::vector<NamedOption>& NamedOptionTable() {
  // Built once on first call; FindNamedOption hands out pointers into it, which stay valid for the
  // program's run. --pattern has no single control: each word maps to its radio button.
  static const std::vector<NamedOption> kTable = {
      {"--cells", "N", NamedValue::Whole, "AmountBar", "cells across the mosaic (the range grows with --paper)"},
      {"--cell-size", "N", NamedValue::Whole, "CellsizeBar", "width of a cell in output pixels"},
      {"--aspect", "R", NamedValue::Ratio, "ShapeBar", "cell width / height, 0.6 to 1.6"},
      {"--paper", "CLASS", NamedValue::Word, "PaperBox", "paper class: A4, A3, A2, A1, A0 or XXL", {},
       kPaperWords},
      {"--method", "NAME", NamedValue::Word, "MethodBox",
       "tile matching: random, variety, all, full-random, psychedelic or bw",
       {},
       {"random", "variety", "all", "full-random", "psychedelic", "bw"}},
      {"--variety", "N", NamedValue::Whole, "DistBar", "candidates per cell (the range grows with --paper)"},
      {"--quality", "N", NamedValue::Whole, "QBar", "width of the brightness window of matching, 0 to 10"},
      {"--colorize", "PCT", NamedValue::Percent, "ColzBar", "colorize tiles towards their cell, in steps of 5 %",
       "ColBox"},
      {"--blend", "PCT", NamedValue::Percent, "BlendBar", "blend the mosaic with the picture, in steps of 5 %",
       "BlendBox"},
      {"--mask", "NAME", NamedValue::ListEntry, "MskCombo", "cut the tiles with the mask NAME (see lists)",
       "MaskBox"},
      {"--shadows", "", NamedValue::Switch, "ShadBox", "a soft shadow under every tile"},
      {"--texture", "NAME", NamedValue::ListEntry, "TxtCombo", "lay the texture NAME over the mosaic (see lists)",
       "TxtBox"},
      {"--texture-opacity", "PCT", NamedValue::Opacity, "TransBar3", "opacity of the texture, 0 to 100"},
      {"--grid", "", NamedValue::Switch, "GridBox", "frame every cell with the grid colour"},
      {"--pattern", "KIND", NamedValue::Pattern, "", "cell pattern: rect, circle, spiral or hexagon", {},
       {"rect", "circle", "spiral", "hexagon"}, {"Radio1", "Radio2", "Radio3", "Radio4"}},
  };
  return kTable;
}

const NamedOption* FindNamedOption(std::string_view flag) {
  // An exact, case-sensitive match on the flag; the first equal entry is returned.
  for (const NamedOption& option : NamedOptionTable())
    if (option.flag == flag) return &option;
  return nullptr;
}

Result<std::vector<SettingChange>> ExpandNamedOption(const NamedOption& option, std::string_view value) {
  const std::string flag(option.flag);
  // A switch ignores `value`, so its messages name only the flag.
  const std::string given = option.value == NamedValue::Switch ? flag : flag + " " + std::string(value);
  std::vector<SettingChange> changes;
  // The option's check box comes first in the list, before the change of its value.
  if (!option.checks.empty()) changes.push_back({std::string(option.checks), 1, std::nullopt, given});
  const std::string control(option.control);
  // Words match in any letter case: "VARIETY" gives index 1 of --method.
  auto wordIndex = [&]() -> std::optional<int> {
    for (size_t i = 0; i < option.words.size(); ++i)
      if (Lower(option.words[i]) == Lower(value)) return static_cast<int>(i);
    return std::nullopt;
  };

  switch (option.value) {
    case NamedValue::Switch:
      changes.push_back({control, 1, std::nullopt, given});
      break;
    case NamedValue::Whole: {
      const std::optional<long long> number = ParseWholeNumber(value);
      if (!number) return Error{given + ": a whole number is needed", {}};
      changes.push_back({control, ControlUnits(*number), std::nullopt, given});
      break;
    }
    case NamedValue::Ratio: {
      const std::optional<double> ratio = ParseDecimalNumber(value);
      // Zero and negatives are refused here; "1.5" becomes 150, and the slider's own range is
      // checked only when applied.
      if (!ratio || *ratio <= 0) return Error{given + ": a ratio such as 1.5 is needed", {}};
      changes.push_back({control, ControlUnits(*ratio * 100), std::nullopt, given});
      break;
    }
    case NamedValue::Percent:
    case NamedValue::Opacity: {
      const std::optional<long long> percent = ParseWholeNumber(value);
      // Both kinds stay within 0..100, so the results fit an int: Percent 35 gives 7 and 33 is
      // refused; Opacity 30 stores the transparency 70.
      if (!percent || *percent < 0 || *percent > 100) return Error{given + ": a percentage from 0 to 100 is needed", {}};
      if (option.value == NamedValue::Percent) {
        if (*percent % 5 != 0) return Error{given + ": in steps of 5 (0, 5, 10 ... 100)", {}};
        changes.push_back({control, static_cast<int>(*percent / 5), std::nullopt, given});
      } else {
        changes.push_back({control, static_cast<int>(100 - *percent), std::nullopt, given});
      }
      break;
    }
    case NamedValue::Word: {
      const std::optional<int> index = wordIndex();
      if (!index) return Error{given + ": one of " + Joined(option.words, ", "), {}};
      changes.push_back({control, *index, std::nullopt, given});
      break;
    }
    case NamedValue::Pattern: {
      const std::optional<int> index = wordIndex();
      if (!index) return Error{given + ": one of " + Joined(option.words, ", "), {}};
      // "circle" is index 1, so Radio2 gets the value 1.
      changes.push_back({std::string(option.controls[static_cast<size_t>(*index)]), 1, std::nullopt, given});
      break;
    }
    case NamedValue::ListEntry:
      if (value.empty()) return Error{given + ": a name is needed", {}};
      // The 0 is only a placeholder: the entry's name is turned into a list index when the change
      // is applied.
      changes.push_back({control, 0, std::string(value), given});
      break;
  }
  return changes;
}

std::string ApplySettingChange(Program& program, const SettingChange& change, bool checkRanges) {
  Control* control = program.registry.Find(change.control);
  if (control == nullptr) return "there is no control named " + change.control;
  int value = change.value;
  if (control->Kind() == ControlKind::ComboBox) {
    const auto& list = static_cast<const ComboBox&>(*control);
    // Lists filled at start (masks, textures) are checked once they are filled.
    if (list.items.empty()) return change.entry || value >= 0 ? std::string() : change.control + " takes a list index from 0";
    if (change.entry) {
      const std::optional<int> index = EntryIndex(list, *change.entry);
      if (!index) {
        // The message lists every entry of the list, in list order.
        std::vector<std::string_view> names(list.items.begin(), list.items.end());
        return change.given + ": there is no such entry; the list holds " + Joined(names, ", ");
      }
      value = *index;
    }
  }
  if (control->Kind() == ControlKind::MenuItem) {
    // A menu item is clicked only when its state differs from the wanted one, so a value it
    // already holds is left as it is.
    if (ControlValue(*control) != value) Dispatch(program, change.control, Event::Click);
    return {};
  }
  // A named option says what is wrong with its value; --set moves a slider into its range, as
  // the window's slider does.
  if (control->Kind() == ControlKind::ScrollBar && checkRanges && !change.given.empty()) {
    if (std::string problem = SliderRangeProblem(program, change, static_cast<const ScrollBar&>(*control));
        !problem.empty())
      return problem;
  }
  if (std::string problem = SetControlValue(*control, value); !problem.empty()) return problem;
  const ControlKind kind = control->Kind();
  // Check boxes and radio buttons run their Click handler, every other kind its Change handler,
  // matching how the window reacts to a user.
  Dispatch(program, change.control,
           kind == ControlKind::CheckBox || kind == ControlKind::RadioButton ? Event::Click : Event::Change);
  return {};
}

std::string NamedOptionsHelp() {
  std::string help;
  for (const NamedOption& option : NamedOptionTable()) {
    std::string head = "  " + std::string(option.flag);
    if (!option.argument.empty()) head += " " + std::string(option.argument);
    constexpr size_t kColumn = 21;
    // Heads shorter than 21 are padded to the column: "  --cells N" (11) gets 10 blanks; "
    // --texture-opacity PCT" (23) puts its help on the next line, indented 21.
    head += head.size() < kColumn ? std::string(kColumn - head.size(), ' ') : "\n" + std::string(kColumn, ' ');
    help += head + std::string(option.help) + "\n";
  }
  return help;
}

std::string BashCompletion(std::string_view program, const std::vector<std::string>& commands,
                           const std::vector<std::string>& options) {
  std::string named;
  std::string choices;
  for (const NamedOption& option : NamedOptionTable()) {
    // Every flag is offered, with a blank before each; only options with words (paper, method,
    // pattern) get a case branch completing those words.
    named += " " + std::string(option.flag);
    if (!option.words.empty()) {
      choices += Format("    %s) COMPREPLY=($(compgen -W \"%s\" -- \"$cur\")); return ;;\n",
                        std::string(option.flag).c_str(), Joined(option.words, " ").c_str());
    }
  }
  std::string commandWords;
  for (const std::string& command : commands) commandWords += (commandWords.empty() ? "" : " ") + command;
  std::string optionWords;
  for (const std::string& option : options) optionWords += (optionWords.empty() ? "" : " ") + option;
  const std::string name(program);
  std::string function = "_" + name;
  // "tessarik-cli" gives the function name "_tessarik_cli".
  std::replace(function.begin(), function.end(), '-', '_');
  // The first word offers commands with --help and --version; later words offer options then named
  // flags, which follow optionWords directly as `named` starts with a blank. With `-o default`,
  // bash falls back to its default completion when nothing matches.
  return Format(
      "# bash completion for %s, made by the program from its own option table.\n"
      "%s() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "  case $prev in\n"
      "%s"
      "    --home|--folder) COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n"
      "    --source|--out|--csv|--project) COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
      "  esac\n"
      "  if ((COMP_CWORD == 1)); then\n"
      "    COMPREPLY=($(compgen -W \"%s --help --version\" -- \"$cur\"))\n"
      "  else\n"
      "    COMPREPLY=($(compgen -W \"%s%s\" -- \"$cur\"))\n"
      "  fi\n"
      "}\n"
      "complete -o default -F %s %s\n",
      name.c_str(), function.c_str(), choices.c_str(), commandWords.c_str(), optionWords.c_str(), named.c_str(),
      function.c_str(), name.c_str());
}

}  // namespace tessarik
