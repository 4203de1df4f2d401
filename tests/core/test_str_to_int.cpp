/*
 * Pins down strToInt: it accepts optional leading spaces or tabs, one optional sign and decimal
 * digits whose value fits in 32 bits. Anything else throws ConvertError with a message that quotes
 * the text.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"
#include "core/str_to_int.h"

namespace {

TEST(StrToInt, AcceptsBlanksSignAndDigitsWithin32Bits) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // Leading zeros do not count against the range, so a long run of them still yields 2147483647.
  const Case cases[] = {
      {"0", 0},
      {"2", 2},
      {"007", 7},
      {"  12", 12},
      {"\t 12", 12},
      {"+7", 7},
      {"-1", -1},
      {" -45", -45},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"+0000000000002147483647", 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(core::strToInt(c.text), c.value);
  }
}

TEST(StrToInt, RejectsAnythingElseQuotingTheText) {
  struct Case {
    std::string text;
    const char* shown = nullptr;  // in the message, where it is not the text itself
  };
  // In the expected messages, control bytes appear as their Unicode control-picture symbols,
  // U+2400 plus the byte's value, so a tab becomes U+2409.
  const Case cases[] = {
      {""},
      {" "},
      {"+"},
      {"-"},
      {"7 "},
      {"7\t", "7\u2409"},
      {"7x"},
      {"x7"},
      {"- 7"},
      {"+-7"},
      {"1 2"},
      {"\xEF\xBB\xBF"
       "2"},
      {"2147483648"},
      {"-2147483649"},
      {"99999999999999999999"},
      {"0x10"},
      {"1e3"},
      {"1.0"},
      {"\n5", "\u240A5"},
      {std::string("5\0", 2), "5\u2400"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    try {
      core::strToInt(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const core::ConvertError& e) {
      EXPECT_EQ(std::string(e.what()),
                "\"" + std::string(c.shown ? c.shown : c.text) + "\" is an invalid integer");
    }
  }
}

}  // namespace
