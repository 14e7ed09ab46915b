// The command line's named options for the settings people change most ("--cells 40",
// "--method variety"), each mapped onto the window's controls in one table, so that the help text,
// the shell completion and the mapping are made from the same lines and cannot drift apart.
// Everything else stays reachable through "--set NAME=VALUE" with the window's control names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"

namespace tessarik {

struct Program;

// How an option's value is written and turned into the control's value.
enum class NamedValue {
  Whole,     // a whole number, the control's own value
  Ratio,     // a decimal ratio; the control holds it × 100
  Percent,   // 0..100 in steps of 5; the control holds it / 5
  Opacity,   // 0..100; the control holds the transparency, 100 − it
  Word,      // one of `words`, the index of the control's list
  Pattern,   // one of `words`, each a radio button of its own (`controls`)
  ListEntry, // the name of an entry of a list filled at start (a mask, a texture)
  Switch,    // no value: the check box is checked
};

struct NamedOption {
  std::string_view flag;      // "--cells"
  std::string_view argument;  // what the help calls the value ("N"); empty for a switch
  NamedValue value;
  std::string_view control;   // the control that takes the value
  std::string_view help;      // one line of the help text
  std::string_view checks = {};  // a check box the option checks too ("ColBox" for --colorize), or empty
  std::vector<std::string_view> words = {};     // Word and Pattern: the accepted words, in list order
  std::vector<std::string_view> controls = {};  // Pattern: the radio button of each word
};

const std::vector<NamedOption>& NamedOptionTable();
// The option spelled `flag`, or nullptr.
const NamedOption* FindNamedOption(std::string_view flag);

// A change of one control as a user makes it. `value` is a slider position, a list index, or 1/0
// for a check box or radio button; `entry`, when set, names a list entry by its text instead (the
// lists of masks and textures are filled at start, so it is looked up when the change is applied).
// `given` is how the command line said it ("--cells 80"), for messages.
struct SettingChange {
  std::string control;
  int value = 0;
  std::optional<std::string> entry = {};
  std::string given = {};
};

// The changes `option` with `value` makes, the check box it checks first; or what is wrong with the
// form of the value. Ranges are checked when the changes are applied.
Result<std::vector<SettingChange>> ExpandNamedOption(const NamedOption& option, std::string_view value);

// Sets the control and runs its handler, as the window does when a user changes it; a menu switch
// is clicked only when its state differs. Returns what is wrong, or an empty text: no such
// control, no such list entry, or a value out of range, said in the option's own units and, for a
// range that follows the paper class, with the smallest class that allows the value ("--cells 80:
// at most 50 for paper A4; choose --paper A3 or larger"). A list that is still empty (before the
// start fills it) takes any entry. Without `checkRanges` a slider value is moved into its range
// instead, as the window's slider moves (a scratch program checks only names and forms: its ranges
// are not yet those of a started program).
std::string ApplySettingChange(Program& program, const SettingChange& change, bool checkRanges = true);

// The help text's lines for the named options: each flag with its value and what it sets.
std::string NamedOptionsHelp();

// A bash completion script for a program named `program` with `commands` and `options` (the
// options other than the named ones): commands first, then options, the words of the named
// options with a choice, and file names where a value is a file.
std::string BashCompletion(std::string_view program, const std::vector<std::string>& commands,
                           const std::vector<std::string>& options);

}  // namespace tessarik
