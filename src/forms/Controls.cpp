/*
 * Implements the state rules of the value-bearing controls: scroll bars clamp their position to a
 * range, radio buttons uncheck the rest of their group, and combo boxes keep an index that is
 * valid or -1. It also sets and reads a control's integer value by kind, relying on those member
 * methods.
 */
#include "forms/Controls.h"

#include <algorithm>
#include <stdexcept>

namespace tessarik {

// std::clamp needs min <= max, which SetRange maintains.
void ScrollBar::SetPosition(int value) { position = std::clamp(value, min, max); }

void ScrollBar::SetRange(int minimum, int maximum) {
  // Rejected before anything changes, so a failed call leaves the bar as it was.
  if (minimum > maximum) throw std::invalid_argument(name + ": range minimum above maximum");
  min = minimum;
  max = maximum;
  // Example: position 8 in 0..10 becomes 5 after SetRange(0, 5).
  position = std::clamp(position, min, max);
}

void RadioButton::SetChecked(bool value) {
  if (value) {
    for (RadioButton* other : group) {
      // Only checking clears the others; unchecking leaves the group with none checked.
      if (other != this) other->checked = false;
    }
  }
  checked = value;
}

void MakeRadioGroup(std::vector<RadioButton*> members) {
  // Each member gets a copy of the whole list, itself included. The pointers must stay valid while
  // the group is used.
  for (RadioButton* member : members) member->group = members;
}

void ComboBox::SetItemIndex(int index) {
  // As the toolkit does: an index outside the list selects nothing.
  itemIndex = (index >= 0 && index < static_cast<int>(items.size())) ? index : -1;
}

void ComboBox::SetItems(std::vector<std::string> entries) {
  items = std::move(entries);
  // Any earlier index could point at a different entry or beyond the new list, so the selection is
  // cleared.
  itemIndex = -1;
}

std::string SetControlValue(Control& control, int value) {
  switch (control.Kind()) {
    case ControlKind::ScrollBar:
      static_cast<ScrollBar&>(control).SetPosition(value);
      return {};
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::MenuItem:
      // Returns an empty string on success. Values other than 0 and 1 are refused rather than
      // treated as true.
      if (value != 0 && value != 1) return control.name + " takes 0 or 1";
      if (control.Kind() == ControlKind::CheckBox) static_cast<CheckBox&>(control).checked = value == 1;
      if (control.Kind() == ControlKind::RadioButton) static_cast<RadioButton&>(control).SetChecked(value == 1);
      if (control.Kind() == ControlKind::MenuItem) static_cast<MenuItem&>(control).checked = value == 1;
      return {};
    case ControlKind::ComboBox: {
      auto& combo = static_cast<ComboBox&>(control);
      // Tested before the range message, which would otherwise compute size() - 1 on zero.
      if (combo.items.empty()) return control.name + " has no entries to choose from";
      if (value < 0 || value >= static_cast<int>(combo.items.size())) {
        return control.name + " takes a list index from 0 to " + std::to_string(combo.items.size() - 1);
      }
      // The range has already been checked, so this call never sets -1.
      combo.SetItemIndex(value);
      return {};
    }
    default:
      return control.name + " has no value to set";
  }
}

int ControlValue(const Control& control) {
  switch (control.Kind()) {
    case ControlKind::ScrollBar: return static_cast<const ScrollBar&>(control).position;
    case ControlKind::CheckBox: return static_cast<const CheckBox&>(control).checked ? 1 : 0;
    case ControlKind::RadioButton: return static_cast<const RadioButton&>(control).checked ? 1 : 0;
    case ControlKind::MenuItem: return static_cast<const MenuItem&>(control).checked ? 1 : 0;
    // This is -1 when no entry is selected.
    case ControlKind::ComboBox: return static_cast<const ComboBox&>(control).itemIndex;
    // Controls without a value read as 0.
    default: return 0;
  }
}

}  // namespace tessarik
