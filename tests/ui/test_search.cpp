// The find-next search through the real window: Enter in the search box, F3, the box's click
// and change, the no-hit box and the cursor moves of a hit.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QTest>
#include <cstdio>
#include <vector>

#include "real_box_prompts.h"
#include "search_window_fixture.h"
#include "ui/text.h"
#include "window_fixture.h"

namespace {

using Search = SearchWindow<ScriptedPrompts>;
using SearchWithRealBox = SearchWindow<RealBoxPrompts>;

TEST_F(Search, EnterWalksThroughTheHitsThenTheNoHitBoxStartsOverAtTheTop) {
  open();
  typeSearch(u("Дом"));
  key(Qt::Key_Return);
  EXPECT_EQ(where(), at(0, 1));
  EXPECT_EQ((std::pair(f().XMLCOL, f().XMLROW)), std::pair(2, 2));
  EXPECT_TRUE(gridFocused());
  EXPECT_EQ(QApplication::focusWidget(), grid().editor());
  EXPECT_EQ(grid().hint(), "Дом на Arbat");
  EXPECT_EQ(f().Edit3->text(), u("p0.jpg"));

  key(Qt::Key_F3);
  EXPECT_EQ(where(), at(4, 5));  // "дом у реки" has a small д
  EXPECT_EQ((std::pair(f().XMLCOL, f().XMLROW)), std::pair(2, 6));
  EXPECT_EQ(f().TFINDER, grid().rowCount() - 2);
  EXPECT_EQ(noHitBoxes(), 0);

  key(Qt::Key_F3);
  EXPECT_EQ(noHitBoxes(), 1);
  EXPECT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(where(), at(4, 0));  // cursor, XMLCOL and XMLROW stay
  EXPECT_EQ((std::pair(f().XMLCOL, f().XMLROW)), std::pair(2, 6));

  key(Qt::Key_F3);
  EXPECT_EQ(where(), at(0, 1));
}

TEST_F(Search, LatinCapitalsFindAnyCaseWhileCyrillicCaseCounts) {
  open();
  struct Case {
    const char* text;
    int hit;  // -1: the no-hit box
  };
  const Case cases[] = {{"ARBAT", 0}, {"arBat", 0}, {"сад", 4},     {"Сад", 1},   {"ока", -1},
                        {"Ока ", -1}, {"Тула", -1}, {"p3.jpg", -1}, {"архив", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    typeSearch(u(c.text));
    prompts.clear();
    key(Qt::Key_Return);
    if (c.hit < 0) {
      EXPECT_EQ(noHitBoxes(), 1);
      EXPECT_EQ(f().TFINDER, 0);
    } else {
      EXPECT_EQ(grid().row(), c.hit + 2);
      EXPECT_EQ(f().TFINDER, c.hit + 1);
    }
  }
}

TEST_F(Search, KeypadEnterAndModifiersSearchToo) {
  open();
  typeSearch(u("Река"));
  key(Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(where(), at(3, 4));
  typeSearch(u("сад"));
  key(Qt::Key_Return, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(where(), at(4, 5));
}

TEST_F(Search, AReturnReleaseWhosePressWentElsewhereDoesNotSearch) {
  open();
  typeSearch(u("нигде"));
  key(Qt::Key_Return);
  ASSERT_EQ(noHitBoxes(), 1);
  // The box closed on the Return press; its release comes to the search box.
  QTest::keyRelease(&box(), Qt::Key_Return);
  EXPECT_EQ(noHitBoxes(), 1);
  // F1 or F3 boxes alike.
  key(Qt::Key_F3);
  QTest::keyRelease(&box(), Qt::Key_Return);
  EXPECT_EQ(noHitBoxes(), 2);
  // A press that left with the focus does not count at a later release either.
  QTest::keyPress(&box(), Qt::Key_Return);
  f().Memo1->setFocus();
  box().setFocus();
  QTest::keyRelease(&box(), Qt::Key_Return);
  EXPECT_EQ(noHitBoxes(), 2);
  key(Qt::Key_Return);
  EXPECT_EQ(noHitBoxes(), 3);
}

TEST_F(SearchWithRealBox, ClosingTheNoHitBoxWithEnterDoesNotBringItBack) {
  open();
  typeSearch(u("нигде"));
  QTest::keyPress(&box(), Qt::Key_Return);
  QTest::keyRelease(&box(), Qt::Key_Return);  // the box opens, and closes on a Return press
  ASSERT_EQ(prompts.opened, 1);
  f().activateWindow();  // the window manager's part: the window is active again
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == &box(); }));
  QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(prompts.opened, 1);
  EXPECT_EQ(noHitBoxes(), 1);
}

TEST_F(Search, EmptyBoxAndEmptyGridFindNothing) {
  open();
  typeSearch(QString());
  key(Qt::Key_F3);
  EXPECT_EQ(noHitBoxes(), 1);
  EXPECT_EQ(f().TFINDER, 0);

  form.reset();
  std::remove(settingsPath().c_str());
  show();  // no inventory: the title row and the info row only
  ASSERT_EQ(grid().rowCount(), 2);
  f().Edit2->setText(u("Информация"));
  key(Qt::Key_F3);
  EXPECT_EQ(noHitBoxes(), 1);
  EXPECT_EQ(f().TFINDER, 0);
}

TEST_F(Search, ThePlaceholderIsSearchedForUntilAClickClearsIt) {
  std::vector<std::string> descriptions = kDescriptions;
  descriptions[3] = std::string("см. ") + kSearchPlaceholder;
  open(descriptions);
  ASSERT_EQ(box().text(), u(kSearchPlaceholder));
  key(Qt::Key_F3);
  EXPECT_EQ(where(), at(3, 4));
  QTest::mouseClick(&box(), Qt::LeftButton);
  EXPECT_EQ(box().text(), QString());
  EXPECT_EQ(f().TFINDER, 0);
  key(Qt::Key_F3);
  EXPECT_EQ(noHitBoxes(), 1);
}

TEST_F(Search, AClickClearsOnlyTheExactPlaceholder) {
  open();
  const QString placeholder = u(kSearchPlaceholder);
  const QString cases[] = {placeholder + " ", placeholder.chopped(1), " " + placeholder, u("Дом")};
  for (const QString& text : cases) {
    SCOPED_TRACE(text.toStdString());
    box().setText(text);
    QTest::mouseClick(&box(), Qt::LeftButton);
    EXPECT_EQ(box().text(), text);
  }
}

TEST_F(Search, TheFocusArrivingByTabAndADoubleClickDoNotClearOrSearch) {
  open();
  f().Memo1->setFocus();
  key(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), &box());
  EXPECT_EQ(box().text(), u(kSearchPlaceholder));

  box().setText(u("Сад"));
  doubleClick(&box());
  EXPECT_EQ(box().text(), u("Сад"));
  EXPECT_EQ((std::pair(grid().col(), grid().row())), std::pair(1, 2));
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(Search, AnyChangeOfTheTextStartsAgainAtTheTop) {
  open();
  typeSearch(u("сад"));
  key(Qt::Key_Return);
  ASSERT_EQ(f().TFINDER, 5);
  typeSearch(u("сад"));  // the same text again
  EXPECT_EQ(f().TFINDER, 0);
  key(Qt::Key_Return);
  EXPECT_EQ(where(), at(4, 5));
  f().Edit2->setText(u("Сад"));  // by code too
  EXPECT_EQ(f().TFINDER, 0);
}

TEST_F(Search, AHitOnTheCurrentCellRunsNoGridClickButStillAdvances) {
  open(kDescriptions, 2, 2);
  f().Edit3->setText(u("не тронуто"));
  typeSearch(u("Дом"));
  key(Qt::Key_Return);
  EXPECT_EQ(f().TFINDER, 1);
  EXPECT_EQ(f().Edit3->text(), u("не тронуто"));
  EXPECT_TRUE(gridFocused());
}

TEST_F(Search, AStartBeyondASmallerInventoryGivesTheNoHitBoxOnceThenStartsAtTheTop) {
  open();
  typeSearch(u("сад"));
  key(Qt::Key_F3);
  ASSERT_EQ(f().TFINDER, 5);
  grid().setRowCount(4);  // another inventory of two photographs
  grid().setCell(2, 3, "в саду");
  key(Qt::Key_F3);
  EXPECT_EQ(noHitBoxes(), 1);
  EXPECT_EQ(f().TFINDER, 0);
  key(Qt::Key_F3);
  EXPECT_EQ(noHitBoxes(), 1);
  EXPECT_EQ(grid().row(), 3);
  EXPECT_EQ(f().TFINDER, 2);
}

TEST_F(Search, EnterThenGoesToTheGridWhileF3FindsOnFromAnywhere) {
  open();
  typeSearch(u("Дом"));
  key(Qt::Key_Return);
  ASSERT_EQ(where(), at(0, 1));
  key(Qt::Key_Return);  // the grid's Enter: editing done, one cell to the left
  EXPECT_EQ(f().TFINDER, 1);
  EXPECT_EQ(grid().row(), 2);
  EXPECT_TRUE(prompts.shown.empty());
  f().Edit4->setFocus();
  key(Qt::Key_F3);
  EXPECT_EQ(where(), at(4, 5));
  EXPECT_TRUE(gridFocused());
}

TEST_F(Search, AFailingPreviewStopsTheHitWithTheCursorMovedAndTheStartKept) {
  open();
  std::remove((photos / "p3.jpg").c_str());
  typeSearch(u("Река"));
  key(Qt::Key_F3);
  ASSERT_EQ(prompts.errors().size(), 1);
  EXPECT_EQ(grid().row(), 5);
  EXPECT_EQ((std::pair(f().XMLCOL, f().XMLROW)), std::pair(2, 5));
  EXPECT_EQ(f().TFINDER, 0);
  key(Qt::Key_F3);  // the same row again; the cursor is there already, so nothing fails
  EXPECT_EQ(prompts.errors().size(), 1);
  EXPECT_EQ(f().TFINDER, 4);
}

}  // namespace
