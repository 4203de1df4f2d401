/*
 * Checks the inventory files. saveInventory writes a grid to base + ".333" and then base + ".csv";
 * loadInventory reads the .333 file when an entry of that name exists and the CSV copy otherwise,
 * returning which one it used. The .333 form is a count line, one less than the number of rows,
 * followed by each cell on its own line, three per row; the CSV form quotes every cell. Tests
 * compare written bytes and round trips, and how the count line and CSV lines become rows. They
 * also check that failed loads leave the grid as it was, while a failed save stops at the failing
 * file.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/inventory_files.h"
#include "test_support.h"

namespace {

using core::Grid;
using core::GridRow;
using core::LoadedFrom;
using testing_support::exists;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

using Rows = std::vector<GridRow>;

Grid gridOf(const Rows& rows) {
  Grid g(static_cast<int>(rows.size()));
  g.mutableRows() = rows;
  return g;
}

// A grid whose content no load produces, to tell "unchanged" apart.
const Rows kBefore = {{"old0", "old1", "old2"}, {"", "Информация:", "old info"}, {"a", "b", "c"}};

const Rows kExample = {
    {"Имя файла", "Место съемки", "Описание фотографии"},
    {"", "Информация:", "Архив 1985"},
    {"00000-00000.jpg", "Москва", "То же самое"},
};

using testing_support::devFullIntact;
using testing_support::entries;

// Returns the message of an E thrown by the load, or "" when the load succeeds; an exception of
// another type is not caught here and fails the test.
template <class E = core::Error>
std::string loadFailure(Grid& grid, const std::string& base) {
  try {
    core::loadInventory(grid, base);
  } catch (const E& e) {
    return e.what();
  }
  return "";
}

// The same for saves, catching only IoError.
std::string saveFailure(const Grid& grid, const std::string& base) {
  try {
    core::saveInventory(grid, base);
  } catch (const core::IoError& e) {
    return e.what();
  }
  return "";
}

TEST(InventoryFiles, WorkedExampleIsWrittenByteForByte) {
  TempDir dir;
  const Grid grid = gridOf(kExample);
  const std::string expected333 =
      "2\nИмя файла\nМесто съемки\nОписание фотографии\n\nИнформация:\nАрхив 1985\n"
      "00000-00000.jpg\nМосква\nТо же самое\n";
  const std::string expectedCsv =
      "\"Имя файла\",\"Место съемки\",\"Описание фотографии\"\n"
      "\"\",\"Информация:\",\"Архив 1985\"\n"
      "\"00000-00000.jpg\",\"Москва\",\"То же самое\"\n";
  EXPECT_EQ(core::format333(grid), expected333);
  EXPECT_EQ(core::formatCsv(grid), expectedCsv);
  core::saveInventory(grid, dir / "inv");
  EXPECT_EQ(readFile(dir / "inv.333"), expected333);
  EXPECT_EQ(readFile(dir / "inv.csv"), expectedCsv);
  // Only the two files remain, so no temporary name is left over.
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"inv.333", "inv.csv"}));
}

TEST(InventoryFiles, TitleAndInfoRowsOnly) {
  TempDir dir;
  const Rows rows = {{"T0", "T1", "T2"}, {"", "Информация:", ""}};
  core::saveInventory(gridOf(rows), dir / "inv");
  // Two rows give the count 1.
  EXPECT_EQ(readFile(dir / "inv.333"), "1\nT0\nT1\nT2\n\nИнформация:\n\n");
  EXPECT_EQ(readFile(dir / "inv.csv"), "\"T0\",\"T1\",\"T2\"\n\"\",\"Информация:\",\"\"\n");
  Grid grid = gridOf(kBefore);
  EXPECT_EQ(core::loadInventory(grid, dir / "inv"), LoadedFrom::Inventory);
  EXPECT_EQ(grid.rows(), rows);
  unlink((dir / "inv.333").c_str());
  grid = gridOf(kBefore);
  // With the .333 file gone, the same rows come back from the CSV copy.
  EXPECT_EQ(core::loadInventory(grid, dir / "inv"), LoadedFrom::Csv);
  EXPECT_EQ(grid.rows(), rows);
}

TEST(SplitCsvLine, FollowsTheSplitRule) {
  struct Case {
    std::string line;
    GridRow cells;
  };
  // The table pins results beyond ordinary CSV. One field lands in the third cell, and two fields
  // fill the first and third. A comma inside the first quoted cell splits there and keeps its
  // quote. The unquoted third fields "AB" and "я" come out empty, while "abc" is kept.
  const Case cases[] = {
      {"\"Имя файла\",\"Место съемки\",\"Описание фотографии\"",
       {"Имя файла", "Место съемки", "Описание фотографии"}},
      {"\"\",\"Информация:\",\"\"", {"", "Информация:", ""}},
      {"00000-00000.jpg,Москва,То же самое", {"00000-00000.jpg", "Москва", "То же самое"}},
      {"00000-00000.jpg,Москва,AB", {"00000-00000.jpg", "Москва", ""}},
      {"00000-00000.jpg,Москва,я", {"00000-00000.jpg", "Москва", ""}},
      {"\"A\",\"B\",\"C,D\"", {"A", "B", "C,D"}},
      {"\"A\",\"B\",\"CD", {"A", "B", "C"}},
      {"\"A,B\",\"C\",\"D\"", {"\"A", "", "C\",\"D"}},
      {"\"A\",\"B\"", {"A", "", "B"}},
      {"То же самое", {"", "", "То же самое"}},
      {"", {"", "", ""}},
      // The corners of the rule: a comma first, a quote just before the first comma.
      {",x,abc", {"", "x", "abc"}},
      {"\",\",abc", {"", "", "abc"}},
      {"x\",y,abc", {"", "y", "abc"}},
      {"\"\"\"q\"\",r,ABC", {"\"\"q\"", "r", "ABC"}},
      {"a,b,abc", {"a", "b", "abc"}},
      {"a,b,\"\"", {"a", "b", ""}},
      {"a,b,\"x\"y\"", {"a", "b", "x\"y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(core::splitCsvLine(c.line), c.cells);
  }
}

TEST(InventoryFiles, SaveThenLoadGivesTheGridBack) {
  // Leading and trailing blanks, quotes and commas must all come back unchanged through either
  // file.
  const Rows awkward = {
      {"Имя файла", "Место съемки", "Описание фотографии"},
      {"", "Информация:", "  blanks at either end  "},
      {"a\"b.jpg", "\"quoted\"", "comma, and \"quotes\", here"},
      {"", "", ""},
      {" x.jpg", "place ", "\"\""},
      {"y.jpg", "", "ends with a comma,"},
  };
  TempDir dir;
  for (bool throughCsv : {false, true}) {
    SCOPED_TRACE(throughCsv ? "csv" : "333");
    core::saveInventory(gridOf(awkward), dir / "inv");
    if (throughCsv) {
      // Removing the .333 file makes the load take the CSV copy.
      ASSERT_EQ(unlink((dir / "inv.333").c_str()), 0);
    }
    Grid grid = gridOf(kBefore);
    EXPECT_EQ(core::loadInventory(grid, dir / "inv"),
              throughCsv ? LoadedFrom::Csv : LoadedFrom::Inventory);
    EXPECT_EQ(grid.rows(), awkward);
  }
}

TEST(InventoryFiles, BytesThatAreNotUtf8SurviveThe333File) {
  // Invalid UTF-8 and control bytes must be kept as they are through the .333 file.
  const Rows rows = {
      {"\xFF\xFE", "\xC0\x80", "\x80\x81\x82 \xD0"},
      {"\xEF\xBB\xBF", "Информация:", "\xF5\x8F\xBF\xBF"},
      {"\x01\x7F.jpg", "\xE2\x82", ",\",\""},
  };
  TempDir dir;
  core::saveInventory(gridOf(rows), dir / "inv");
  // A default grid is enough, since the load replaces every row.
  Grid grid;
  core::loadInventory(grid, dir / "inv");
  EXPECT_EQ(grid.rows(), rows);
}

TEST(InventoryFiles, LineEndsInsideCellsAreWrittenAsOneBlank) {
  const Rows rows = {
      {"t0", "t1", "t2"},
      {"", "Информация:", "one\r\ntwo\rthree\nfour\n\nfive\r\r\n"},
      {"a\nb.jpg", "c\rd", "e"},
  };
  // Each line end becomes one blank, whether CR LF, CR or LF: two LFs give two blanks, and the
  // closing CR then CR LF give two.
  const Rows written = {
      {"t0", "t1", "t2"},
      {"", "Информация:", "one two three four  five  "},
      {"a b.jpg", "c d", "e"},
  };
  const Grid grid = gridOf(rows);
  EXPECT_EQ(core::format333(grid), core::format333(gridOf(written)));
  EXPECT_EQ(core::formatCsv(grid), core::formatCsv(gridOf(written)));
  // Formatting leaves the grid's own cells untouched.
  EXPECT_EQ(grid.rows(), rows);
}

TEST(InventoryFiles, Loads333WithAnyLineEnds) {
  const Rows rows = {{"t0", "t1", "t2"}, {"", "i1", "i2"}, {"f", "", "d"}};
  // LF, CR LF and CR, each with and without a final line end, then all three mixed in one file.
  const char* files[] = {
      "2\nt0\nt1\nt2\n\ni1\ni2\nf\n\nd\n",
      "2\nt0\nt1\nt2\n\ni1\ni2\nf\n\nd",
      "2\r\nt0\r\nt1\r\nt2\r\n\r\ni1\r\ni2\r\nf\r\n\r\nd\r\n",
      "2\r\nt0\r\nt1\r\nt2\r\n\r\ni1\r\ni2\r\nf\r\n\r\nd",
      "2\rt0\rt1\rt2\r\ri1\ri2\rf\r\rd\r",
      "2\rt0\rt1\rt2\r\ri1\ri2\rf\r\rd",
      "2\nt0\r\nt1\rt2\n\r\ni1\ri2\nf\r\rd",
  };
  TempDir dir;
  for (const char* file : files) {
    SCOPED_TRACE(testing::PrintToString(std::string(file)));
    writeFile(dir / "inv.333", file);
    Grid grid = gridOf(kBefore);
    core::loadInventory(grid, dir / "inv");
    EXPECT_EQ(grid.rows(), rows);
  }
}

TEST(InventoryFiles, CountLineDecidesTheRows) {
  struct Case {
    const char* name;
    std::string file;
    Rows rows;
  };
  // Count 0 gives one row. Count 3 with seven cells gives a third row padded to three cells and a
  // fourth left empty. Lines beyond the count are ignored, and leading blanks and a plus sign are
  // accepted. A negative count gives two empty rows and reads no cells.
  const Case cases[] = {
      {"zero", "0\nA\nB\nC\nnot read\n", {{"A", "B", "C"}}},
      {"more than present",
       "3\na\nb\nc\nd\ne\nf\ng",
       {{"a", "b", "c"}, {"d", "e", "f"}, {"g", "", ""}, {}}},
      {"fewer than present", "1\na\nb\nc\nd\ne\nf\ng\nh\ni\n", {{"a", "b", "c"}, {"d", "e", "f"}}},
      {"no cells", "1", {{}, {}}},
      {"blanks and sign", " \t+1\na\nb\nc\nd\ne\nf\n", {{"a", "b", "c"}, {"d", "e", "f"}}},
      {"below zero", "-1\na\nb\nc\n", {{}, {}}},
      {"far below zero", "-2147483648\n", {{}, {}}},
      // The grid holds a cell up to its first NUL byte.
      {"NUL in a cell", std::string("0\na\0b\n\0\nc\n", 11), {{"a", "", "c"}}},
      {"NUL, then fewer lines than counted", std::string("0\n\0", 3), {{"", "", ""}}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir / "inv.333", c.file);
    Grid grid = gridOf(kBefore);
    EXPECT_EQ(core::loadInventory(grid, dir / "inv"), LoadedFrom::Inventory);
    EXPECT_EQ(grid.rows(), c.rows);
  }
}

TEST(InventoryFiles, BadCountLineIsAConversionErrorAndLeavesTheGrid) {
  struct Case {
    std::string file;
    std::string line;
  };
  // A trailing blank, a letter, a byte-order mark and 2147483648 (one above the largest int) are
  // all refused, though leading blanks and -2147483648 pass. An empty file quotes an empty line.
  const Case cases[] = {
      {"", ""},
      {"\nA\nB\n", ""},
      {"two\nA\n", "two"},
      {"2 \nA\n", "2 "},
      {"2x\nA\n", "2x"},
      {"\xEF\xBB\xBF"
       "2\nA\n",
       "\xEF\xBB\xBF"
       "2"},
      {"2147483648\n", "2147483648"},
  };
  TempDir dir;
  // The CSV copy would load cleanly, so a refused count line shows that no fallback happened.
  writeFile(dir / "inv.csv", "\"a\",\"b\",\"c\"\n");  // never tried
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.file));
    writeFile(dir / "inv.333", c.file);
    Grid grid = gridOf(kBefore);
    // The message quotes the count line as read.
    EXPECT_EQ(loadFailure<core::ConvertError>(grid, dir / "inv"),
              "\"" + c.line + "\" is an invalid integer");
    EXPECT_EQ(grid.rows(), kBefore);
  }
}

TEST(InventoryFiles, CountAboveTheLimitIsRefusedBeforeTheGridIsSized) {
  TempDir dir;
  writeFile(dir / "inv.333", " 1000001\na\n");
  Grid grid = gridOf(kBefore);
  // 1000001 is refused before the grid is resized, and the message quotes the line with its
  // leading blank.
  EXPECT_EQ(loadFailure(grid, dir / "inv"), "\" 1000001\" exceeds the limit of 1000000 rows");
  EXPECT_EQ(grid.rows(), kBefore);
  // Leading blanks may be tabs and many: the message shows them and stays short.
  writeFile(dir / "inv.333", std::string(300, '\t') + "1000001\na\n");
  const std::string message = loadFailure(grid, dir / "inv");
  // After the opening quote, the tabs are shown as U+2409, so the first 4 bytes are the quote plus
  // that 3-byte character; the long run is cut short with an ellipsis.
  EXPECT_EQ(message.substr(0, 4), "\"\u2409");
  EXPECT_NE(message.find("\u2026"), std::string::npos);
  EXPECT_LT(message.size(), 800u);
  EXPECT_EQ(grid.rows(), kBefore);

  // The limit itself is accepted: count 1000000 gives 1000001 rows, with the single cell in the
  // first row and the last row empty.
  writeFile(dir / "inv.333", "1000000\na\n");
  core::loadInventory(grid, dir / "inv");
  EXPECT_EQ(grid.rowCount(), 1000001);
  EXPECT_EQ(grid.rowAt(0), (GridRow{"a", "", ""}));
  EXPECT_EQ(grid.rowAt(1000000), GridRow{});
}

TEST(InventoryFiles, CsvLinesBecomeRows) {
  struct Case {
    const char* name;
    std::string file;
    Rows rows;
  };
  // Each line is a row, and an empty line gives an empty row. CR LF and bare CR end lines too, and
  // a line without quotes is split as well. An empty file gives two empty rows.
  const Case cases[] = {
      {"final line end",
       "\"a\",\"b\",\"c\"\n\"d\",\"e\",\"f\"\n",
       {{"a", "b", "c"}, {"d", "e", "f"}}},
      {"no final line end",
       "\"a\",\"b\",\"c\"\n\"d\",\"e\",\"f\"",
       {{"a", "b", "c"}, {"d", "e", "f"}}},
      {"CR LF",
       "\"a\",\"b\",\"c\"\r\n\r\n\"d\",\"e\",\"f\"\r\n",
       {{"a", "b", "c"}, {}, {"d", "e", "f"}}},
      {"CR", "\"a\",\"b\",\"c\"\r\r\"d\",\"e\",\"f\"\r", {{"a", "b", "c"}, {}, {"d", "e", "f"}}},
      {"no header lines", "x.jpg,Москва,Описание\n", {{"x.jpg", "Москва", "Описание"}}},
      {"no lines", "", {{}, {}}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir / "inv.csv", c.file);
    Grid grid = gridOf(kBefore);
    EXPECT_EQ(core::loadInventory(grid, dir / "inv"), LoadedFrom::Csv);
    EXPECT_EQ(grid.rows(), c.rows);
  }
}

TEST(InventoryFiles, The333FileWinsWheneverAnEntryOfThatNameExists) {
  TempDir dir;
  writeFile(dir / "inv.333", "0\nfrom\nthe\n333\n");
  writeFile(dir / "inv.csv", "\"from\",\"the\",\"csv\"\n");
  Grid grid = gridOf(kBefore);
  EXPECT_EQ(core::loadInventory(grid, dir / "inv"), LoadedFrom::Inventory);
  EXPECT_EQ(grid.rows(), (Rows{{"from", "the", "333"}}));

  // Never falls back to the CSV copy, even when the entry cannot be read.
  unlink((dir / "inv.333").c_str());
  // A folder named inv.333 exists but cannot be read as a file, which gives Access denied.
  ASSERT_EQ(mkdir((dir / "inv.333").c_str(), 0755), 0);
  grid = gridOf(kBefore);
  EXPECT_EQ(loadFailure<core::IoError>(grid, dir / "inv"), "Access denied");
  EXPECT_EQ(grid.rows(), kBefore);
}

TEST(InventoryFiles, LoadFailuresLeaveTheGrid) {
  TempDir dir;
  writeFile(dir / "locked.333", "0\na\nb\nc\n");
  writeFile(dir / "locked.csv", "\"a\",\"b\",\"c\"\n");
  writeFile(dir / "lockedcsv.csv", "\"a\",\"b\",\"c\"\n");
  // 0200 leaves the files writable but unreadable to the unprivileged run; root would read them
  // anyway.
  for (const char* f : {"locked.333", "lockedcsv.csv"})
    ASSERT_EQ(chmod((dir / f).c_str(), 0200), 0);
  ASSERT_EQ(mkdir((dir / "folder.csv").c_str(), 0755), 0);
  struct Case {
    const char* base;
    const char* message;
  };
  // "locked" has a readable CSV copy yet still fails, since its .333 entry exists. "folder" has
  // only a folder named folder.csv.
  const Case cases[] = {
      {"missing", "File not found"},  {"no-such-folder/inv", "File not found"},
      {"folder", "Access denied"},    {"locked", "Access denied"},
      {"lockedcsv", "Access denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    const int rc = testing_support::runUnprivileged([&] {
      Grid grid = gridOf(kBefore);
      if (loadFailure<core::IoError>(grid, dir / c.base) != c.message) return 1;
      // Returns 1 for a wrong or missing message, 2 when the grid changed, and 0 otherwise.
      return grid.rows() == kBefore ? 0 : 2;
    });
    EXPECT_EQ(rc, 0);
  }
}

TEST(InventoryFiles, LoadReplacesEveryRowWhateverTheGridHeld) {
  TempDir dir;
  core::saveInventory(gridOf(kExample), dir / "inv");
  Rows big(50, GridRow{"x", "y", "z"});
  // Zero, one and fifty rows before the load all end with exactly the saved rows.
  for (const Rows& start : {Rows{}, Rows{{"only", "one", "row"}}, big}) {
    Grid grid = gridOf(start);
    core::loadInventory(grid, dir / "inv");
    EXPECT_EQ(grid.rows(), kExample);
  }
}

TEST(InventoryFiles, FailedSaveStopsAtTheFailingFile) {
  TempDir dir;
  const Grid grid = gridOf(kExample);
  const std::string new333 = core::format333(grid);
  // Writes through a link to /dev/full fail with ENOSPC, reported as "Disk Full".
  ASSERT_EQ(symlink("/dev/full", (dir / "full333.333").c_str()), 0);
  writeFile(dir / "full333.csv", "previous csv\n");
  writeFile(dir / "fullcsv.333", "previous 333\n");
  ASSERT_EQ(symlink("/dev/full", (dir / "fullcsv.csv").c_str()), 0);
  ASSERT_EQ(mkdir((dir / "folder.333").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "foldercsv.csv").c_str(), 0755), 0);
  struct Case {
    std::string base;
    const char* message;
    std::string inventory;  // content afterwards; "" for none
    std::string csv;
  };
  // full333 fails on the .333 file and keeps the old CSV; fullcsv writes the .333 file, then fails
  // on the CSV. A folder in place of either file gives Access denied.
  const Case cases[] = {
      {"full333", "Disk Full", "", "previous csv\n"},
      {"fullcsv", "Disk Full", new333, ""},
      {"folder", "Access denied", "", ""},
      {"foldercsv", "Access denied", new333, ""},
      {"no-such-folder/inv", "File not found", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    EXPECT_EQ(saveFailure(grid, dir / c.base), c.message);
    const std::string inv = dir / (c.base + ".333"), csv = dir / (c.base + ".csv");
    if (!c.inventory.empty()) {
      EXPECT_EQ(readFile(inv), c.inventory);
    }
    if (!c.csv.empty()) {
      EXPECT_EQ(readFile(csv), c.csv);
    }
  }
  // The save stopped at folder.333, so no folder.csv was ever made.
  EXPECT_FALSE(exists(dir / "folder.csv"));
  EXPECT_TRUE(devFullIntact());
  // The links stay as they were and no temporary names remain.
  EXPECT_EQ(entries(dir.path()),
            (std::set<std::string>{"full333.333", "full333.csv", "fullcsv.333", "fullcsv.csv",
                                   "folder.333", "foldercsv.333", "foldercsv.csv"}));
}

TEST(InventoryFiles, WriteErrorDuringSaveLeavesThePreviousFilesWhole) {
  TempDir dir;
  writeFile(dir / "inv.333", "previous 333\n");
  writeFile(dir / "inv.csv", "previous csv\n");
  Rows rows = kExample;
  // 2000 rows make the files large enough for both limits to cut them.
  rows.resize(2000, GridRow{"00001.jpg", "Москва", std::string(100, 'd')});
  const Grid grid = gridOf(rows);
  // The second limit is exactly the .333 file's size; the CSV copy adds quotes and commas, so only
  // the CSV goes over it.
  for (rlim_t limit : {rlim_t{100}, static_cast<rlim_t>(core::format333(grid).size())}) {
    SCOPED_TRACE(limit);
    // The limit stops the first file, or lets it through and stops the CSV copy.
    const int rc = [&] {
      // Forked so that the file-size limit and the ignored signal stay in the child.
      const pid_t pid = fork();
      if (pid == 0) {
        // Going past RLIMIT_FSIZE raises SIGXFSZ, which would end the child; with the signal
        // ignored, the write fails with EFBIG instead, and the save must report that as "Disk
        // Full".
        signal(SIGXFSZ, SIG_IGN);
        const rlimit l{limit, limit};
        // Exits 3 if the limit cannot be set, 1 for any other message and 0 for "Disk Full".
        if (setrlimit(RLIMIT_FSIZE, &l) != 0) _exit(3);
        _exit(saveFailure(grid, dir / "inv") == "Disk Full" ? 0 : 1);
      }
      int status = 0;
      waitpid(pid, &status, 0);
      // Gives -1 if the child did not exit normally.
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }();
    EXPECT_EQ(rc, 0);
    // When the .333 file got through, it holds the new bytes while the CSV copy keeps the old
    // ones.
    EXPECT_EQ(readFile(dir / "inv.333"), limit == 100 ? "previous 333\n" : core::format333(grid));
    EXPECT_EQ(readFile(dir / "inv.csv"), "previous csv\n");
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"inv.333", "inv.csv"}));
  }
}

TEST(InventoryFiles, PathsLongerThan255BytesAreUsedWhole) {
  TempDir dir;
  std::string folder = dir.path();
  for (const char* part : {"Фотографии семьи Ивановых за много лет", "Альбом номер один"}) {
    for (int i = 0; i < 3; ++i) {
      // Three levels of each long Cyrillic name, two bytes per letter, push the path well past 255
      // bytes.
      folder += std::string(part) + std::to_string(i) + "/";
      ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    }
  }
  const std::string base = folder + "Опись фотографий";
  // Adds the 4 bytes of ".333" or ".csv" to confirm that the file paths really exceed 255 bytes.
  ASSERT_GT(base.size() + 4, 255u);
  core::saveInventory(gridOf(kExample), base);
  EXPECT_EQ(entries(folder),
            (std::set<std::string>{"Опись фотографий.333", "Опись фотографий.csv"}));
  Grid grid;
  core::loadInventory(grid, base);
  EXPECT_EQ(grid.rows(), kExample);
}

}  // namespace
