// The text table: the 400 numbered user-interface texts (entries 1..400), empty until a language
// file is loaded. Every message, status text, log word and label word is an entry, named by its
// number.
#pragma once

#include <array>
#include <string>

#include "persistence/OwnTexts.h"

namespace tessarik {

// Status text "Ready", shown when the program is idle again.
inline constexpr int kTxtReady = 186;

class TextTable {
 public:
  static constexpr int kSize = 400;
  // The run-time dialogs (progress window, name prompt, folder chooser, update window) read their
  // texts from a list of their own, indices 0..24, refilled from entries 350..374 on every load.
  static constexpr int kDialogTextCount = 25;
  static constexpr int kFirstDialogEntry = 350;

  // Entry n; numbers outside 1..400 read as empty.
  const std::string& operator[](int n) const;
  void Set(int n, std::string text);
  void Clear();

  // Dialog text i; indices outside 0..24 read as empty.
  const std::string& DialogText(int i) const;
  // Copies entries 350..374 to dialog texts 0..24.
  void CopyDialogTexts();

  // The language loaded last, which chooses the form of the program's own texts.
  void SetLanguage(std::string name) { language_ = std::move(name); }
  const std::string& Language() const { return language_; }
  const std::string& Own(OwnText id) const { return OwnTextIn(language_, id); }

 private:
  std::array<std::string, kSize + 1> entries_{};
  std::array<std::string, kDialogTextCount> dialogTexts_{};
  std::string language_;
};

}  // namespace tessarik
