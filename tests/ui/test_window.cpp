// The window as laid out, the status caption and the colour fade.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <vector>

#include "core/errors.h"
#include "window_fixture.h"

namespace {

// The fixture adds nothing; each test builds the window itself.
class Window : public WindowTest {};

TEST_F(Window, ComponentsStandWhereTheyAreLaidOut) {
  start();
  // Expected geometries in window coordinates, for a window of 784 × 539.
  struct Case {
    QWidget* w;
    QRect geometry;
  } cases[] = {
      {f().Image1, {584, 3, 190, 144}},      {f().Label1, {4, 3, 572, 31}},
      {f().Label2, {4, 133, 43, 26}},        {f().Label3, {109, 133, 43, 26}},
      {f().Button1, {4, 40, 204, 23}},       {f().Button2, {4, 64, 204, 27}},
      {f().CheckBox1, {584, 146, 192, 15}},  {f().Button3, {4, 96, 204, 22}},
      {f().Memo1, {216, 40, 360, 104}},      {f().Edit2, {216, 156, 360, 22}},
      {f().Edit3, {584, 162, 192, 23}},      {f().Button4, {4, 161, 204, 18}},
      {f().Edit1, {48, 133, 56, 22}},        {f().Edit4, {152, 133, 56, 22}},
      {f().StringGrid1, {0, 184, 784, 355}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.w->geometry(), c.geometry) << c.w->metaObject()->className();
  EXPECT_EQ(f().windowTitle(), u("Мирвеласт - 3.2"));
  EXPECT_EQ(f().size(), QSize(784, 539));
  EXPECT_EQ(f().minimumSize(), QSize(630, 400));
  // The window has no maximise button.
  EXPECT_FALSE(f().windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(f().FileListBox1->isVisible());
  EXPECT_EQ(f().Edit1->maxLength(), 5);
  EXPECT_EQ(f().Edit4->maxLength(), 5);
  EXPECT_EQ(f().Edit1->text(), u("00000"));
  EXPECT_EQ(f().Edit4->text(), u("00001"));
  EXPECT_EQ(f().Timer1->interval(), 70);
  EXPECT_EQ(f().Button1->text(), u("Открыть каталог с фотографиями"));
  EXPECT_EQ(f().Edit2->text(), u("Поиск в описи (ввести текст и два клика мышью)"));
}

TEST_F(Window, GridAloneFollowsTheWindowSize) {
  start();
  f().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f()));
  f().resize(900, 700);
  // Only the grid grows: it takes the full 900 width and 700 − 184 = 516 of height, while the memo
  // keeps its place and size.
  EXPECT_EQ(f().StringGrid1->geometry(), QRect(0, 184, 900, 516));
  EXPECT_EQ(f().Memo1->geometry(), QRect(216, 40, 360, 104));
}

TEST_F(Window, TabOrderAndFirstFocus) {
  start();
  f().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f()));
  // Button1 holds focus once the window is shown.
  EXPECT_EQ(QApplication::focusWidget(), f().Button1);
  const std::vector<QWidget*> order = {f().StringGrid1, f().Button1, f().FileListBox1, f().Button2,
                                       f().CheckBox1,   f().Button3, f().Memo1,        f().Edit2,
                                       f().Edit3,       f().Button4, f().Edit1,        f().Edit4};
  std::vector<QWidget*> seen;
  // The walk follows the focus chain from the grid and keeps only the first visit to each listed
  // widget, skipping any other widget in the chain. The guard of 200 steps stops the walk if a
  // listed widget never turns up.
  QWidget* w = f().StringGrid1;
  for (int guard = 0; guard < 200 && seen.size() < order.size(); ++guard, w = w->nextInFocusChain())
    if (std::find(order.begin(), order.end(), w) != order.end() &&
        std::find(seen.begin(), seen.end(), w) == seen.end())
      seen.push_back(w);
  EXPECT_EQ(seen, order);
}

TEST_F(Window, StatusCaptionIsTheTenPieces) {
  writeJpeg(photos / "a.jpg");
  writeJpeg(photos / "b.jpg");
  start();
  // FILNAME and DIRNAME are set directly, and the caption adds ".333" to the name and counts the
  // two photos the file list shows.
  f().FILNAME = "/x/опись";
  f().DIRNAME = photos.path();
  f().FileListBox1->setDirectory(photos.path());
  f().SHOWSTATUS();
  EXPECT_EQ(f().Label1->text(),
            u(" Файл описи : /x/опись.333 (csv-файл для баз данных)\r\n Фотографии: ") +
                QString::fromStdString(photos.path()) + u("    (2 кадров)"));
  // The caption is shown as plain text.
  EXPECT_EQ(f().Label1->textFormat(), Qt::PlainText);
}

TEST_F(Window, EmptyPhotoListEndsTheCaptionWithZero) {
  start();
  f().SHOWSTATUS();
  EXPECT_TRUE(f().Label1->text().endsWith(u("    (0 кадров)")));
}

TEST_F(Window, FadeRunsThirteenTicksFromRedToYellow) {
  start();
  f().FLASHLABEL();
  ASSERT_TRUE(f().Timer1->isActive());
  struct Tick {
    int tick, red, green;
  } table[] = {{21, 234, 21},   {41, 214, 41},   {61, 194, 61},  {81, 174, 81},  {101, 154, 101},
               {121, 134, 121}, {141, 114, 141}, {161, 94, 161}, {181, 74, 181}, {201, 54, 201},
               {221, 34, 221},  {241, 14, 241},  {241, 255, 255}};
  for (const auto& t : table) {
    f().Timer1Timer();
    EXPECT_EQ(f().TICK, t.tick);
    EXPECT_EQ(f().labelColor(), QColor(t.red, t.green, 0));
  }
  EXPECT_FALSE(f().Timer1->isActive());
}

TEST_F(Window, FadeStartedAgainGoesBackToTheFirstColour) {
  start();
  f().FLASHLABEL();
  for (int i = 0; i < 5; ++i) f().Timer1Timer();
  // A second flash midway resets the fade, so the next tick shows the first step's colour, (234,
  // 21, 0).
  f().FLASHLABEL();
  EXPECT_TRUE(f().Timer1->isActive());
  f().Timer1Timer();
  EXPECT_EQ(f().labelColor(), QColor(234, 21, 0));
}

TEST_F(Window, FadeStuckAtExactly240UntilTheNextFlash) {
  start();
  f().FLASHLABEL();
  f().Timer1Timer();
  const QColor reached = f().labelColor();
  // Forcing TICK to 240 freezes the fade: ticks change neither TICK nor the colour, the timer
  // keeps running, and only a new flash lets the fade end in yellow.
  f().TICK = 240;
  for (int i = 0; i < 5; ++i) f().Timer1Timer();
  EXPECT_TRUE(f().Timer1->isActive());
  EXPECT_EQ(f().TICK, 240);
  EXPECT_EQ(f().labelColor(), reached);
  f().FLASHLABEL();
  finishFade();
  EXPECT_EQ(f().labelColor(), QColor(255, 255, 0));
  EXPECT_FALSE(f().Timer1->isActive());
}

TEST_F(Window, TimerTicksThroughTheEventLoop) {
  start();
  f().FLASHLABEL();
  // The real timer runs 13 ticks of 70 ms, about 910 ms in all, well inside the 3000 ms limit.
  QTRY_VERIFY_WITH_TIMEOUT(!f().Timer1->isActive(), 3000);
  EXPECT_EQ(f().labelColor(), QColor(255, 255, 0));
}

TEST_F(Window, DoubleClickOnTheWindowRestoresStandardWidths) {
  start();
  grid().setColWidth(1, 130);
  grid().setColWidth(2, 80);
  grid().setRowHeight(1, 60);
  f().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f()));
  // x = 211 lies between the buttons' right edge at 208 and the memo's left edge at 216, so the
  // click lands on the window itself.
  doubleClick(&f(), QPoint(211, 100));  // between the buttons and the memo
  // The standard sizes are 160, 135 and 450 for the columns, and 0 for row 1.
  EXPECT_EQ(grid().colWidth(0), 160);
  EXPECT_EQ(grid().colWidth(1), 135);
  EXPECT_EQ(grid().colWidth(2), 450);
  EXPECT_EQ(grid().rowHeight(1), 0);
}

TEST_F(Window, DoubleClickOnALabelIsNotTheWindows) {
  start();
  grid().setColWidth(1, 99);
  f().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f()));
  // The double click reaches Label2, not the window, so the width set above survives.
  doubleClick(f().Label2, QPoint(5, 5));
  EXPECT_EQ(grid().colWidth(1), 99);
}

TEST_F(Window, FailureInAHandlerShowsTheErrorBoxAndCancelEndsTheProgram) {
  start();
  prompts.clear();
  // The first error box is answered OK and the second is cancelled, so only the second failure
  // ends the program. run returns false both times.
  prompts.errorAnswers = {true, false};
  EXPECT_FALSE(f().guard().run([] { throw core::IoError("Access denied"); }));
  EXPECT_EQ(env.terminated, 0);
  EXPECT_FALSE(f().guard().run([] { throw core::IoError("Disk Full"); }));
  EXPECT_EQ(env.terminated, 1);
  EXPECT_EQ(prompts.errors(), QStringList({u("Access denied"), u("Disk Full")}));
}

}  // namespace
