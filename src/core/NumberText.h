// Numbers typed by a user (command-line values, named options): read strictly, so that a value is
// either taken exactly as written or refused. Nothing is skipped or guessed: no blanks before or
// after, no "+", no trailing characters, no hexadecimal, exponent, "inf" or "nan", and a value
// beyond the type's range is refused rather than wrapped or clamped.
#pragma once

#include <optional>
#include <string_view>

namespace tessarik {

// "-"? digits, within long long; nullopt otherwise.
std::optional<long long> ParseWholeNumber(std::string_view text);

// "-"? digits ("." digits?)? or "-"? "." digits: a finite decimal; nullopt otherwise.
std::optional<double> ParseDecimalNumber(std::string_view text);

}  // namespace tessarik
