#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../described_grid.h"
#include "core/grid.h"
#include "core/search.h"

namespace {

// The file names, places, info text and titles hold texts that must never be found.
core::Grid gridOf(const std::vector<std::string>& descriptions) {
  return describedGrid(
      descriptions, "Архив Кремль", [](int i) { return "Tula" + std::to_string(i) + ".jpg"; },
      "Ока");
}

TEST(FindNextDescription, MatchesBytesWithOnlyAsciiCaseIgnored) {
  const core::Grid g = gridOf({"", "Вид на Kremlin вечером", "дом у реки", "Дом у реки", "сад"});
  struct Case {
    const char* text;
    int start;
    int hit;
  };
  const Case cases[] = {
      {"KREMLIN", 0, 1},    {"kReMlIn", 0, 1},
      {"Дом", 0, 3},  // Cyrillic capitals count
      {"дом", 0, 2},        {"ДОМ", 0, -1},
      {"вечером ", 0, -1},  // a trailing space is a character like any other
      {"на Kremlin", 0, 1}, {"Вид на Kremlin вечером!", 0, -1},
      {"", 0, -1},      // an empty text occurs nowhere
      {"Tula", 0, -1},  // file names, places, the info text and the titles are not searched
      {"Ока", 0, -1},       {"Архив", 0, -1},
      {"Описание", 0, -1},  {"реки", 0, 2},
      {"реки", 2, 2},                         // the start row itself is examined
      {"реки", 3, 3},       {"реки", 4, -1},  // no wrap-around
      {"сад", 4, 4},                          // the last data row
      {"сад", 5, -1},                         // just beyond it
      {"сад", 1000, -1},    {"сад", -7, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.start));
    EXPECT_EQ(core::findNextDescription(g, c.text, c.start), c.hit);
  }
}

TEST(FindNextDescription, WalksTheHitsOneByOne) {
  const core::Grid g = gridOf({"Море", "горы", "море и горы", "лес", "МОРЕ"});
  std::vector<int> hits;
  for (int start = 0, hit; (hit = core::findNextDescription(g, "горы", start)) >= 0;)
    hits.push_back(hit), start = hit + 1;
  EXPECT_EQ(hits, (std::vector<int>{1, 2}));
}

TEST(FindNextDescription, GridWithoutDataRowsFindsNothing) {
  EXPECT_EQ(core::findNextDescription(gridOf({}), "Архив", 0), -1);
  EXPECT_EQ(core::findNextDescription(core::Grid(0), "x", 0), -1);
}

TEST(AsciiLower, ChangesOnlyTheLatinCapitals) {
  std::string out = "old";
  core::asciiLowerInto("AZaz@[`{ ÀÉ Ёж 09", out);
  EXPECT_EQ(out, "azaz@[`{ ÀÉ Ёж 09");
}

}  // namespace
