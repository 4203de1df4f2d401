/*
 * Checks the conversion between UTF-8 and the narrow encoding of the current C locale. In C.UTF-8
 * both directions leave every byte as is, and narrowCanHold is true. In the C locale, each
 * character or byte that has no narrow form turns into one question mark.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "core/narrow_encoding.h"

namespace {

// Switches the process locale for one test and puts the previous one back.
class LocaleScope {
 public:
  // The previous locale name is copied into a string before setlocale is called again, because
  // that call may overwrite the text the first one returned.
  explicit LocaleScope(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
    ok_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~LocaleScope() { std::setlocale(LC_ALL, previous_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string previous_;
  bool ok_ = false;
};

TEST(NarrowEncoding, Utf8LocaleLeavesEveryByteAsItIs) {
  LocaleScope locale("C.UTF-8");
  ASSERT_TRUE(locale.ok());
  for (const std::string s : {"", "/home/user/Фото/metadata", "a\xff\xc3(b", "€😀?"}) {
    EXPECT_EQ(core::utf8ToNarrow(s), s);
    EXPECT_EQ(core::narrowToUtf8(s), s);
    EXPECT_TRUE(core::narrowCanHold(s)) << s;
  }
}

TEST(NarrowEncoding, AsciiLocalePutsOneQuestionMarkPerCharacterItLacks) {
  LocaleScope locale("C");
  ASSERT_TRUE(locale.ok());
  const struct {
    std::string utf8, narrow;
  } cases[] = {
      {"", ""},
      {"/tmp/inv base.1?", "/tmp/inv base.1?"},  // a "?" of the name itself is no substitute
      {"/tmp/Фото опись", "/tmp/???? ?????"},
      {"a€b😀c", "a?b?c"},
      {"a\xff"
       "b",
       "a?b"},
      {"cut\xd0", "cut?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::utf8ToNarrow(c.utf8), c.narrow) << c.utf8;
    EXPECT_EQ(core::narrowCanHold(c.utf8), c.utf8 == c.narrow) << c.utf8;
  }
  EXPECT_EQ(core::narrowToUtf8("/tmp/inv"), "/tmp/inv");
  EXPECT_EQ(core::narrowToUtf8("a\xc6\xe9z"), "a??z");
}

}  // namespace
