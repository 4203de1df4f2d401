/*
 * Tests the line readers against one rule: LF, CR and CR LF each end a line, a last line without
 * an end still counts, and NUL bytes stay in the line. LineSplitter splits text in memory and
 * LineReader reads a file through a buffer. Both are compared with referenceLines, including on a
 * file of several megabytes that puts line ends on buffer boundaries. readWholeFile must return a
 * file's bytes unchanged, and both file readers must report a missing file or a folder with the
 * same IoError messages.
 */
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
  // Calls next until atEnd, so an empty input gives no lines.
  for (core::LineSplitter s(data); !s.atEnd();) lines.emplace_back(s.next());
  return lines;
}

std::vector<std::string> readAll(const std::string& path) {
  std::vector<std::string> lines;
  for (core::LineReader r(path); !r.atEnd();) lines.emplace_back(r.next());
  return lines;
}

// The rule spelled out byte by byte, to check the buffered readers against.
std::vector<std::string> referenceLines(const std::string& data) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i] != '\n' && data[i] != '\r') {
      line += data[i];
      continue;
    }
    // A CR followed by LF is one line end, so the LF is skipped; LF followed by CR stays two ends.
    if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
    lines.push_back(line);
    line.clear();
  }
  // Only unterminated trailing text makes a final line: empty data gives no lines, and "a\n" gives
  // just "a".
  if (!data.empty() && data.back() != '\n' && data.back() != '\r') lines.push_back(line);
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
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.data));
    EXPECT_EQ(referenceLines(c.data), c.lines);
    // Each case is checked three ways: by the reference rule itself, by the splitter over memory,
    // and by the reader over the same bytes written to a file.
    EXPECT_EQ(splitAll(c.data), c.lines);
    testing_support::writeFile(dir / "f", c.data);
    EXPECT_EQ(readAll(dir / "f"), c.lines);
  }
}

// Where two long line lists first differ, so a failure prints a line rather than megabytes.
std::string firstDifference(const std::vector<std::string>& got,
                            const std::vector<std::string>& want) {
  for (size_t i = 0; i < got.size() && i < want.size(); ++i)
    if (got[i] != want[i]) return "line " + std::to_string(i);
  // Equal prefixes of different lengths are reported by their sizes; "" means the lists agree.
  if (got.size() != want.size())
    return std::to_string(got.size()) + " lines, not " + std::to_string(want.size());
  return "";
}

TEST(LineReader, LineEndsAcrossBufferBoundaries) {
  // Large enough for many refills, with line ends of every kind at every offset near the
  // refill points and lines longer than any buffer.
  std::string data;
  const char* ends[] = {"\n", "\r", "\r\n", "\n\r", "\r\r\n"};
  for (int i = 0; data.size() < 3 * 1024 * 1024; ++i) {
    // Line lengths run from 0 to 299, the letter cycles through the alphabet, and the five line
    // ends take turns.
    data.append(static_cast<size_t>(i * 7919 % 300), static_cast<char>('a' + i % 26));
    data += ends[i % 5];
    // Every 997th step, starting with the first, adds a run of at least 700 KiB of L at the start
    // of the next line.
    if (i % 997 == 0) data.append(700 * 1024 + i, 'L');
  }
  TempDir dir;
  // Reading works in pieces of a power of two; put a CR LF across each such boundary near the
  // start.
  for (size_t piece = 4096; piece <= 1024 * 1024; piece *= 2)
    for (size_t before : {piece - 2, piece - 1, piece}) {
      SCOPED_TRACE(before);
      // With before at piece - 2, piece - 1 and piece, the CR and LF fall both before the
      // boundary, on either side of it, and both after it.
      const std::string file = std::string(before, 'a') + "\r\nb\r\n";
      testing_support::writeFile(dir / "edge", file);
      EXPECT_EQ(readAll(dir / "edge"), (std::vector<std::string>{std::string(before, 'a'), "b"}));
    }
  // The tails add nothing, a lone CR, a CR LF, or an unterminated line.
  for (const char* tail : {"", "\r", "\r\n", "x"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(tail)));
    const std::string file = data + tail;
    const std::vector<std::string> want = referenceLines(file);
    testing_support::writeFile(dir / "big", file);
    EXPECT_EQ(firstDifference(readAll(dir / "big"), want), "");
    EXPECT_EQ(firstDifference(splitAll(file), want), "");
  }
}

TEST(LineReader, ReportsTheSameFailuresAsReadWholeFile) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
  for (const auto& [path, message] :
       {std::pair{dir / "missing", "File not found"}, std::pair{dir / "folder", "Access denied"}}) {
    SCOPED_TRACE(path);
    try {
      // The failure must show at construction, before any call to next.
      core::LineReader r(path);
      ADD_FAILURE() << "no error";
    } catch (const core::IoError& e) {
      EXPECT_STREQ(e.what(), message);
    }
  }
}

TEST(LineReader, NoticesNulBytes) {
  TempDir dir;
  testing_support::writeFile(dir / "f", std::string("a\nb\0c\nd\n", 8));
  core::LineReader r(dir / "f");
  EXPECT_EQ(r.next(), "a");
  EXPECT_TRUE(r.sawNul());  // the whole small file is in the first read
  // The NUL stays inside the line as an ordinary byte.
  EXPECT_EQ(r.next(), std::string_view("b\0c", 3));
  testing_support::writeFile(dir / "g", "a\nb\n");
  core::LineReader clean(dir / "g");
  while (!clean.atEnd()) clean.next();
  // A file with no NUL leaves the flag clear even after every line has been read.
  EXPECT_FALSE(clean.sawNul());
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
  // A million bytes in which CR is the only line end.
  for (int i = 0; i < 200000; ++i) data += "line\r";
  size_t count = 0;
  for (core::LineSplitter s(data); !s.atEnd(); ++count) ASSERT_EQ(s.next(), "line");
  EXPECT_EQ(count, 200000u);
}

TEST(ReadWholeFile, ReturnsEveryByte) {
  TempDir dir;
  std::string bytes("\xEF\xBB\xBF\r\n\0\xFF", 7);
  // Casting i * 7 to char runs through many byte values, including NUL and bytes above 0x7F.
  for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(i * 7);
  testing_support::writeFile(dir / "f", bytes);
  EXPECT_EQ(core::readWholeFile(dir / "f"), bytes);
  testing_support::writeFile(dir / "empty", "");
  // An empty file yields an empty string, not an error.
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
  // Mode 0200 lets the owner write but not read; the child returns 0 on Access denied, 1 if the
  // read succeeds and 2 for another message.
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
