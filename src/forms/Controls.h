// Control models: the windowing toolkit's controls as plain data.
//
// A control model holds what the user sees and changes (a position, a check mark, a list index, a
// caption) with the toolkit's own rules: a scroll bar's position always lies inside its range,
// changing the range moves the position into it, a combo box index is -1 or a valid item, checking
// a radio button unchecks the others of its group. Setting a control from code never runs a
// handler: the event table (ControlRegistry.h) says which handler a user's change runs, and the
// code that changes a control calls the handler itself where that is wanted.
#pragma once

#include <string>
#include <vector>

#include "imaging/Bitmap32.h"

namespace tessarik {

enum class ControlKind {
  ScrollBar, CheckBox, RadioButton, ComboBox, Label, Edit, MenuItem, Shape, Panel, TabSheet, Button
};

struct Control {
  explicit Control(std::string controlName) : name(std::move(controlName)) {}
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  virtual ControlKind Kind() const = 0;

  const std::string name;
  bool enabled = true;
  bool visible = true;
};

struct ScrollBar final : Control {
  ScrollBar(std::string n, int minimum, int maximum, int pos)
      : Control(std::move(n)), min(minimum), max(maximum), position(pos) {}
  ControlKind Kind() const override { return ControlKind::ScrollBar; }

  void SetPosition(int value);
  // A range whose minimum exceeds its maximum is refused (the toolkit raises); the position moves
  // into the new range.
  void SetRange(int minimum, int maximum);
  void SetMin(int minimum) { SetRange(minimum, max); }
  void SetMax(int maximum) { SetRange(min, maximum); }

  int min;
  int max;
  int position;
  int largeChange = 0;  // the step of a click beside the thumb; 0: a tenth of the range
};

struct CheckBox final : Control {
  CheckBox(std::string n, std::string text, bool isChecked = false)
      : Control(std::move(n)), caption(std::move(text)), checked(isChecked) {}
  ControlKind Kind() const override { return ControlKind::CheckBox; }

  std::string caption;
  bool checked;
};

struct RadioButton final : Control {
  RadioButton(std::string n, std::string text, bool isChecked = false)
      : Control(std::move(n)), caption(std::move(text)), checked(isChecked) {}
  ControlKind Kind() const override { return ControlKind::RadioButton; }

  // Checking unchecks the other members of the group; unchecking touches nobody else, so a group
  // may end up with none checked (as the toolkit allows).
  void SetChecked(bool value);

  std::string caption;
  bool checked;
  std::vector<RadioButton*> group;  // all members, this one included
};

void MakeRadioGroup(std::vector<RadioButton*> members);

struct ComboBox final : Control {
  ComboBox(std::string n, std::vector<std::string> entries = {}, int index = -1)
      : Control(std::move(n)), items(std::move(entries)) { SetItemIndex(index); }
  ControlKind Kind() const override { return ControlKind::ComboBox; }

  // -1 (nothing chosen) or a valid item; an index outside the list chooses nothing.
  void SetItemIndex(int index);
  void SetItems(std::vector<std::string> entries);  // clears the choice
  std::string Text() const { return itemIndex >= 0 ? items[itemIndex] : std::string(); }

  std::vector<std::string> items;
  int itemIndex = -1;
};

struct Label final : Control {
  explicit Label(std::string n, std::string text = {}) : Control(std::move(n)), caption(std::move(text)) {}
  ControlKind Kind() const override { return ControlKind::Label; }
  std::string caption;
};

struct Edit final : Control {
  explicit Edit(std::string n, std::string value = {}) : Control(std::move(n)), text(std::move(value)) {}
  ControlKind Kind() const override { return ControlKind::Edit; }
  std::string text;
};

struct MenuItem final : Control {
  MenuItem(std::string n, std::string text = {}) : Control(std::move(n)), caption(std::move(text)) {}
  ControlKind Kind() const override { return ControlKind::MenuItem; }
  std::string caption;
  bool checked = false;
};

struct Shape final : Control {
  explicit Shape(std::string n, Color brush = kWhite) : Control(std::move(n)), brushColor(brush) {}
  ControlKind Kind() const override { return ControlKind::Shape; }
  Color brushColor;
};

struct Panel final : Control {
  explicit Panel(std::string n, std::string text = {}) : Control(std::move(n)), caption(std::move(text)) {}
  ControlKind Kind() const override { return ControlKind::Panel; }
  std::string caption;
  Color fontColor = kBlack;
  int height = 0;  // pixels; 0: the designed height
};

struct TabSheet final : Control {
  TabSheet(std::string n, std::string text) : Control(std::move(n)), caption(std::move(text)) {}
  ControlKind Kind() const override { return ControlKind::TabSheet; }
  std::string caption;
  bool tabVisible = true;
};

struct Button final : Control {
  Button(std::string n, std::string text) : Control(std::move(n)), caption(std::move(text)) {}
  ControlKind Kind() const override { return ControlKind::Button; }
  std::string caption;
};

// Applies a user's value to a control by name, as the user's own change would make it, without
// running a handler: a scroll bar's position (kept in its range), a check box or radio button
// (0 or 1), a combo box's index, a menu item's check mark. Returns an error text, empty on success.
std::string SetControlValue(Control& control, int value);

// The control's value as SetControlValue takes it.
int ControlValue(const Control& control);

}  // namespace tessarik
