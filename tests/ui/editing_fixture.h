#pragma once
// The real window over an inventory of photographs that differ in size and colour, shown and
// active, the grid's editor focused; with the keys and clicks a person uses on it.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../described_grid.h"
#include "core/grid.h"
#include "core/inventory_files.h"
#include "ui/edited_text.h"
#include "ui/text.h"
#include "window_fixture.h"

struct Photo {
  std::string name;
  QSize size;
  QColor color;
  std::string place, description;
};

// The pictures differ in size, so the preview's picture tells which one was loaded.
inline const std::vector<Photo> kPhotos = {
    {"a.jpg", {40, 30}, Qt::red, "Москва", "Дом"},
    {"b.JPG", {30, 40}, Qt::green, "Тула", "Сад"},
    {"c.jpg", {50, 20}, Qt::blue, "Орёл", ""},
};
inline const QSize kInfoPicture(64, 16);

inline bool looksLike(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) < 60 && std::abs(a.green() - b.green()) < 60 &&
         std::abs(a.blue() - b.blue()) < 60 && a.alpha() == 255;
}

class Editing : public WindowTest {
 protected:
  std::string base() const { return photos / "opis"; }

  // The photos and the inventory "opis" of their rows, which the settings file resumes at (col,
  // row). Column 0 of the info row names a real picture, so a load on the info row would show.
  void makeInventory(const std::vector<Photo>& rows, bool display, const std::string& info,
                     int col = 1, int row = 2) {
    std::vector<std::string> descriptions;
    for (const Photo& p : rows) descriptions.push_back(p.description);
    core::Grid g = describedGrid(
        descriptions, info, [&](int i) { return rows[i].name; }, "");
    g.setCell(0, 1, "info.png");
    for (size_t i = 0; i < rows.size(); ++i) {
      g.setCell(1, static_cast<int>(i) + 2, rows[i].place);
      writeJpeg(photos / rows[i].name, rows[i].size.width(), rows[i].size.height(), rows[i].color);
    }
    QImage png(kInfoPicture, QImage::Format_RGB32);
    png.fill(Qt::white);
    png.save(qs(photos / "info.png"), "PNG");
    writeText(base() + ".333", core::format333(g));
    writeSettings(std::string(display ? "+" : "-") + "\n" + std::to_string(col) + "\n" +
                  std::to_string(row) + "\n" + photos.path() + "\n" + base() + "\n");
  }

  // A fresh window over the standard inventory, shown and active, the grid's editor focused.
  void open(bool display, int col = 1, int row = 2, const std::string& info = "Архив 1985") {
    form.reset();
    makeInventory(kPhotos, display, info, col, row);
    startShown();
  }

  void startShown() {
    start();
    f().show();
    f().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f()));
    grid().openEditor();
    // On a hidden row the grid itself holds the focus.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus == grid().editor() || focus == &grid());
    prompts.clear();
  }

  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_TRUE(target);
    QTest::keyClick(target, k, mods);
  }

  // A key held down: X11 sends a release and a press for every repeat, then the real release.
  // afterPress(i) runs after the i-th press, with no rest before the next.
  void holdKey(Qt::Key k, int repeats, const std::function<void(int)>& afterPress = {}) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_TRUE(target);
    auto send = [&](QEvent::Type type, bool repeat) {
      QKeyEvent event(type, k, Qt::NoModifier, QString(), repeat);
      QApplication::sendEvent(target, &event);
    };
    auto press = [&](int i, bool repeat) {
      send(QEvent::KeyPress, repeat);
      if (afterPress) afterPress(i);
    };
    press(0, false);
    for (int i = 1; i <= repeats; ++i) {
      send(QEvent::KeyRelease, true);
      press(i, true);
    }
    send(QEvent::KeyRelease, false);
  }

  // Cyrillic cannot go through QTest::keyClicks.
  void typeInto(QWidget* w, const QString& text) {
    for (QChar ch : text)
      QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }

  void clickCell(int col, int row) {
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid().cellRect(col, row).center());
  }

  void paste(QWidget* w, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
  }

  // What an input method types: its commit string arrives whole.
  void commitInputMethodText(QWidget* w, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(w, &event);
  }

  // A cell as the last save wrote it into the ".333".
  std::string savedCell(int col, int row) {
    core::Grid saved;
    core::loadInventory(saved, base());
    return saved.cell(col, row);
  }

  QSize picture() { return f().Image1->picture().size(); }
  std::string edit3() { return editedBytes(f().Edit3->text()); }
  QColor editorBase() { return grid().editor()->palette().color(QPalette::Base); }
  void removePhoto(const std::string& name) { std::remove((photos / name).c_str()); }
};
