/*
 * Checks gridXml, which renders a Grid as one fixed XML document, and writeGridXml, which writes
 * that document to a path. Output is compared byte for byte with kGridXmlExample and with the
 * six-line document of a grid without content. Other tests pin how cells are numbered, how special
 * characters are escaped, and how undecodable UTF-8 becomes question marks. They also check that
 * control characters raise XmlError before any file is touched. Cells are set with setCell(column,
 * row, text).
 */
#include <gtest/gtest.h>

#include <string>

#include "../grid_xml_example.h"
#include "core/errors.h"
#include "core/grid_xml.h"
#include "test_support.h"

namespace {

using core::Grid;
using core::gridXml;

// The attribute value written for a grid whose only non-empty cell holds `text`.
std::string writtenText(const std::string& text) {
  // Grid(1) gives a single row. With one non-empty cell the document has exactly one cell1
  // element, whose text attribute lies between the two markers. A missing marker returns the
  // document in angle brackets so the failure shows it.
  Grid g(1);
  g.mutableRows()[0][0] = text;
  const std::string doc = gridXml(g);
  const std::string open = "<cell1 row=\"0\" text=\"", close = "\" column=\"0\"/>\n";
  const size_t from = doc.find(open);
  const size_t to = doc.rfind(close);
  if (from == std::string::npos || to == std::string::npos) return "<no cell1 in: " + doc + ">";
  return doc.substr(from + open.size(), to - from - open.size());
}

Grid exampleGrid() {
  Grid g(3);
  g.setCell(0, 0, "Имя файла");
  g.setCell(1, 0, "Место съемки");
  g.setCell(2, 0, "Описание фотографии");
  g.setCell(1, 1, "Информация:");
  g.setCell(0, 2, "00000-00000.jpg");
  g.setCell(1, 2, "Москва");
  g.setCell(2, 2, "То же самое");
  return g;
}

const char* const kExample = kGridXmlExample;

const char* const kEmpty =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<CONFIG>\n"
    "  <grid version=\"3\">\n"
    "    <saveoptions create=\"False\" content=\"True\" position=\"False\"/>\n"
    "  </grid>\n"
    "</CONFIG>\n";

TEST(GridXml, ExampleComesOutByteForByte) { EXPECT_EQ(gridXml(exampleGrid()), kExample); }

// The row count does not show: two rows and fifty rows without text give the same document.
TEST(GridXml, AllCellsEmptyGivesSixLinesWithoutContent) {
  EXPECT_EQ(gridXml(Grid(2)), kEmpty);
  Grid big(50);
  EXPECT_EQ(gridXml(big), kEmpty);
}

TEST(GridXml, TenAndMoreCellsAreNumberedWithoutLeadingZeros) {
  // 4 rows x 3 columns, all filled: column 0 gives cell1-4, column 1 cell5-8, column 2 cell9-12.
  Grid g(4);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) g.setCell(c, r, "r" + std::to_string(r) + "c" + std::to_string(c));
  const std::string doc = gridXml(g);
  EXPECT_NE(doc.find("      <cells cellcount=\"12\">\n"), std::string::npos);
  EXPECT_NE(doc.find("\n        <cell9 row=\"0\" text=\"r0c2\" column=\"2\"/>\n"
                     "        <cell10 row=\"1\" text=\"r1c2\" column=\"2\"/>\n"
                     "        <cell11 row=\"2\" text=\"r2c2\" column=\"2\"/>\n"
                     "        <cell12 row=\"3\" text=\"r3c2\" column=\"2\"/>\n"
                     "      </cells>\n"),
            std::string::npos)
      << doc;
  // Numbering starts at 1 and ends at the count, 12.
  EXPECT_EQ(doc.find("cell0"), std::string::npos);
  EXPECT_EQ(doc.find("cell13"), std::string::npos);
}

TEST(GridXml, SpecialCharactersAreReplacedAndOthersKept) {
  // Tab, LF and CR become character references, which survive the attribute-value normalization
  // that would turn them into spaces. An existing entity is escaped again, and the apostrophe
  // stays because the value is in double quotes.
  const struct {
    std::string text, written;
  } cases[] = {
      {"\"", "&quot;"},
      {"&", "&amp;"},
      {"<", "&lt;"},
      {">", "&gt;"},
      {"\t", "&#x9;"},
      {"\n", "&#xA;"},
      {"\r", "&#xD;"},
      {"a\r\nb", "a&#xD;&#xA;b"},
      {"&amp;", "&amp;amp;"},
      {"<a href=\"x\">", "&lt;a href=&quot;x&quot;&gt;"},
      {"it's", "it's"},
      {"\x7f", "\x7f"},
      {"Ёж € \xF0\x9F\x98\x80", "Ёж € \xF0\x9F\x98\x80"},
      {"\xC2\x85", "\xC2\x85"},  // a C1 control is non-ASCII, so it stays
  };
  for (const auto& c : cases) EXPECT_EQ(writtenText(c.text), c.written) << c.text;
}

TEST(GridXml, EachUndecodableSequenceBecomesOneQuestionMark) {
  // A valid but truncated start of a sequence becomes one mark. Each byte that cannot begin or
  // continue a sequence gets its own mark, so the surrogate's three bytes give three marks and the
  // out-of-range sequence's four give four.
  const struct {
    std::string text, written;
  } cases[] = {
      {"\xff", "?"},
      {"a\xC3", "a?"},               // cut short at the end
      {"\xE2\x82x", "?x"},           // cut short before an ASCII byte: one mark for both
      {"\xF0\x9F\x98", "?"},         // a four-byte sequence missing its last byte
      {"\x80\x80", "??"},            // stray continuation bytes, one mark each
      {"\xC0\xAF", "??"},            // overlong: C0 never starts a sequence
      {"\xED\xA0\x80", "???"},       // a surrogate is not a character
      {"\xF4\x90\x80\x80", "????"},  // above U+10FFFF
      {"Ж\xffЖ", "Ж?Ж"},
  };
  for (const auto& c : cases) EXPECT_EQ(writtenText(c.text), c.written) << c.text;
}

TEST(GridXml, ControlCharactersAreIllegal) {
  // Codes 1 to 31, except tab, LF and CR.
  for (int code = 1; code < 32; ++code) {
    if (code == 9 || code == 10 || code == 13) continue;
    Grid g = exampleGrid();
    g.setCell(2, 2, "ok" + std::string(1, static_cast<char>(code)) + "ok");
    try {
      gridXml(g);
      ADD_FAILURE() << "no error for code " << code;
    } catch (const core::XmlError& e) {
      EXPECT_STREQ(e.what(), "Illegal character") << code;
    }
  }
}

TEST(GridXml, IllegalCharacterTouchesNoFile) {
  testing_support::TempDir dir;
  const std::string path = dir / "inv.xml";
  Grid bad = exampleGrid();
  bad.setCell(1, 2, "\x01");

  // The error comes before the file is opened: no file is created, and an older file keeps its
  // bytes.
  EXPECT_THROW(core::writeGridXml(bad, path), core::XmlError);
  EXPECT_FALSE(testing_support::exists(path));

  testing_support::writeFile(path, "older file");
  EXPECT_THROW(core::writeGridXml(bad, path), core::XmlError);
  EXPECT_EQ(testing_support::readFile(path), "older file");
}

TEST(GridXml, WriteReplacesAnOlderFileWhole) {
  testing_support::TempDir dir;
  const std::string path = dir / "inv.xml";
  // The older file is longer than either output, so any leftover tail would show.
  testing_support::writeFile(path, std::string(5000, 'x'));
  core::writeGridXml(exampleGrid(), path);
  EXPECT_EQ(testing_support::readFile(path), kExample);
  core::writeGridXml(Grid(2), path);
  EXPECT_EQ(testing_support::readFile(path), kEmpty);
}

}  // namespace
