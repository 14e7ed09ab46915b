/*
 * Registers controls under case-insensitive names and binds event handlers to them by name. It
 * also sets and reads a control's single integer value according to its kind. Control names are
 * lowered on every insert and lookup, so Add, Find, Bind and HandlerFor all agree regardless of
 * case. The registry holds raw pointers and does not own the controls.
 */
#include "forms/ControlRegistry.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "core/Format.h"

namespace tessarik {

void ControlRegistry::Add(Control& control) {
  auto [it, inserted] = byName_.emplace(Lower(control.name), &control);
  // The throw comes before the push, so a duplicate leaves ordered_ unchanged.
  if (!inserted) throw std::logic_error("control registered twice: " + control.name);
  ordered_.push_back(&control);
}

void ControlRegistry::Bind(const std::string& controlName, Event event, Handler handler) {
  if (Find(controlName) == nullptr) throw std::logic_error("binding for unknown control: " + controlName);
  // The name is stored rather than the pointer. Several bindings for one control and event may
  // exist.
  bindings_.push_back({controlName, event, handler});
}

Control* ControlRegistry::Find(const std::string& name) const {
  auto it = byName_.find(Lower(name));
  return it == byName_.end() ? nullptr : it->second;
}

Handler ControlRegistry::HandlerFor(const std::string& name, Event event) const {
  const std::string key = Lower(name);
  // Linear scan in binding order: the first match wins, and each stored name is lowered again on
  // every call.
  for (const EventBinding& binding : bindings_) {
    if (binding.event == event && Lower(binding.control) == key) return binding.handler;
  }
  return nullptr;
}

std::string SetControlValue(Control& control, int value) {
  switch (control.Kind()) {
    case ControlKind::ScrollBar:
      // A scroll bar accepts any value and clamps it to its range instead of reporting an error.
      static_cast<ScrollBar&>(control).SetPosition(value);
      return {};
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::MenuItem:
      // Returns an empty string on success and a message otherwise. Only 0 and 1 are accepted.
      if (value != 0 && value != 1) return control.name + " takes 0 or 1";
      if (control.Kind() == ControlKind::CheckBox) static_cast<CheckBox&>(control).checked = value == 1;
      if (control.Kind() == ControlKind::RadioButton) static_cast<RadioButton&>(control).SetChecked(value == 1);
      if (control.Kind() == ControlKind::MenuItem) static_cast<MenuItem&>(control).checked = value == 1;
      return {};
    case ControlKind::ComboBox: {
      auto& combo = static_cast<ComboBox&>(control);
      // Checked first, because items.size() - 1 would wrap around on an empty list.
      if (combo.items.empty()) return control.name + " has no entries to choose from";
      if (value < 0 || value >= static_cast<int>(combo.items.size())) {
        // Example: three items give "from 0 to 2".
        return control.name + " takes a list index from 0 to " + std::to_string(combo.items.size() - 1);
      }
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
    case ControlKind::ComboBox: return static_cast<const ComboBox&>(control).itemIndex;
    // Kinds with no value read as 0, the same as unchecked.
    default: return 0;
  }
}

}  // namespace tessarik
