// The inventory grid, driven by real widget events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/errors.h"
#include "ui/widgets/string_grid.h"
#include "ui_test_support.h"

namespace {

using Log = std::vector<std::string>;

// "col,row" text used in both the log lines and the expected cursor cells.
std::string at(int col, int row) { return std::to_string(col) + "," + std::to_string(row); }
// A text unique to each cell, e.g. text(2, 3) is "r3c2", so a check can tell which cell a text
// came from.
std::string text(int col, int row) { return "r" + std::to_string(row) + "c" + std::to_string(col); }
QString q(const std::string& s) { return QString::fromStdString(s); }

// Logs every event of a grid; user events go through a counting guard that catches.
struct Recorder {
  // Each handler appends one log line. The click reads the cursor when it runs, so the log shows
  // which cell the click saw.
  void attach(StringGrid* g) {
    grid = g;
    g->onClick = [this] { log.push_back("click " + at(grid->col(), grid->row())); };
    g->onDblClick = [this] { log.push_back("dbl"); };
    g->onEditingDone = [this] { log.push_back("done"); };
    g->onKeyUp = [this](int key, Qt::KeyboardModifiers mods) {
      log.push_back("key " + std::to_string(key) + " " + std::to_string(mods.toInt()));
    };
    // Events started by the user go through this wrapper, which counts them and logs any
    // std::exception instead of letting it out. Events started by code do not use it, which is why
    // the cursor tests expect routed to be 0.
    g->runUserEvent = [this](const std::function<void()>& fn) {
      ++routed;
      try {
        fn();
      } catch (const std::exception& e) {
        log.push_back(std::string("caught ") + e.what());
      }
    };
  }
  void clear() {
    log.clear();
    routed = 0;
  }
  StringGrid* grid = nullptr;
  Log log;
  int routed = 0;
};

// A shown window holding the grid (ten rows, the info row hidden as in the program, the cursor
// on 1,3 with the editor focused) and another widget that can take the focus.
class StringGridTest : public ::testing::Test {
 protected:
  // The recorder is attached before the window is shown. After the cursor is put on row 3 and the
  // editor opened, the log is cleared, so each test sees only its own events, with the cursor at
  // 1,3.
  void SetUp() override {
    window.resize(640, 420);
    auto* layout = new QVBoxLayout(&window);
    grid = new StringGrid;
    other = new QLineEdit;
    layout->addWidget(grid);
    layout->addWidget(other);
    fill(10);
    grid->setColWidth(0, 120);
    grid->setColWidth(1, 150);
    grid->setColWidth(2, 250);
    grid->setRowHeight(1, 0);
    rec.attach(grid);
    window.show();
    // The window must be active for the focus checks in the tests to hold.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    grid->setRow(3);
    grid->openEditor();
    rec.clear();
  }

  void fill(int rows) {
    grid->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 3; ++c) grid->setCell(c, r, text(c, r));
  }
  // The cell area, where mouse events for data cells are sent.
  QWidget* viewport() const { return grid->viewport(); }
  // The title row's area, where clicks and double clicks on titles and dividers are sent.
  QWidget* header() const { return grid->horizontalHeader()->viewport(); }
  QPoint centre(int col, int row) const { return grid->cellRect(col, row).center(); }
  QLineEdit* ed() const { return grid->editor(); }
  // Each character is sent as text with no key code, so it only inserts and never triggers the
  // grid's navigation keys.
  void type(const QString& s) {
    for (QChar ch : s) QTest::sendKeyEvent(QTest::Click, ed(), Qt::Key_unknown, QString(ch), {});
  }
  std::string cursor() const { return at(grid->col(), grid->row()); }

  Recorder rec;  // outlives the window, whose teardown may still reach the grid's events
  QWidget window;
  StringGrid* grid = nullptr;
  QLineEdit* other = nullptr;
};

// --- cursor from code ---------------------------------------------------------------------

TEST(StringGridCursor, AssignmentClampsAndClicksOnceUnlessEqual) {
  // One cursor assignment: the grid's row count, the start cursor, which setter is called with
  // which value, the expected cell and the number of clicks.
  struct Case {
    int rows, startCol, startRow;
    char which;  // 'c' setCol, 'r' setRow
    int value;
    const char* cell;
    int clicks;
  } cases[] = {
      {5, 1, 2, 'r', 2, "1,2", 0},  {5, 1, 2, 'r', 3, "1,3", 1}, {5, 1, 2, 'r', 100, "1,4", 1},
      {5, 1, 2, 'r', -5, "1,1", 1}, {5, 1, 4, 'r', 9, "1,4", 1}, {5, 1, 1, 'r', 0, "1,1", 1},
      {5, 2, 3, 'r', 1, "2,1", 1},  {5, 1, 2, 'c', 1, "1,2", 0}, {5, 1, 2, 'c', 2, "2,2", 1},
      {5, 1, 2, 'c', 0, "1,2", 1},  {5, 2, 2, 'c', 7, "2,2", 1}, {5, 2, 2, 'c', -1, "1,2", 1},
      {2, 1, 1, 'r', 5, "1,1", 1},  {2, 1, 1, 'r', 1, "1,1", 0}, {1, 1, 1, 'r', 3, "1,1", 1},
      {1, 1, 1, 'r', 1, "1,1", 0},  {1, 1, 1, 'c', 2, "2,1", 1}, {0, 1, 1, 'r', -2, "1,1", 1},
  };
  // The data shows the rules. The row is clamped to 1..rows-1 and stays 1 for 0 or 1 rows; the
  // column is clamped to 1..2. Whether a click happens depends on the requested value, not the
  // result: with 5 rows and row 4, setRow(9) clamps back to 4 but still clicks once, while
  // setRow(4) would not click.
  for (const auto& c : cases) {
    StringGrid grid;
    grid.setRowCount(c.rows);
    // These assignments happen before the recorder is attached, so they leave nothing in the log.
    grid.setCol(c.startCol);
    grid.setRow(c.startRow);
    Recorder rec;
    rec.attach(&grid);
    if (c.which == 'c')
      grid.setCol(c.value);
    else
      grid.setRow(c.value);
    const std::string label = std::to_string(c.rows) + " rows, " + at(c.startCol, c.startRow) +
                              " " + c.which + "=" + std::to_string(c.value);
    EXPECT_EQ(at(grid.col(), grid.row()), c.cell) << label;
    // The click runs once, directly, and already sees the new cursor.
    EXPECT_EQ(rec.log, Log(c.clicks, std::string("click ") + c.cell)) << label;
    EXPECT_EQ(rec.routed, 0) << label;
    // An editor exists only when there is a row below the title.
    EXPECT_EQ(grid.editor() != nullptr, c.rows > 1) << label;
  }
}

// setCol runs its click while the row is still the initial 1, so the first click sees 2,1.
TEST(StringGridCursor, ColumnThenRowClicksTwiceTheFirstWithTheOldRow) {
  StringGrid grid;
  grid.setRowCount(6);
  Recorder rec;
  rec.attach(&grid);
  grid.setCol(2);
  grid.setRow(4);
  EXPECT_EQ(rec.log, (Log{"click 2,1", "click 2,4"}));
}

// A click from a code assignment runs outside runUserEvent, so its exception leaves setRow. The
// cursor and the editor's text have already moved to the new cell by then.
TEST(StringGridCursor, ClickFailureLeavesTheAssignmentWithTheCursorMoved) {
  StringGrid grid;
  grid.setRowCount(6);
  grid.setCell(2, 4, "four");
  grid.setCol(2);
  grid.onClick = [] { throw core::IoError("File not found"); };
  bool guarded = false;
  grid.runUserEvent = [&](const std::function<void()>& fn) {
    guarded = true;
    fn();
  };
  EXPECT_THROW(grid.setRow(4), core::IoError);
  EXPECT_EQ(grid.row(), 4);
  EXPECT_EQ(grid.editor()->text(), "four");
  EXPECT_FALSE(guarded);
}

// --- cells and rows -------------------------------------------------------------------------

TEST(StringGridCells, OutsideTheGridFailsWithTheIndexError) {
  // Reads and writes outside the grid throw the same message, which quotes the column and row as
  // given, negatives included.
  StringGrid grid;
  grid.setRowCount(4);
  struct Case {
    int col, row;
    const char* message;
  } cases[] = {
      {3, 0, "Index Out of range Cell[Col=3 Row=0]"},
      {0, 4, "Index Out of range Cell[Col=0 Row=4]"},
      {-1, 2, "Index Out of range Cell[Col=-1 Row=2]"},
      {1, -7, "Index Out of range Cell[Col=1 Row=-7]"},
  };
  for (const auto& c : cases) {
    try {
      (void)grid.cell(c.col, c.row);
      ADD_FAILURE() << "read " << at(c.col, c.row);
    } catch (const core::GridIndexError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    try {
      grid.setCell(c.col, c.row, "x");
      ADD_FAILURE() << "write " << at(c.col, c.row);
    } catch (const core::GridIndexError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // The cell keeps the text only up to the embedded zero byte.
  grid.setCell(2, 3, std::string_view("ab\0cd", 5));
  EXPECT_EQ(grid.cell(2, 3), "ab");
}

// Shrinking the grid from 10 to 4 rows pulls the cursor from row 8 to row 3 without a click; the
// empty log checked below also covers these resizes. Growing keeps the old cells and heights and
// adds empty rows at the default height. The model has one row fewer than the grid because the
// title row is its header.
TEST_F(StringGridTest, RowCountKeepsDropsAndAppendsAndPullsTheCursorBackWithoutClick) {
  grid->setRowHeight(3, 40);
  grid->setCol(2);
  grid->setRow(8);
  rec.clear();

  grid->setRowCount(4);
  EXPECT_EQ(cursor(), "2,3");
  EXPECT_EQ(ed()->text(), q(text(2, 3)));
  EXPECT_EQ(grid->cellRect(2, 3), ed()->geometry());
  grid->setRowCount(6);
  EXPECT_EQ(grid->cell(2, 3), text(2, 3));
  EXPECT_EQ(grid->cell(1, 4), "");
  EXPECT_EQ(grid->cell(2, 5), "");
  EXPECT_EQ(grid->rowHeight(3), 40);
  EXPECT_EQ(grid->rowHeight(4), grid->defaultRowHeight());
  EXPECT_EQ(grid->model()->rowCount(), 5);

  // Only the title row: no editor, the cursor stays defined, a new row value still clicks.
  grid->setRowCount(1);
  EXPECT_EQ(grid->editor(), nullptr);
  EXPECT_EQ(grid->row(), 1);
  EXPECT_TRUE(rec.log.empty());
  // With only the title row the cursor stays at row 1, yet asking for row 5 still clicks. The key
  // release is then caught by the grid itself.
  grid->setRow(5);
  EXPECT_EQ(rec.log, Log{"click 2,1"});
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_TRUE(grid->hasFocus());
  grid->setRowCount(3);
  ASSERT_NE(ed(), nullptr);
  EXPECT_EQ(ed()->text(), "");
  // The hidden info row was dropped: it comes back as a new row, at the default height.
  EXPECT_EQ(grid->rowHeight(1), grid->defaultRowHeight());
  EXPECT_EQ(ed()->geometry(), grid->cellRect(2, 1));
  EXPECT_TRUE(ed()->hasFocus());
  EXPECT_EQ(rec.log, (Log{"click 2,1", "key " + std::to_string(Qt::Key_Down) + " 0"}));
}

TEST_F(StringGridTest, CleanEmptiesEveryCellAndKeepsTheShape) {
  grid->setRowHeight(4, 33);
  grid->clean();
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(grid->cell(c, r), "") << at(c, r);
  EXPECT_EQ(grid->rowCount(), 10);
  EXPECT_EQ(grid->colWidth(1), 150);
  EXPECT_EQ(grid->rowHeight(4), 33);
  EXPECT_EQ(grid->rowHeight(1), 0);
  EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), "");
  EXPECT_EQ(ed()->text(), "");
}

// modify applies a batch of edits to the core::Grid with a single model reset, keeping the column
// widths, the row heights and the hidden info row. The second call throws partway through: the
// edits made before the throw stay, the model is reset again, and the cursor is pulled from row 9
// to row 5 without a click.
TEST_F(StringGridTest, ModifyRefreshesOnceKeepsSizesAndSurvivesAFailure) {
  grid->setRowHeight(3, 40);
  grid->setColWidth(2, 310);
  grid->setCol(2);
  grid->setRow(9);
  rec.clear();
  int resets = 0;
  QObject::connect(grid->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });

  grid->modify([](core::Grid& g) {
    g.setRowCount(500);
    for (int r = 2; r < 500; ++r) g.setCell(2, r, "d" + std::to_string(r));
  });
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(grid->model()->rowCount(), 499);
  EXPECT_EQ(grid->rowHeight(1), 0);
  EXPECT_TRUE(grid->verticalHeader()->isSectionHidden(0));
  EXPECT_EQ(grid->verticalHeader()->sectionSize(2), 40);
  EXPECT_EQ(grid->colWidth(2), 310);
  EXPECT_EQ(ed()->text(), "d9");
  EXPECT_EQ(ed()->geometry(), grid->cellRect(2, 9));

  EXPECT_THROW(grid->modify([](core::Grid& g) {
    g.setRowCount(6);
    g.setCell(2, 5, "five");
    throw core::XmlError();
  }),
               core::XmlError);
  EXPECT_EQ(resets, 2);
  EXPECT_EQ(grid->model()->rowCount(), 5);
  EXPECT_EQ(cursor(), "2,5");
  EXPECT_EQ(ed()->text(), "five");
  EXPECT_EQ(grid->verticalHeader()->sectionSize(2), 40);
  EXPECT_TRUE(rec.log.empty());
  EXPECT_EQ(grid->model()->index(4, 2).data().toString(), "five");
}

// Height 1 draws the row as one pixel. Height 0 hides it: its cellRect is invalid and the next row
// starts at 0. The editor of a hidden row is hidden while the grid keeps the focus, and setting a
// height again shows the editor and gives it the focus back. Row 0's height is the title bar's
// height.
TEST_F(StringGridTest, RowHeightOneIsOnePixelAndZeroHidesTheRow) {
  grid->setRowHeight(1, 1);
  EXPECT_EQ(grid->rowHeight(1), 1);
  EXPECT_EQ(grid->verticalHeader()->sectionSize(0), 1);
  EXPECT_EQ(grid->cellRect(2, 1).height(), 1);
  EXPECT_EQ(grid->cellRect(2, 2).top(), 1);

  grid->setRow(1);
  grid->setRowHeight(1, 0);
  EXPECT_EQ(grid->rowHeight(1), 0);
  EXPECT_FALSE(grid->cellRect(2, 1).isValid());
  EXPECT_EQ(grid->cellRect(2, 2).top(), 0);
  // The editor of a row that is not drawn is hidden, and the focus stays in the grid.
  EXPECT_FALSE(ed()->isVisible());
  EXPECT_TRUE(grid->hasFocus());
  grid->setRowHeight(1, 60);
  EXPECT_TRUE(ed()->isVisible());
  EXPECT_TRUE(ed()->hasFocus());
  EXPECT_EQ(ed()->geometry(), grid->cellRect(1, 1));
  // Keys still move the cursor while the grid holds the focus for a hidden editor.
  grid->setRowHeight(1, 0);
  rec.clear();
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(cursor(), "1,2");
  EXPECT_TRUE(ed()->hasFocus());
  EXPECT_EQ(rec.log[0], "click 1,2");
  EXPECT_TRUE(std::find(rec.log.begin(), rec.log.end(), "done") == rec.log.end());

  grid->setRowHeight(0, 30);
  EXPECT_EQ(grid->rowHeight(0), 30);
  EXPECT_EQ(grid->horizontalHeader()->height(), 30);
  EXPECT_THROW(grid->setRowHeight(10, 5), core::GridIndexError);
  EXPECT_THROW((void)grid->colWidth(3), core::GridIndexError);
}

// --- mouse --------------------------------------------------------------------------------

TEST_F(StringGridTest, ClickOnAnotherCellMovesThereAndClicksOnce) {
  // A click on the cell area goes through the guard once; moving the cursor selects nothing in
  // Qt's selection.
  QTest::mouseClick(viewport(), Qt::LeftButton, {}, centre(2, 6));
  EXPECT_EQ(cursor(), "2,6");
  EXPECT_EQ(rec.log, Log{"click 2,6"});
  EXPECT_EQ(rec.routed, 1);
  EXPECT_EQ(ed()->geometry(), grid->cellRect(2, 6));
  EXPECT_TRUE(ed()->hasFocus());
  EXPECT_TRUE(grid->selectionModel()->selectedIndexes().isEmpty());
}

TEST_F(StringGridTest, ClickAndDoubleClickOnTheCurrentCellReachTheGridEvents) {
  // A click on the editor still reaches onClick, with the current cell, through the guard.
  QTest::mouseClick(ed(), Qt::LeftButton);
  EXPECT_EQ(rec.log, Log{"click 1,3"});
  rec.clear();
  doubleClick(ed());
  EXPECT_EQ(rec.log, (Log{"click 1,3", "dbl"}));
  EXPECT_EQ(rec.routed, 2);  // each through the guard
}

// The first press of a double click moves the cursor as a click does; the second press then
// lands on the editor that moved under the mouse.
TEST_F(StringGridTest, DoubleClickAnywhereRunsTheDoubleClickOnce) {
  struct Case {
    const char* where;
    QWidget* widget;
    QPoint pos;
    Log log;
    const char* cursor;
  } cases[] = {
      {"data cell", viewport(), centre(2, 5), {"click 2,5", "dbl"}, "2,5"},
      {"file name", viewport(), centre(0, 4), {"dbl"}, "1,3"},
      {"title", header(), centre(1, 0), {"dbl"}, "1,3"},
      {"column divider", header(), grid->cellRect(1, 0).topRight() + QPoint(0, 5), {"dbl"}, "1,3"},
      {"editor", ed(), ed()->rect().center(), {"click 1,3", "dbl"}, "1,3"},
  };
  // Each case starts again at 1,3 with an empty log. Double clicks on the fixed column, a title or
  // a divider run only the double click and leave the cursor where it was.
  for (const auto& c : cases) {
    grid->setCol(1);
    grid->setRow(3);
    rec.clear();
    doubleClick(c.widget, c.pos);
    EXPECT_EQ(rec.log, c.log) << c.where;
    EXPECT_EQ(cursor(), c.cursor) << c.where;
    EXPECT_TRUE(ed()->hasFocus()) << c.where;
  }
  EXPECT_EQ(grid->colWidth(1), 150);  // a double click on a divider fits nothing
}

// Presses on column 0 or on the titles leave the cursor, the selection and the sort indicator as
// they were. Qt's current index stays on model (2, 1), which is grid cell 1,3.
TEST_F(StringGridTest, PressOnTheFixedColumnOrTheTitlesDoesNothing) {
  QTest::mouseClick(viewport(), Qt::LeftButton, {}, centre(0, 6));
  QTest::mouseClick(header(), Qt::LeftButton, {}, centre(2, 0));
  QTest::mouseClick(header(), Qt::LeftButton, {}, centre(0, 0));
  EXPECT_TRUE(rec.log.empty());
  EXPECT_EQ(cursor(), "1,3");
  EXPECT_TRUE(grid->selectionModel()->selectedIndexes().isEmpty());
  EXPECT_EQ(grid->selectionModel()->currentIndex(), grid->model()->index(2, 1));
  EXPECT_FALSE(grid->horizontalHeader()->isSortIndicatorShown());
}

// Cells of the range, as (column, row), that Qt's selection holds.
QRect selectedRange(StringGrid* grid) {
  QRect r;
  for (const QModelIndex& i : grid->selectionModel()->selectedIndexes())
    r |= QRect(i.column(), i.row() + 1, 1, 1);
  return r;
}

// Two Shift+Down presses go from 1,3 to 1,5. With the caret at the text's end, Shift+Right leaves
// the text for 2,5. Each of these moves clicks, and the selection stays anchored at 1,3.
TEST_F(StringGridTest, ShiftWithANavigationKeySpreadsTheSelectionFromWhereItStarted) {
  QTest::keyClick(ed(), Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(ed(), Qt::Key_Down, Qt::ShiftModifier);
  ed()->end(false);
  QTest::keyClick(ed(), Qt::Key_Right, Qt::ShiftModifier);  // at the text's end: to the next cell
  EXPECT_EQ(cursor(), "2,5");
  Log clicks;
  std::copy_if(rec.log.begin(), rec.log.end(), std::back_inserter(clicks),
               [](const std::string& e) { return e.rfind("click", 0) == 0; });
  EXPECT_EQ(clicks, (Log{"click 1,4", "click 1,5", "click 2,5"}));
  EXPECT_EQ(grid->selection(), QRect(QPoint(1, 3), QPoint(2, 5)));
  EXPECT_EQ(selectedRange(grid), grid->selection());
  EXPECT_EQ(ed()->geometry(), grid->cellRect(2, 5));
  EXPECT_TRUE(ed()->hasFocus());

  // Within the text Shift selects text, not cells.
  ed()->setCursorPosition(2);
  QTest::keyClick(ed(), Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(ed()->selectedText(), u"5");
  EXPECT_EQ(cursor(), "2,5");
  EXPECT_EQ(grid->selection(), QRect(QPoint(1, 3), QPoint(2, 5)));

  // Any other move shrinks it to the cursor's cell: a key, a click, code.
  const std::function<void()> moves[] = {
      [&] { QTest::keyClick(ed(), Qt::Key_Up); },
      [&] { QTest::mouseClick(viewport(), Qt::LeftButton, {}, centre(1, 7)); },
      [&] { grid->setRow(2); },
  };
  // Each loop first widens the selection, then applies one move. The move shrinks the selection to
  // the cursor's cell, and a one-cell range is not copied into Qt's selection.
  for (const auto& move : moves) {
    QTest::keyClick(ed(), Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_GT(grid->selection().height(), 1);
    move();
    EXPECT_EQ(grid->selection(), QRect(grid->col(), grid->row(), 1, 1));
    EXPECT_TRUE(grid->selectionModel()->selectedIndexes().isEmpty());
  }
}

TEST_F(StringGridTest, DragSelectsARangeDrawnAsASelectionAndTheCursorStaysAtThePress) {
  // The press moves the cursor to 2,4. Passing over column 0 adds nothing, and the range ends as
  // the bounding box of 2,4 and 1,7. Only the press clicks.
  QTest::mousePress(viewport(), Qt::LeftButton, {}, centre(2, 4));
  QTest::mouseMove(viewport(), centre(0, 6));  // the file names are not selected
  QTest::mouseMove(viewport(), centre(2, 7));
  QTest::mouseMove(viewport(), centre(1, 7));
  QTest::mouseRelease(viewport(), Qt::LeftButton, {}, centre(1, 7));
  EXPECT_EQ(cursor(), "2,4");
  EXPECT_EQ(rec.log, Log{"click 2,4"});
  EXPECT_EQ(grid->selection(), QRect(QPoint(1, 4), QPoint(2, 7)));
  EXPECT_EQ(selectedRange(grid), grid->selection());
  EXPECT_EQ(ed()->geometry(), grid->cellRect(2, 4));
  EXPECT_TRUE(ed()->hasFocus());
  // The captured pixels show the range drawn in the Highlight colour: row 6 lies inside the range,
  // row 8 outside it.
  const QImage shown = grid->viewport()->grab().toImage();
  const QColor highlight = grid->palette().color(QPalette::Active, QPalette::Highlight);
  EXPECT_EQ(shown.pixelColor(grid->cellRect(1, 6).topLeft() + QPoint(2, 2)), highlight);
  EXPECT_NE(shown.pixelColor(grid->cellRect(1, 8).topLeft() + QPoint(2, 2)), highlight);

  // Moving the mouse afterwards, without the button, selects nothing more.
  QTest::mouseMove(viewport(), centre(2, 9));
  EXPECT_EQ(grid->selection(), QRect(QPoint(1, 4), QPoint(2, 7)));

  // A drag that starts on the editor selects cells once it leaves the editor's cell.
  QTest::mousePress(ed(), Qt::LeftButton, {}, ed()->rect().center());
  QTest::mouseMove(ed(), ed()->mapFrom(viewport(), centre(1, 2)));
  QTest::mouseRelease(ed(), Qt::LeftButton, {}, ed()->mapFrom(viewport(), centre(1, 2)));
  EXPECT_EQ(cursor(), "2,4");
  EXPECT_EQ(grid->selection(), QRect(QPoint(1, 2), QPoint(2, 4)));
}

TEST_F(StringGridTest, WheelScrollsTheViewAndLeavesTheCursor) {
  // 200 rows give room to scroll. A delta of -120 is one downward wheel step.
  fill(200);
  grid->setRow(3);
  rec.clear();
  const QPoint pos = centre(2, 5);
  QWheelEvent wheel(pos, viewport()->mapToGlobal(pos), {}, {0, -120}, Qt::NoButton, {},
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport(), &wheel);
  EXPECT_GT(grid->verticalScrollBar()->value(), 0);
  EXPECT_EQ(cursor(), "1,3");
  EXPECT_TRUE(rec.log.empty());
  EXPECT_EQ(ed()->geometry(), grid->cellRect(1, 3));  // the editor scrolled with its cell
}

// --- keys ---------------------------------------------------------------------------------

TEST_F(StringGridTest, NavigationKeysMoveTheCursorAndClick) {
  // One key press: the cursor and caret before it, the key and modifiers, the expected cell, and
  // whether the cursor moves. Left and Right leave the cell only at the edges of the text, Up from
  // row 2 stops because the info row is hidden, and Ctrl+End and Ctrl+Home go to 2,9 and 1,2.
  struct Case {
    int col, row;
    int caret;  // -1: at the end
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* cell;
    bool moves;
  } cases[] = {
      {1, 3, 0, Qt::Key_Down, {}, "1,4", true},
      {2, 3, 0, Qt::Key_Up, {}, "2,2", true},
      {1, 2, 0, Qt::Key_Up, {}, "1,2", false},  // the info row is hidden
      {1, 9, 0, Qt::Key_Down, {}, "1,9", false},
      {1, 3, -1, Qt::Key_Right, {}, "2,3", true},
      {1, 3, 1, Qt::Key_Right, {}, "1,3", false},
      {2, 3, 0, Qt::Key_Left, {}, "1,3", true},
      {2, 3, 2, Qt::Key_Left, {}, "2,3", false},
      {1, 3, 0, Qt::Key_Left, {}, "1,3", false},
      {2, 3, 2, Qt::Key_Home, {}, "2,3", false},
      {1, 3, 2, Qt::Key_End, {}, "1,3", false},
      {1, 3, 2, Qt::Key_End, Qt::ControlModifier, "2,9", true},
      {2, 7, 2, Qt::Key_Home, Qt::ControlModifier, "1,2", true},
      {1, 2, 0, Qt::Key_PageDown, {}, "1,9", true},
      {1, 9, 0, Qt::Key_PageUp, {}, "1,2", true},
  };
  for (const auto& c : cases) {
    grid->setCol(c.col);
    grid->setRow(c.row);
    ed()->setCursorPosition(c.caret < 0 ? ed()->text().size() : c.caret);
    rec.clear();
    QTest::keyClick(ed(), c.key, c.mods);
    const std::string label = at(c.col, c.row) + " key " + std::to_string(c.key);
    EXPECT_EQ(cursor(), c.cell) << label;
    Log expected;
    // A move clicks before the key is released, so the click comes first in the log.
    if (c.moves) expected.push_back(std::string("click ") + c.cell);
    expected.push_back("key " + std::to_string(c.key) + " " + std::to_string(c.mods.toInt()));
    // keyClick with a modifier also presses and releases that modifier, whose release is logged as
    // Key_Control with no modifiers.
    if (c.mods) expected.push_back("key " + std::to_string(Qt::Key_Control) + " 0");
    EXPECT_EQ(rec.log, expected) << label;
  }
}

// Return at 2,3 ends the editing, moves one column left to 1,3 and clicks, then the release is
// logged. Enter at column 1 only ends the editing: keyPress sends no release, and there is no
// column further left.
TEST_F(StringGridTest, EnterEndsTheEditingThenAdvancesOneCellLeft) {
  grid->setCol(2);
  rec.clear();
  QTest::keyClick(ed(), Qt::Key_Return);
  EXPECT_EQ(cursor(), "1,3");
  EXPECT_EQ(rec.log, (Log{"done", "click 1,3", "key " + std::to_string(Qt::Key_Return) + " 0"}));
  rec.clear();
  QTest::keyPress(ed(), Qt::Key_Enter);
  EXPECT_EQ(cursor(), "1,3");
  EXPECT_EQ(rec.log, Log{"done"});
}

TEST_F(StringGridTest, KeyReleaseSkipsAutoRepeatAndPassesKeyAndModifiers) {
  // An auto-repeated release is not passed on.
  QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_F4, Qt::NoModifier, QString(), true);
  QApplication::sendEvent(ed(), &repeat);
  EXPECT_TRUE(rec.log.empty());
  // The Shift release that keyRelease sends after F4 is logged as well.
  QTest::keyRelease(ed(), Qt::Key_F4, Qt::ShiftModifier);
  const std::string shift = std::to_string(Qt::KeyboardModifiers(Qt::ShiftModifier).toInt());
  EXPECT_EQ(rec.log, (Log{"key " + std::to_string(Qt::Key_F4) + " " + shift,
                          "key " + std::to_string(Qt::Key_Shift) + " 0"}));
  // Also while no cell has an editor.
  grid->setRowCount(1);
  rec.clear();
  QTest::keyRelease(grid, Qt::Key_F5);
  EXPECT_EQ(rec.log, Log{"key " + std::to_string(Qt::Key_F5) + " 0"});
}

// --- the editor ---------------------------------------------------------------------------

TEST_F(StringGridTest, TypingWritesEachKeystrokeIntoTheCell) {
  // Each keystroke is written to the cell at once, so Backspace returns "a". The cell holds UTF-8
  // bytes, which is why ж appears as two bytes.
  grid->setCell(2, 4, "");
  grid->setCol(2);
  grid->setRow(4);
  type("a");
  EXPECT_EQ(grid->cell(2, 4), "a");
  type(QStringLiteral("ж"));
  EXPECT_EQ(grid->cell(2, 4), "a\xd0\xb6");
  QTest::keyClick(ed(), Qt::Key_Backspace);
  EXPECT_EQ(grid->cell(2, 4), "a");

  // Typing inside a text: the caret stays where the user put it.
  grid->setCell(2, 4, "abc");
  // Inserting at caret 1 gives "axybc" with the caret after "xy". The model shows the same text.
  ed()->setCursorPosition(1);
  type("xy");
  EXPECT_EQ(grid->cell(2, 4), "axybc");
  EXPECT_EQ(ed()->cursorPosition(), 3);
  EXPECT_EQ(grid->model()->index(3, 2).data().toString(), "axybc");
}

// The cells hold bytes that are not valid UTF-8 and a text of 40000 characters. A click, a caret
// move, Return, Down and leaving the focus rewrite neither of them.
TEST_F(StringGridTest, VisitingAndEndingTheEditingLeaveTheBytesOfACell) {
  const std::string odd = "caf\xe9 \xff\xfe";
  const std::string longText(40000, 'x');
  grid->setCell(1, 5, odd);
  grid->setCell(2, 5, longText);
  grid->setRow(5);
  QTest::mouseClick(ed(), Qt::LeftButton);
  QTest::keyClick(ed(), Qt::Key_Right);
  QTest::keyClick(ed(), Qt::Key_Return);
  QTest::keyClick(ed(), Qt::Key_Down);
  other->setFocus();
  EXPECT_EQ(grid->cell(1, 5), odd);
  EXPECT_EQ(grid->cell(2, 5), longText);

  // A text longer than QLineEdit's default limit survives a real edit whole.
  grid->setCol(2);
  grid->setRow(5);
  ed()->end(false);
  type("y");
  EXPECT_EQ(grid->cell(2, 5), longText + "y");
}

TEST_F(StringGridTest, WritesFromCodeReachTheEditorOfTheirCell) {
  // A write reaches the editor only when it is to the editor's own cell; modify and clean do the
  // same. Typing afterwards still writes into the cell.
  grid->setCell(1, 3, "new");
  EXPECT_EQ(ed()->text(), "new");
  grid->setCell(2, 3, "beside");
  EXPECT_EQ(ed()->text(), "new");
  grid->modify([](core::Grid& g) { g.setCell(1, 3, "loaded"); });
  EXPECT_EQ(ed()->text(), "loaded");
  grid->clean();
  EXPECT_EQ(ed()->text(), "");
  type("z");
  EXPECT_EQ(grid->cell(1, 3), "z");

  // A write of the text the cell already has leaves the user's caret alone.
  grid->setCell(1, 3, "abc");
  ed()->setCursorPosition(1);
  grid->setCell(1, 3, "abc");
  EXPECT_EQ(ed()->cursorPosition(), 1);
}

// Column 0 is filled with the Button colour, including its bottom pixel, so it draws no horizontal
// line, only the vertical one on its right. Data cells use Base with both lines. The ASSERT makes
// sure the two colours can be told apart.
TEST_F(StringGridTest, FixedColumnIsDrawnAsAHeaderWithOnlyVerticalLines) {
  const QImage image = viewport()->grab().toImage();
  const QColor button = viewport()->palette().color(QPalette::Active, QPalette::Button);
  const QColor base = viewport()->palette().color(QPalette::Active, QPalette::Base);
  ASSERT_NE(button, base);
  const QRect name = grid->cellRect(0, 6);
  const QRect place = grid->cellRect(1, 6);
  struct Case {
    const char* where;
    QPoint p;
    QColor colour;
    bool equal;
  } cases[] = {
      {"inside a file name", {name.right() - 4, name.center().y()}, button, true},
      {"between two file names", {name.right() - 4, name.bottom()}, button, true},
      {"after a file name", {name.right(), name.center().y()}, button, false},
      {"inside a place", {place.right() - 4, place.center().y()}, base, true},
      {"between two places", {place.right() - 4, place.bottom()}, base, false},
      {"after a place", {place.right(), place.center().y()}, base, false},
  };
  // Each case checks whether the pixel at its point has the expected colour, or does not.
  for (const auto& c : cases) EXPECT_EQ(image.pixelColor(c.p) == c.colour, c.equal) << c.where;
}

// After each step, including scrolling, resizing, changing the row count, dragging a divider and
// clicking, the editor sits exactly on the cursor's cell, is visible and keeps the yellow set by
// setEditorColor.
TEST_F(StringGridTest, EditorStaysOnItsCellAndKeepsItsColour) {
  fill(80);
  grid->setRowHeight(1, 0);
  grid->setEditorColor(QColor(255, 255, 0));
  struct Step {
    const char* what;
    std::function<void()> act;
  } steps[] = {
      {"far row", [&] { grid->setRow(70); }},
      {"scroll",
       [&] { grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->value() - 3); }},
      {"other column", [&] { grid->setCol(2); }},
      {"column width", [&] { grid->setColWidth(1, 40); }},
      {"row above grows", [&] { grid->setRowHeight(69, 70); }},
      {"own row height", [&] { grid->setRowHeight(70, 50); }},
      {"title height", [&] { grid->setRowHeight(0, 44); }},
      {"row count", [&] { grid->setRowCount(30); }},
      {"divider dragged",
       [&] {
         // Dragging the divider 60 pixels to the right takes column 1 from the 40 set in the
         // earlier step to 100.
         const QPoint divider = grid->cellRect(1, 0).topRight() + QPoint(0, 5);
         QTest::mousePress(header(), Qt::LeftButton, {}, divider);
         QTest::mouseMove(header(), divider + QPoint(60, 0));
         QTest::mouseRelease(header(), Qt::LeftButton, {}, divider + QPoint(60, 0));
         EXPECT_EQ(grid->colWidth(1), 100);
       }},
      {"click", [&] { QTest::mouseClick(viewport(), Qt::LeftButton, {}, centre(1, 25)); }},
  };
  for (const auto& s : steps) {
    s.act();
    QApplication::processEvents();
    EXPECT_EQ(ed()->geometry(), grid->cellRect(grid->col(), grid->row())) << s.what;
    EXPECT_TRUE(ed()->isVisible()) << s.what;
    EXPECT_EQ(ed()->palette().color(QPalette::Base), QColor(255, 255, 0)) << s.what;
  }
  EXPECT_EQ(grid->editorColor(), QColor(255, 255, 0));
}

// Taking the focus away ends the editing once. Focusing the grid hands the focus to the editor
// without a "done". Tab and Backtab from the editor go to the other widget with one "done", so the
// grid and its editor never pass the focus between each other.
TEST_F(StringGridTest, FocusGoesToTheEditorAndLeavingItEndsTheEditing) {
  other->setFocus();
  EXPECT_EQ(rec.log, Log{"done"});
  rec.clear();
  grid->setFocus();
  EXPECT_TRUE(ed()->hasFocus());
  EXPECT_TRUE(rec.log.empty());
  QTest::keyPress(ed(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), other);
  EXPECT_EQ(rec.log, Log{"done"});
  QTest::keyClick(other, Qt::Key_Tab);
  EXPECT_TRUE(ed()->hasFocus());
  rec.clear();
  QTest::keyPress(ed(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), other);  // not caught between the grid and its editor
  EXPECT_EQ(rec.log, Log{"done"});
  grid->openEditor();
  EXPECT_TRUE(ed()->hasFocus());
}

// A popup menu and another active window leave the editor focused, with no "done".
TEST_F(StringGridTest, APopupOrAnotherActiveWindowDoesNotEndTheEditing) {
  QMenu menu;
  menu.addAction("x");
  menu.popup(window.mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  menu.close();
  QWidget box;
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_TRUE(ed()->hasFocus());
  EXPECT_TRUE(rec.log.empty());
}

// Tags and an ampersand are shown as plain text in the tooltips of the cells, the titles and the
// editor. When Qt treats the tooltip as rich text, it is rendered back to plain text before the
// comparison.
TEST_F(StringGridTest, HintIsShownAsPlainTextAllOverTheGrid) {
  const std::string hint = "<b>bold</b> & <i>";
  grid->setHint(hint);
  EXPECT_EQ(grid->hint(), hint);
  for (QWidget* w : {viewport(), header(), static_cast<QWidget*>(ed())}) {
    QToolTip::hideText();
    const QPoint pos = w->rect().center();
    QHelpEvent help(QEvent::ToolTip, pos, w->mapToGlobal(pos));
    QApplication::sendEvent(w, &help);
    const QString shown = QToolTip::text();
    ASSERT_FALSE(shown.isEmpty()) << w->metaObject()->className();
    QString rendered = shown;
    if (Qt::mightBeRichText(shown)) {
      QTextDocument doc;
      doc.setHtml(shown);
      rendered = doc.toPlainText();
    }
    EXPECT_EQ(rendered, q(hint)) << w->metaObject()->className();
  }
  QToolTip::hideText();
}

}  // namespace
