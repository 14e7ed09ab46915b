/*
 * Keeps a menu's items as owned MenuItem objects in the order added, so an item's position is its
 * index plus one. Check and CheckedPosition walk those positions, and two free helpers shape
 * captions and file names.
 */
#include "forms/MenuList.h"

#include "core/Format.h"

namespace tessarik {

MenuItem& MenuList::Add(const std::string& caption) {
  // The position is taken before the push, so a menu named "Open1" that holds two items names the
  // new one "Open1_3".
  items.push_back(std::make_unique<MenuItem>(name + "_" + std::to_string(items.size() + 1), caption));
  return *items.back();
}

int MenuList::PositionOf(const Control* item) const {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].get() == item) return static_cast<int>(i) + 1;
  return 0;
}

void MenuList::Check(int position) {
  for (int i = 1; i <= Count(); ++i) {
    if (i == position) Item(i).checked = true;
    else if (radioItems) Item(i).checked = false;
  }
}

int MenuList::CheckedPosition() const {
  for (int i = 1; i <= Count(); ++i)
    if (Item(i).checked) return i;
  return 0;
}

std::vector<std::string> MenuList::Captions() const {
  std::vector<std::string> captions;
  for (const auto& item : items) captions.push_back(item->caption);
  return captions;
}

std::string NumberedCaption(int position, const std::string& text) {
  return Format("%2d.  %s", position, text.c_str());
}

std::string StripExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  const size_t slash = name.find_last_of("/\\");
  // A period before the last separator belongs to a folder: in "a.b/c" the period (1) comes before
  // the slash (3), so the name comes back whole.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

}  // namespace tessarik
