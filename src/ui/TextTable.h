// The text table: the 400 numbered user-interface texts (entries 1..400), empty until a language
// file is loaded. Every message, status text, log word and label word is an entry, named by its
// number.
#pragma once

#include <array>
#include <string>

namespace tessarik {

class TextTable {
 public:
  static constexpr int kSize = 400;

  // Entry n; numbers outside 1..400 read as empty.
  const std::string& operator[](int n) const;
  void Set(int n, std::string text);
  void Clear();

 private:
  std::array<std::string, kSize + 1> entries_{};
};

}  // namespace tessarik
