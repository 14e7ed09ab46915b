/*
 * Feeds fixed texts to ParseWholeNumber and ParseDecimalNumber and compares each with the expected
 * optional. A value comes back only when the whole text is a decimal number with at most a leading
 * minus: no plus, space, hex, exponent or word.
 */
#include "core/NumberText.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarik {
namespace {

TEST(NumberTextTest, WholeNumbersAreTakenExactlyOrRefused) {
  struct Case {
    const char* text;
    std::optional<long long> expected;
  };
  const Case cases[] = {
      {"0", 0}, {"42", 42}, {"-7", -7}, {"007", 7},
      {"9223372036854775807", 9223372036854775807LL},
      {"-9223372036854775808", -9223372036854775807LL - 1},
      {"9223372036854775808", std::nullopt},          // one past the range
      {"99999999999999999999999", std::nullopt},      // far past it
      {"", std::nullopt}, {"-", std::nullopt}, {"+5", std::nullopt}, {" 5", std::nullopt}, {"5 ", std::nullopt},
      {"5x", std::nullopt}, {"0x10", std::nullopt}, {"1e3", std::nullopt}, {"1.0", std::nullopt},
      {"nan", std::nullopt}, {"inf", std::nullopt}, {"--5", std::nullopt}, {"5-", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseWholeNumber(c.text), c.expected) << '"' << c.text << '"';
  // A zero byte is no end of the text.
  EXPECT_EQ(ParseWholeNumber(std::string("5\0" "1", 3)), std::nullopt);
}

TEST(NumberTextTest, DecimalsAreTakenExactlyOrRefused) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  // A point needs a digit on only one side: ".5" and "2." are taken, while "." and "-." are
  // refused.
  const Case cases[] = {
      {"0", 0.0}, {"1.5", 1.5}, {"-0.25", -0.25}, {".5", 0.5}, {"-.5", -0.5}, {"2.", 2.0},
      {"42949673.96", 42949673.96},
      {"", std::nullopt}, {".", std::nullopt}, {"-", std::nullopt}, {"-.", std::nullopt}, {"+1.5", std::nullopt},
      {" 1.5", std::nullopt}, {"1.5 ", std::nullopt}, {"1.5x", std::nullopt}, {"1,5", std::nullopt},
      {"1.2.3", std::nullopt}, {"1e5", std::nullopt}, {"0x1p3", std::nullopt}, {"nan", std::nullopt},
      {"NaN", std::nullopt}, {"inf", std::nullopt}, {"-infinity", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDecimalNumber(c.text), c.expected) << '"' << c.text << '"';
  // 400 digits overflow a double: refused, not taken as infinity.
  EXPECT_EQ(ParseDecimalNumber(std::string(400, '9')), std::nullopt);
}

}  // namespace
}  // namespace tessarik
