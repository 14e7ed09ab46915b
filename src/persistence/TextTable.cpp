/*
 * Holds numbered texts in slots 1..400, with slot 0 unused; out-of-range reads return a shared
 * empty string, and out-of-range writes throw.
 */
#include "persistence/TextTable.h"

#include <stdexcept>

namespace tessarik {

const std::string& TextTable::operator[](int n) const {
  static const std::string kEmpty;
  return (n >= 1 && n <= kSize) ? entries_[n] : kEmpty;
}

void TextTable::Set(int n, std::string text) {
  if (n < 1 || n > kSize) throw std::out_of_range("text table entry " + std::to_string(n));
  entries_[n] = std::move(text);
}

void TextTable::Clear() { entries_.fill({}); }

const std::string& TextTable::DialogText(int i) const {
  static const std::string kEmpty;
  return (i >= 0 && i < kDialogTextCount) ? dialogTexts_[i] : kEmpty;
}

// Dialog texts are a snapshot: later Set calls do not reach them until this runs again.
void TextTable::CopyDialogTexts() {
  for (int i = 0; i < kDialogTextCount; ++i) dialogTexts_[i] = entries_[kFirstDialogEntry + i];
}

}  // namespace tessarik
