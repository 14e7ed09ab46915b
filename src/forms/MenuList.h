// A menu whose items are built at run time: File > Open (recent pictures), Library > Open and
// Library > Delete, Projects > Open, Tools > Language. Items are MenuItem models numbered from 1;
// a click on any item runs the menu's one handler (bound in the program's ControlRegistry) with
// the item as sender, and the handler finds its entry by the item's position.
//
// Numbered items are captioned "%2d.  %s": the position right-aligned in two characters, a
// period, two blanks and a name. Radio menus keep at most one check mark among their items.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "forms/Controls.h"

namespace tessarik {

struct MenuList {
  explicit MenuList(std::string menuName, bool radio = true) : name(std::move(menuName)), radioItems(radio) {}
  MenuList(const MenuList&) = delete;
  MenuList& operator=(const MenuList&) = delete;

  // Appends an item named name + its position ("Open1_3") and returns it.
  MenuItem& Add(const std::string& caption);
  void Clear() { items.clear(); }
  int Count() const { return static_cast<int>(items.size()); }
  // Item at position 1..Count().
  MenuItem& Item(int position) { return *items.at(static_cast<size_t>(position - 1)); }
  const MenuItem& Item(int position) const { return *items.at(static_cast<size_t>(position - 1)); }
  // The position of `item` in this menu, 0 when it is none of its items.
  int PositionOf(const Control* item) const;
  // Checks the item at `position`; in a radio menu the others lose their check. A position outside
  // the menu only clears the checks of a radio menu.
  void Check(int position);
  // Position of the first checked item, 0 when none is checked.
  int CheckedPosition() const;
  std::vector<std::string> Captions() const;

  const std::string name;
  bool radioItems;
  std::vector<std::unique_ptr<MenuItem>> items;
};

// "%2d.  %s": " 3.  Animals".
std::string NumberedCaption(int position, const std::string& text);

// The name minus its last extension (the text from the last period on, when that period comes
// after the last folder separator): "Animals.lst" -> "Animals", "a.b.jpg" -> "a.b".
std::string StripExtension(const std::string& name);

}  // namespace tessarik
