/*
 * Tests core::fitForMessage and core::namingFile. fitForMessage shows each byte below 0x20 as its
 * Unicode Control Pictures sign and leaves other bytes as they are. It cuts a text of over 200
 * characters to its first 100, an ellipsis and its last 99. namingFile quotes a path made fit this
 * way inside an error message.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"

namespace {

std::string times(size_t n, const std::string& piece) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// U+2400 pictures the zero byte, and U+2026 is the ellipsis that marks a cut.
const std::string kNul = "\u2400", kCut = "\u2026";

TEST(FitForMessage, ShowsControlBytesAndCutsLongTextsInTheMiddle) {
  const struct {
    const char* what;
    std::string text, shown;
  } cases[] = {
      {"empty", "", ""},
      {"ordinary", "12a", "12a"},
      {"Cyrillic", "Москва, Дом", "Москва, Дом"},
      {"not UTF-8, blank and DEL", "\xEF\xBB\xBF\xFF 7\x7F", "\xEF\xBB\xBF\xFF 7\x7F"},
      {"a zero byte", std::string("12\0", 3), "12" + kNul},
      {"zero bytes only", std::string(3, '\0'), times(3, kNul)},
      {"other controls", "\x01\r\n\x1B\x1F", "\u2401\u240D\u240A\u241B\u241F"},
      {"a tab", "7\t", "7\u2409"},
      {"200 characters, the most kept whole", times(200, "я"), times(200, "я")},
      {"201 characters", times(100, "a") + "b" + times(100, "c"),
       times(100, "a") + kCut + times(99, "c")},
      {"a crash's zero bytes", std::string(100 * 1024, '\0'),
       times(100, kNul) + kCut + times(99, kNul)},
      {"two-byte characters at the cuts", times(99, "x") + "жж" + times(300, "y") + "ёё",
       times(99, "x") + "ж" + kCut + times(97, "y") + "ёё"},
      {"four-byte characters", times(300, "\U0001F600"),
       times(100, "\U0001F600") + kCut + times(99, "\U0001F600")},
      // A run of stray continuation bytes never counts as one character.
      {"damaged UTF-8", std::string(4000, '\x80'),
       std::string(400, '\x80') + kCut + std::string(396, '\x80')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(core::fitForMessage(c.text), c.shown);
  }
}

TEST(FitForMessage, TheFileOfAFailureIsQuotedFitForTheBox) {
  const core::IoError denied("Access denied");
  EXPECT_EQ(std::string(core::namingFile(core::kCannotCreate, "/фото/a\nb.xml", denied).what()),
            "Cannot create file \"/фото/a\u240Ab.xml\": Access denied");
  const std::string deep = "/" + times(300, "d/") + "opis.xml";
  // The deep path is 1 + 600 + 8 = 609 one-byte characters, so it keeps its first 100 and last 99.
  EXPECT_EQ(std::string(core::namingFile(core::kCannotCreate, deep, denied).what()),
            "Cannot create file \"" + deep.substr(0, 100) + kCut + deep.substr(deep.size() - 99) +
                "\": Access denied");
}

}  // namespace
