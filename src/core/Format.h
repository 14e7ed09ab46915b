// printf-style formatting into a std::string; the label and message formats ("%s: %2.1fx",
// "%2d.  %s") are written in this notation.
#pragma once

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

namespace tessarik {

template <typename... Args>
std::string Format(const char* format, Args... args) {
  const int length = std::snprintf(nullptr, 0, format, args...);
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length), '\0');
  std::snprintf(text.data(), text.size() + 1, format, args...);
  return text;
}

// The text with ASCII letters in lower case (file names and extensions compared without case).
inline std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace tessarik
