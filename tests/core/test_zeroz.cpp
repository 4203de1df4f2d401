/*
 * Tests ZEROZ, which reads the text as a 32-bit integer and puts zeros before the unchanged text:
 * four below 10, three below 100, two below 1000, one below 10000, and none from there up. A
 * negative value counts as below 10, so "-12345" gets four zeros.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"
#include "core/zeroz.h"

namespace {

TEST(Zeroz, PadsByValue) {
  const struct {
    const char* text;
    const char* padded;
  } cases[] = {
      {"0", "00000"},           {"9", "00009"},
      {"10", "00010"},          {"99", "00099"},
      {"100", "00100"},         {"999", "00999"},
      {"1000", "01000"},        {"9999", "09999"},
      {"10000", "10000"},       {"99999", "99999"},
      {"100000", "100000"},     {"-5", "0000-5"},
      {"-12345", "0000-12345"}, {"2147483647", "2147483647"},
  };
  for (const auto& c : cases) EXPECT_EQ(core::ZEROZ(c.text), c.padded) << c.text;
}

TEST(Zeroz, ZerosGoInFrontOfTheTextAsItIs) {
  // The value decides, the text is kept: leading zeros are not counted as digits.
  EXPECT_EQ(core::ZEROZ("007"), "0000007");
  EXPECT_EQ(core::ZEROZ("+42"), "000+42");
}

TEST(Zeroz, TextThatIsNoWholeNumberIsAConversionError) {
  // Empty text, non-digits, a decimal point and an out-of-range value all fail with the message
  // format strToInt uses.
  for (const char* text : {"", "12a", "1.5", "2147483648"}) {
    try {
      core::ZEROZ(text);
      ADD_FAILURE() << text;
    } catch (const core::ConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "\"" + std::string(text) + "\" is an invalid integer");
    }
  }
}

}  // namespace
