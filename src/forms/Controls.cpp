#include "forms/Controls.h"

#include <algorithm>
#include <stdexcept>

namespace tessarik {

void ScrollBar::SetPosition(int value) { position = std::clamp(value, min, max); }

void ScrollBar::SetRange(int minimum, int maximum) {
  if (minimum > maximum) throw std::invalid_argument(name + ": range minimum above maximum");
  min = minimum;
  max = maximum;
  position = std::clamp(position, min, max);
}

void RadioButton::SetChecked(bool value) {
  if (value) {
    for (RadioButton* other : group) {
      if (other != this) other->checked = false;
    }
  }
  checked = value;
}

void MakeRadioGroup(std::vector<RadioButton*> members) {
  for (RadioButton* member : members) member->group = members;
}

void ComboBox::SetItemIndex(int index) {
  // As the toolkit does: an index outside the list selects nothing.
  itemIndex = (index >= 0 && index < static_cast<int>(items.size())) ? index : -1;
}

void ComboBox::SetItems(std::vector<std::string> entries) {
  items = std::move(entries);
  itemIndex = -1;
}

}  // namespace tessarik
