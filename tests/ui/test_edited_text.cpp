// The texts the user edits: each byte that is not UTF-8 shown as a mark of its own and taken
// back as that byte; the control characters an edit brings in made blanks.
#include <gtest/gtest.h>

#include <QString>
#include <random>
#include <string>

#include "core/errors.h"
#include "core/grid.h"
#include "core/grid_xml.h"
#include "ui/edited_text.h"

namespace {

// Turns a byte string into UTF-16 the way editableText does, so each case can spell its expected
// text as a u"" literal with the marks written out.
std::u16string shown(const std::string& bytes) { return editableText(bytes).toStdU16String(); }
// Not fromStdU16String, which drops a leading byte order mark.
QString qstring(const std::u16string& text) { return QStringView(text).toString(); }
// Goes the other way: a UTF-16 literal becomes a QString through qstring, which keeps a leading
// U+FEFF, and editedBytes turns it back into bytes.
std::string taken(const std::u16string& text) { return editedBytes(qstring(text)); }

// Each case is checked in both directions. The bytes must show as the text, and the text must come
// back as exactly those bytes. For example, byte 0xD2 shows as U+DCD2 and returns as 0xD2.
TEST(EditedText, EachByteThatIsNotUtf8IsAMarkThatComesBackAsThatByte) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"a Windows code page", "\xD2\xEE\x20\xE6\xE5", u"\xDCD2\xDCEE \xDCE6\xDCE5"},
      {"mixed with valid UTF-8", "Дом \xE4\xEE\xEC!", u"Дом \xDCE4\xDCEE\xDCEC!"},
      {"truncated at the end", "ab\xE2\x82", u"ab\xDCE2\xDC82"},
      {"truncated before a letter", "\xE2\x82z", u"\xDCE2\xDC82z"},
      {"overlong", "\xC0\xAF", u"\xDCC0\xDCAF"},
      {"overlong in three bytes", "\xE0\x80\xAF", u"\xDCE0\xDC80\xDCAF"},
      {"an encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
      {"bytes that cannot start anything", "\x80\xBF\xF8\xFF", u"\xDC80\xDCBF\xDCF8\xDCFF"},
      // U+1F080's low half lies among the marks: the pair stays a pair.
      {"a mark after a four-byte character", "\xF0\x9F\x82\x80\x80", u"\xD83C\xDC80\xDC80"},
      {"a leading byte order mark", "\xEF\xBB\xBFok", u"\xFEFFok"},
      {"valid UTF-8 alone", "Архив №5 € \xF0\x9F\x93\xB7", u"Архив №5 € \xD83D\xDCF7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shown(c.bytes), c.text);
    EXPECT_EQ(taken(c.text), c.bytes);
  }
}

// Round-trips 5000 random byte strings. The fixed seed 11 draws the same strings on every run, so
// a failure repeats.
TEST(EditedText, AnyBytesComeBackUnchanged) {
  std::minstd_rand random(11);
  // Mostly bytes of multi-byte sequences, so that valid and broken ones mix.
  const std::string pieces[] = {"a",    "\x80", "\xBF", "\xC3", "\xE2",         "\xED", "\xF0",
                                "\xF4", "\x9F", "\xA0", "\xFF", "\xEF\xBB\xBF", "ж"};
  for (int n = 0; n < 5000; ++n) {
    std::string bytes;
    // random() % 9 gives 0 to 8 pieces, each one of the 13 in the table. Zero pieces gives the
    // empty string, which must also come back unchanged.
    for (int k = static_cast<int>(random() % 9); k > 0; --k) bytes += pieces[random() % 13];
    // PrintToString shows the failing bytes escaped, and the ASSERT stops at the first failure.
    ASSERT_EQ(editedBytes(editableText(bytes)), bytes) << testing::PrintToString(bytes);
  }
}

// Surrogates that are no byte's mark become the three-byte UTF-8 replacement character, one for
// each unit. These are U+DC7F and U+DC00, outside the marks' range, and lone or reversed halves,
// so the last case gives two.
TEST(EditedText, ASurrogateWithoutAByteOfItsOwnBecomesTheReplacementCharacter) {
  struct Case {
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {u"\xDC7F", "\xEF\xBF\xBD"},
      {u"\xDC00", "\xEF\xBF\xBD"},
      {u"a\xD800", "a\xEF\xBF\xBD"},
      {u"\xDBFFx", "\xEF\xBF\xBDx"},
      {u"\xDFFF\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(taken(c.text), c.bytes) << testing::PrintToString(c.text);
}

// For every code below 32, blankControls must blank the character exactly when gridXml throws
// XmlError on it. The editors and the XML writer thus agree on one set.
TEST(EditedText, BlanksExactlyTheControlsTheGridXmlFileCannotHold) {
  for (int code = 0; code < 32; ++code) {
    SCOPED_TRACE(code);
    const QString before = QStringLiteral("a") + QChar(code) + QStringLiteral("b");
    QString text = before;
    const bool blanked = blankControls(text);
    EXPECT_EQ(text, blanked ? QStringLiteral("a b") : before);
    core::Grid grid(2);
    grid.mutableRows()[1][2] = editedBytes(before);  // setCell would end the text at a NUL
    bool refused = false;
    try {
      core::gridXml(grid);
    } catch (const core::XmlError&) {
      refused = true;
    }
    EXPECT_EQ(blanked, refused);
  }
}

// blankInsertedControls compares the text before the edit with the text after it, given the cursor
// position after the edit. It blanks only the controls the edit added and returns whether it
// changed anything, so the expected result is c.after != c.blanked.
TEST(EditedText, BlanksOnlyTheControlsAnEditBroughtIn) {
  struct Case {
    const char* name;
    std::u16string before, after;
    int cursor;
    std::u16string blanked;
  } cases[] = {
      {"a paste into an empty box", u"", u"a\vb\tc\x01\n\r", 7, u"a b\tc \n\r"},
      {"typing beside a control the text held", u"x\vy", u"x\vyz", 4, u"x\vyz"},
      {"a deletion", u"a\vbc", u"a\vb", 3, u"a\vb"},
      {"a control pasted behind one the text held", u"a\vb", u"a\v\vb", 3, u"a\v b"},
      {"a control pasted before one the text held", u"a\vb", u"a\v\vb", 2, u"a \vb"},
      {"a selection replaced", u"abc", u"a\fc", 2, u"a c"},
      {"the cursor elsewhere", u"xyz", u"x\x1Fyz", 0, u"x yz"},
      {"the whole text replaced", u"ab", u"\v", 1, u" "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString after = qstring(c.after);
    // Two equal \v side by side can only be told apart by the cursor: at 3 the second is taken as
    // new and blanked, at 2 the first.
    EXPECT_EQ(blankInsertedControls(qstring(c.before), after, c.cursor), c.after != c.blanked);
    EXPECT_EQ(after.toStdU16String(), c.blanked);
  }
}

}  // namespace
