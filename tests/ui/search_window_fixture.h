#pragma once
// The real window over an inventory of five photographs with descriptions to search, shown and
// active, with the prompts of the test's choice.
#include <QApplication>
#include <QTest>
#include <string>
#include <vector>

#include "../described_grid.h"
#include "core/inventory_files.h"
#include "window_fixture.h"

inline const QString kNoHit = QString::fromUtf8(
    "Конец списка: заданный текст не найден\r\n(поиск ведется только по полю \"Описание "
    "фотографии\")");

// Data index i is photo p<i>.jpg, (20 + 10 i) by 20 pixels, so the preview tells the row.
inline const std::vector<std::string> kDescriptions = {
    "Дом на Arbat",  // 0
    "Сад",           // 1
    "дом у реки",    // 2
    "Река Ока",      // 3
    "Дом и сад",     // 4, the last data row
};

inline QSize photoSize(int index) { return {20 + 10 * index, 20}; }

template <class Prompts>
class SearchWindow : public WindowTest {
 protected:
  // The inventory "opis" of the photos, resumed at (col, row), the window shown and active.
  void open(const std::vector<std::string>& descriptions = kDescriptions, int col = 1,
            int row = 2) {
    const core::Grid g = describedGrid(
        descriptions, "Тула, архив Сад", [](int i) { return "p" + std::to_string(i) + ".jpg"; },
        "Тула");
    for (int i = 0; i < static_cast<int>(descriptions.size()); ++i)
      writeJpeg(photos / g.cell(0, i + 2), photoSize(i).width(), photoSize(i).height());
    writeText(photos / "opis.333", core::format333(g));
    writeSettings("+\n" + std::to_string(col) + "\n" + std::to_string(row) + "\n" + photos.path() +
                  "\n" + photos / "opis" + "\n");
    show();
  }

  void show() {
    form = std::make_unique<TForm1>(prompts, env);
    f().show();
    f().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f()));
    prompts.clear();
  }

  EditBox& box() { return *f().Edit2; }

  // The search text as the user types it: a click into the box, the old text selected away,
  // one key per character (Cyrillic cannot go through QTest::keyClicks).
  void typeSearch(const QString& text) {
    QTest::mouseClick(&box(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), &box());
    box().selectAll();
    QTest::keyClick(&box(), Qt::Key_Delete);
    for (QChar ch : text)
      QTest::sendKeyEvent(QTest::Click, &box(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }

  // A key pressed and released where the focus is.
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_TRUE(target);
    QTest::keyClick(target, k, mods);
  }

  int noHitBoxes() const { return prompts.informations().count(kNoHit); }
  // The cursor, TFINDER and the photo on show.
  struct Where {
    int col, row, finder;
    QSize picture;
    bool operator==(const Where&) const = default;
  };
  Where where() { return {grid().col(), grid().row(), f().TFINDER, f().Image1->picture().size()}; }
  Where at(int index, int finder) { return {2, index + 2, finder, photoSize(index)}; }
  bool gridFocused() {
    QWidget* w = QApplication::focusWidget();
    return w && (w == &grid() || grid().isAncestorOf(w));
  }

  // The window goes before these, which it holds references to.
  void TearDown() override { form.reset(); }

  Prompts prompts;  // in place of the fixture's own
  TestEnvironment env{program.path()};
};
