#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/str_to_int.h"

namespace {

TEST(StrToInt, AcceptsBlanksSignAndDigitsWithin32Bits) {
  struct Case {
    const char* text;
    int32_t value;
  };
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
  const std::string cases[] = {
      "",
      " ",
      "+",
      "-",
      "7 ",
      "7\t",
      "7x",
      "x7",
      "- 7",
      "+-7",
      "1 2",
      "\xEF\xBB\xBF"
      "2",
      "2147483648",
      "-2147483649",
      "99999999999999999999",
      "0x10",
      "1e3",
      "1.0",
      "\n5",
      std::string("5\0", 2),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    try {
      core::strToInt(text);
      ADD_FAILURE() << "accepted";
    } catch (const core::ConvertError& e) {
      // STREQ: what() ends at an embedded NUL, and so does the expected text.
      EXPECT_STREQ(e.what(), ("\"" + text + "\" is an invalid integer").c_str());
    }
  }
}

}  // namespace
