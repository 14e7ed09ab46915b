/*
 * Both parsers first check the characters by hand against the strict grammar, then let
 * std::from_chars convert them, refusing a range error or leftover characters.
 */
#include "core/NumberText.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace tessarik {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<long long> ParseWholeNumber(std::string_view text) {
  const size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
  // Empty text and a lone "-" hold no digits and are refused here.
  if (text.size() == digits) return std::nullopt;
  for (size_t i = digits; i < text.size(); ++i)
    if (!IsDigit(text[i])) return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  // The digits are already checked, so an error here means the value is beyond long long, e.g.
  // "9223372036854775808".
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;  // out of range
  return value;
}

std::optional<double> ParseDecimalNumber(std::string_view text) {
  size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  size_t digits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) ++digits;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && IsDigit(text[i]); ++i) ++digits;
  }
  // digits counts both sides of the dot, so ".5" and "5." pass while "." and "-." do not; any
  // character left, as in "1e5", is refused.
  if (digits == 0 || i != text.size()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace tessarik
