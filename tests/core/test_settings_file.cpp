/*
 * Checks the settings file. formatSettings writes "+" or "-", two integers and two paths, each on
 * a line ended by LF, and writeSettings stores exactly that text. readSettingsLines returns five
 * raw text lines, whichever line ends the file uses. Failures come out as IoError with a short
 * message, and archivedSettingsName builds a file name from a year, a month and a day.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/settings_file.h"
#include "test_support.h"

namespace {

using Lines = std::vector<std::string>;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

// Returns the IoError message, or "no error" when the read succeeds; any other exception passes
// through to the test.
std::string ioErrorOf(const std::string& path) {
  try {
    core::readSettingsLines(path);
  } catch (const core::IoError& e) {
    return e.what();
  }
  return "no error";
}

TEST(SettingsFile, FormatIsFiveLinesEachEndedByLineFeed) {
  EXPECT_EQ(core::formatSettings({true, 2, 15, "/home/u/Фото/", "/home/u/Фото/metadata"}),
            "+\n2\n15\n/home/u/Фото/\n/home/u/Фото/metadata\n");
  EXPECT_EQ(core::formatSettings({false, -3, 0, "", ""}), "-\n-3\n0\n\n\n");
}

TEST(SettingsFile, WhatIsWrittenIsReadBack) {
  // -2147483647 - 1 spells the smallest int, because the literal 2147483648 does not fit in int.
  const core::Settings cases[] = {
      {true, 1, 2, "/home/u/Фото/", "/home/u/Фото/metadata.333"},
      {false, -2147483647 - 1, 2147483647, "каталог с фото не указан", "имя не указано"},
  };
  TempDir dir;
  const std::string path = dir / core::kSettingsFileName;
  writeFile(path, std::string(1000, 'z'));  // an older, longer file leaves nothing behind
  for (const auto& s : cases) {
    core::writeSettings(path, s);
    EXPECT_EQ(readFile(path), core::formatSettings(s));
    // The lines come back as text, not as values, so col and row are compared as their decimal
    // strings.
    EXPECT_EQ(core::readSettingsLines(path),
              (Lines{s.photoDisplay ? "+" : "-", std::to_string(s.col), std::to_string(s.row),
                     s.photoFolder, s.inventoryBase}));
  }
}

// "\n\r" counts as two line ends. A short file is padded with empty lines, a long one is cut after
// its fifth line, and blanks stay where they are.
TEST(SettingsFile, ReadsExactlyFiveLinesWhateverTheLineEnds) {
  const struct {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"+\r1\r2\r/f/\r/b\r", {"+", "1", "2", "/f/", "/b"}},
      {"+\r\n1\r\n2\r\n/f/\r\n/b\r\n", {"+", "1", "2", "/f/", "/b"}},
      {"+\n1\r2\r\n/f/\n/b", {"+", "1", "2", "/f/", "/b"}},
      {"a\r\n\r\nb\n\rc", {"a", "", "b", "", "c"}},
      {"+\n7\n", {"+", "7", "", "", ""}},
      {"", {"", "", "", "", ""}},
      {"1\n2\n3\n4\n5\n6\n7\n", {"1", "2", "3", "4", "5"}},
      {"+ \n 7\n-3 \n", {"+ ", " 7", "-3 ", "", ""}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    writeFile(dir / "s.ini", c.bytes);
    EXPECT_EQ(core::readSettingsLines(dir / "s.ini"), c.lines) << c.bytes;
  }
}

TEST(SettingsFile, ReadFailuresAreFileErrors) {
  TempDir dir;
  EXPECT_EQ(ioErrorOf(dir / "missing.ini"), "File not found");
  mkdir((dir / "folder.ini").c_str(), 0755);
  EXPECT_EQ(ioErrorOf(dir / "folder.ini"), "Access denied");
  writeFile(dir / "locked.ini", "+\n1\n2\n/f/\n/b\n");
  chmod((dir / "locked.ini").c_str(), 0);
  // Mode 0 stops only an unprivileged reader, so the check runs in such a child, which returns 0
  // when the message matches.
  EXPECT_EQ(testing_support::runUnprivileged(
                [&] { return ioErrorOf(dir / "locked.ini") == "Access denied" ? 0 : 1; }),
            0);
}

TEST(SettingsFile, UnwritableFolderIsAccessDenied) {
  TempDir dir;
  mkdir((dir / "ro").c_str(), 0555);
  const int rc = testing_support::runUnprivileged([&] {
    try {
      // Default settings are written into the read-only folder; the child returns 1 if nothing is
      // thrown and 2 for a different message.
      core::writeSettings(dir / "ro/img-vantorel.ini", {});
    } catch (const core::IoError& e) {
      return std::string(e.what()) == "Access denied" ? 0 : 2;
    }
    return 1;
  });
  EXPECT_EQ(rc, 0);
}

TEST(SettingsFile, ArchivedNameCarriesTheDate) {
  const struct {
    int y, m, d;
    const char* name;
  } cases[] = {
      {2013, 3, 5, "img-vantorel_5-3-13.ini"},   {2009, 12, 14, "img-vantorel_14-12-09.ini"},
      {2000, 1, 1, "img-vantorel_1-1-00.ini"},   {2024, 10, 31, "img-vantorel_31-10-24.ini"},
      {1999, 7, 20, "img-vantorel_20-7-99.ini"}, {2105, 2, 28, "img-vantorel_28-2-05.ini"},
  };
  // Day and month are not padded, and the year keeps only its last two digits, padded to two: year
  // 2105, month 2, day 28 gives "28-2-05".
  for (const auto& c : cases) EXPECT_EQ(core::archivedSettingsName(c.y, c.m, c.d), c.name);
}

}  // namespace
