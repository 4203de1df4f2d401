#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/text_file.h"
#include "test_support.h"

namespace {

using testing_support::TempDir;

std::vector<std::string> splitAll(std::string_view data) {
  std::vector<std::string> lines;
  for (core::LineSplitter s(data); !s.atEnd();) lines.emplace_back(s.next());
  return lines;
}

TEST(LineSplitter, EndsLinesAtLfCrAndCrLf) {
  struct Case {
    std::string data;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"\n", {""}},
      {"\r\n", {""}},
      {"\r", {""}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},      // LF then CR: two line ends
      {"a\r\n\r\nb", {"a", "", "b"}},  // CR LF pairs stay pairs
      {"\r\r\n\n", {"", "", ""}},
      {"x\r\ny\rz\nw", {"x", "y", "z", "w"}},
      {std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.data));
    EXPECT_EQ(splitAll(c.data), c.lines);
  }
}

TEST(LineSplitter, GivesEmptyLinesOnceUsedUp) {
  core::LineSplitter s("a\n");
  EXPECT_EQ(s.next(), "a");
  EXPECT_TRUE(s.atEnd());
  EXPECT_EQ(s.next(), "");
  EXPECT_EQ(s.next(), "");
  EXPECT_TRUE(s.atEnd());
}

TEST(LineSplitter, LongCrOnlyDataSplitsInLinearTime) {
  // Quadratic rescans for the absent LF would take minutes here.
  std::string data;
  for (int i = 0; i < 200000; ++i) data += "line\r";
  size_t count = 0;
  for (core::LineSplitter s(data); !s.atEnd(); ++count) ASSERT_EQ(s.next(), "line");
  EXPECT_EQ(count, 200000u);
}

TEST(ReadWholeFile, ReturnsEveryByte) {
  TempDir dir;
  std::string bytes("\xEF\xBB\xBF\r\n\0\xFF", 7);
  for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(i * 7);
  testing_support::writeFile(dir / "f", bytes);
  EXPECT_EQ(core::readWholeFile(dir / "f"), bytes);
  testing_support::writeFile(dir / "empty", "");
  EXPECT_EQ(core::readWholeFile(dir / "empty"), "");
  // Reports a size of 0 although it has content.
  EXPECT_NE(core::readWholeFile("/proc/self/status").find("Pid:"), std::string::npos);
}

TEST(ReadWholeFile, ReportsFailuresWithTheirMessages) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
  struct Case {
    std::string path;
    const char* message;
  };
  const Case cases[] = {
      {dir / "missing", "File not found"},
      {dir / "no-such-folder/f", "File not found"},
      {dir / "folder", "Access denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      core::readWholeFile(c.path);
      ADD_FAILURE() << "no error";
    } catch (const core::IoError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(ReadWholeFile, UnreadableFileIsAccessDenied) {
  TempDir dir;
  const std::string path = dir / "secret";
  testing_support::writeFile(path, "x");
  ASSERT_EQ(chmod(path.c_str(), 0200), 0);
  const int rc = testing_support::runUnprivileged([&] {
    try {
      core::readWholeFile(path);
      return 1;
    } catch (const core::IoError& e) {
      return std::string(e.what()) == "Access denied" ? 0 : 2;
    }
  });
  EXPECT_EQ(rc, 0);
}

}  // namespace
