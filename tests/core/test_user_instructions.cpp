// The user's instructions, as the build leaves them beside the program.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace {

// Every sequence well formed and as short as it can be; no surrogates, nothing past U+10FFFF.
bool isUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    // The lead byte's top bits give the sequence length: 0xxxxxxx one byte, 110xxxxx two, 1110xxxx
    // three, 11110xxx four. A continuation byte, or 0xF8 and above, gives 0.
    const size_t length = lead < 0x80       ? 1
                          : lead >> 5 == 6  ? 2
                          : lead >> 4 == 14 ? 3
                          : lead >> 3 == 30 ? 4
                                            : 0;
    if (length == 0 || i + length > text.size()) return false;
    // 0x7F >> length keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
    // for four.
    unsigned code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      if (byte(i + k) >> 6 != 2) return false;
      code = code << 6 | (byte(i + k) & 0x3F);
    }
    const unsigned shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    // An overlong form falls below the shortest value for its length, as C0 AF decodes to 0x2F; ED
    // A0 80 gives the surrogate 0xD800, and F4 90 80 80 gives 0x110000.
    if (code < shortest[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
      return false;
    i += length;
  }
  return true;
}

TEST(UserInstructions, LieBesideTheProgramAsUtf8TextThatNamesItsFiles) {
  const std::string text = testing_support::readFile(USER_INSTRUCTIONS);
  ASSERT_FALSE(text.empty());
  EXPECT_TRUE(isUtf8(text));
  EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");  // no byte-order mark
  // The text must mention each of these names.
  for (const char* name : {".333", ".csv", ".bkp", ".xml", "img-vantorel.ini", "00000-00000.jpg"})
    EXPECT_NE(text.find(name), std::string::npos) << name;
}

TEST(UserInstructions, Utf8CheckRefusesMalformedText) {
  const struct {
    const char* bytes;
    bool utf8;
  } cases[] = {
      {"Опись", true},
      {"\xF0\x9F\x93\xB7", true},
      {"\xD0", false},
      {"\xC0\xAF", false},
      {"\xED\xA0\x80", false},
      {"\x80", false},
      {"\xF4\x90\x80\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isUtf8(c.bytes), c.utf8) << c.bytes;
}

}  // namespace
