// The enlarged preview (a click or Control+S) and the window's own keys F1, F3 and F10, through
// the real window.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <vector>

#include "real_box_prompts.h"
#include "search_window_fixture.h"
#include "ui/text.h"
#include "window_fixture.h"

namespace {

// The only two geometries Image1 may have. enlarged() fails on any other and reports true only for
// kLarge, the 777 by 777 box at (2, 3).
const QRect kSmall(584, 3, 190, 144);
const QRect kLarge(2, 3, 777, 777);

// The help text, with CR LF line ends, that every F1 press must show in an information box. Tests
// compare it byte for byte through bytes().
const char* const kKeyHelp =
    "Справка по клавишам\r\n"
    "\r\n"
    "[F1 ] - Вызов окна справки по клавишам\r\n"
    "[F2 ] - Быстрое сохранение\r\n"
    "[F3 ] - Найти текст (искать далее)\r\n"
    "[F4 ] - Вставка в поле слов \"То же самое\"\r\n"
    "[F5 ] - Копирование ячейки и переход на строчку ниже\r\n"
    "[F10] - Выход без запроса и без сохранения\r\n"
    "[Ctrl]+[s] - как и клик по картинке - масштабирование\r\n";

// Fixture over the prompt implementation, so the same helpers run with scripted prompts
// (Enlargement) and with real message boxes (KeysWithRealBox).
template <class Prompts>
class Keys : public SearchWindow<Prompts> {
 protected:
  using Base = SearchWindow<Prompts>;
  TForm1& w() { return Base::f(); }

  // The fourteen controls that the enlarged preview hides, in their order.
  std::vector<QWidget*> covered() {
    // A fresh vector is built at each call. Tests index it again and again and rely on this fixed
    // order to pair it with saved per-control values.
    return {w().StringGrid1, w().Button1, w().Button2, w().Button3, w().Button4,
            w().CheckBox1,   w().Label1,  w().Label2,  w().Label3,  w().Edit1,
            w().Edit2,       w().Edit3,   w().Edit4,   w().Memo1};
  }
  // Checks that the window is in a consistent state as well as reporting it. The geometry must be
  // one of the two boxes. The fourteen controls must all be hidden when large and all shown when
  // small. Image1 must be visible and FileListBox1 hidden in either state.
  bool enlarged() {
    bool allHidden = true, allShown = true;
    // A visible control clears allHidden and a hidden one clears allShown. A mix of the two leaves
    // both false, so the check below fails in either state.
    for (QWidget* c : covered()) (c->isVisible() ? allHidden : allShown) = false;
    const QRect g = w().Image1->geometry();
    // The streamed position and width say which geometry was found when it matches neither box.
    EXPECT_TRUE(g == kSmall || g == kLarge) << g.x() << "," << g.y() << " " << g.width();
    EXPECT_TRUE(g == kLarge ? allHidden : allShown);
    EXPECT_TRUE(w().Image1->isVisible());
    EXPECT_FALSE(w().FileListBox1->isVisible());
    return g == kLarge;
  }

  // A key as the window system delivers it: to the focused control, or the window itself.
  void press(QKeyEvent event) {
    // Nothing may have focus, for example after enlarging. In that case the key goes to the window
    // itself.
    QWidget* target = QApplication::focusWidget();
    QApplication::sendEvent(target ? target : &w(), &event);
    // The release copies every field of the press, so handlers that read native codes or text see
    // a matched pair. It goes to the target chosen before the press, even if the press moved the
    // focus.
    QKeyEvent release(QEvent::KeyRelease, event.key(), event.modifiers(), event.nativeScanCode(),
                      event.nativeVirtualKey(), event.nativeModifiers(), event.text());
    QApplication::sendEvent(target ? target : &w(), &release);
  }
  // Events built here carry no scan code, virtual key or text, only the Qt key and modifiers.
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    press(QKeyEvent(QEvent::KeyPress, k, mods));
  }
  // Control+S from a Latin layout under X11: the scan code and the key agree.
  void controlS(Qt::KeyboardModifiers more = Qt::NoModifier) {
    // more adds further modifiers, such as Shift or Alt, to Control while keeping the same native
    // codes and text.
    press(QKeyEvent(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier | more, 39, 's', 0x4,
                    QStringLiteral("\x13")));
  }
  // The point is relative to Image1, so it lies inside the picture in both the small and the large
  // geometry.
  void clickPreview() { QTest::mouseClick(w().Image1, Qt::LeftButton, {}, QPoint(5, 5)); }
  QWidget* focus() { return QApplication::focusWidget(); }
};

using Enlargement = Keys<ScriptedPrompts>;
using KeysWithRealBox = Keys<RealBoxPrompts>;

// Button2 is disabled first, so the later comparison shows that switching restores each control's
// own enabled state rather than enabling all of them. After three clicks, the window size, grid
// cursor, check box and the absence of prompts must all be unchanged.
TEST_F(Enlargement, AClickSwitchesToLargeAndBackAndTheFocusGoesNowhere) {
  open();
  w().Edit2->setFocus();
  w().Button2->setEnabled(false);
  // The lambda runs at once and saves each covered control's enabled state before any switching.
  const auto enabled = [&] {
    std::vector<bool> out;
    for (QWidget* c : covered()) out.push_back(c->isEnabled());
    return out;
  }();
  const QSize window = w().size();
  clickPreview();
  EXPECT_TRUE(enlarged());
  EXPECT_EQ(focus(), nullptr);
  clickPreview();
  EXPECT_FALSE(enlarged());
  EXPECT_EQ(focus(), nullptr);
  clickPreview();
  EXPECT_TRUE(enlarged());
  for (size_t i = 0; i < covered().size(); ++i) EXPECT_EQ(covered()[i]->isEnabled(), enabled[i]);
  EXPECT_EQ(w().size(), window);
  EXPECT_EQ((std::pair(grid().col(), grid().row())), std::pair(1, 2));
  EXPECT_TRUE(w().CheckBox1->isChecked());
  EXPECT_TRUE(prompts.shown.empty());
}

// Switching back by key focuses the grid's editor, unlike switching back by click. A click
// followed by Control+S also ends small with the editor focused.
TEST_F(Enlargement, ControlSSwitchesLikeAClickAndBackToSmallFocusesTheGrid) {
  open();
  w().Memo1->setFocus();
  controlS();
  EXPECT_TRUE(enlarged());
  EXPECT_EQ(focus(), nullptr);
  controlS();
  EXPECT_FALSE(enlarged());
  EXPECT_EQ(focus(), grid().editor());
  clickPreview();
  controlS();
  EXPECT_FALSE(enlarged());
  EXPECT_EQ(focus(), grid().editor());
}

// Each press must flip the state exactly when switches is true. For example, from small a
// switching case expects large, and a non-switching one expects small again. The Dvorak and
// Colemak cases show that the key the layout reports decides, not where the key sits. The
// Russian-layout case switches through its native codes, but the same key without them does not.
TEST_F(Enlargement, OnlyControlWithTheKeyTheLayoutCallsSSwitches) {
  open();
  struct Case {
    const char* what;
    int key;
    Qt::KeyboardModifiers mods;
    quint32 scanCode, virtualKey;
    bool switches;
  };
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const Case cases[] = {
      {"Control+S", Qt::Key_S, ctrl, 39, 's', true},
      {"Control+Shift+S", Qt::Key_S, ctrl | Qt::ShiftModifier, 39, 'S', true},
      {"Control+Alt+S", Qt::Key_S, ctrl | Qt::AltModifier, 39, 's', true},
      {"Control+S, Russian layout", 0x042B, ctrl, 39, 0x6d9, true},
      // Dvorak's S lies where Latin keyboards bear ";", and its O where they bear S.
      {"Control+S, Dvorak", Qt::Key_S, ctrl, 47, 's', true},
      {"Control+O, Dvorak", Qt::Key_O, ctrl, 39, 'o', false},
      // Colemak's S lies on the D key, its R on the S key.
      {"Control+S, Colemak", Qt::Key_S, ctrl, 40, 's', true},
      {"Control+R, Colemak", Qt::Key_R, ctrl, 39, 'r', false},
      {"Control with the S key giving no letter", Qt::Key_unknown, ctrl, 39, 0, false},
      {"Control+S, no native codes", Qt::Key_S, ctrl, 0, 0, true},
      {"Meta+S", Qt::Key_S, Qt::MetaModifier, 39, 's', false},
      {"S", Qt::Key_S, Qt::NoModifier, 39, 's', false},
      {"Shift+S", Qt::Key_S, Qt::ShiftModifier, 39, 'S', false},
      {"Control+Ы elsewhere", 0x042B, ctrl, 0, 0, false},
      {"Control+D", Qt::Key_D, ctrl, 40, 'd', false},
  };
  // Cases share one window, so each starts from the state the previous case left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool before = enlarged();
    // Native modifiers are 0 and no text is given, unlike controlS().
    press(QKeyEvent(QEvent::KeyPress, c.key, c.mods, c.scanCode, c.virtualKey, 0));
    EXPECT_EQ(enlarged(), before != c.switches);
  }
}

// Three presses, the last two marked as auto-repeat, are sent with no release between them. Each
// toggles, so an odd count ends enlarged.
TEST_F(Enlargement, HeldControlSSwitchesWithEveryRepeat) {
  open();
  QWidget* target = grid().editor();
  target->setFocus();
  for (bool repeat : {false, true, true}) {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, 39, 's', 0x4, QString(),
                    repeat);
    QApplication::sendEvent(focus() ? focus() : &w(), &event);
  }
  EXPECT_TRUE(enlarged());
}

// The displayed file is deleted before enlarging. The same cacheKey shows that the kept image is
// redrawn, with no file read and no prompt.
TEST_F(Enlargement, ThePictureIsDrawnAtTheNewSizeWithoutALoad) {
  open();
  const QImage shown = w().Image1->picture();
  std::remove((photos / "p0.jpg").c_str());  // the photo on show is gone
  clickPreview();
  ASSERT_TRUE(enlarged());
  EXPECT_EQ(w().Image1->picture().cacheKey(), shown.cacheKey());
  EXPECT_EQ(w().Image1->pictureRect(), QRect(0, 0, 777, 777));  // p0 is square
  const QImage drawn = w().Image1->grab().toImage();
  // The grab must be at least 777 pixels wide for the pixel at 770 to exist.
  ASSERT_GE(drawn.width(), 777);
  EXPECT_GT(qRed(drawn.pixel(770, 770)), 200);  // red to the far corner
  EXPECT_TRUE(prompts.shown.empty());
}

// finishFade leaves the label at rest, and FLASHLABEL starts a new fade. Three timer ticks while
// enlarged must keep the timer running. Switching back must show Label1 in the colour those ticks
// reached.
TEST_F(Enlargement, AFadeGoesOnUnseenAndShowsTheColourItReached) {
  open();
  finishFade();
  w().FLASHLABEL();
  clickPreview();
  for (int i = 0; i < 3; ++i) w().Timer1Timer();
  EXPECT_TRUE(w().Timer1->isActive());
  clickPreview();
  EXPECT_TRUE(w().Label1->isVisible());
  EXPECT_EQ(w().labelColor(), QColor(194, 61, 0));
}

// The search still runs with the grid hidden. It moves the grid position and XMLCOL/XMLROW to the
// hit while focus stays empty. New text in Edit2 restarts from the top, and the next F3 continues
// to the following hit.
TEST_F(Enlargement, F3WhileEnlargedWalksTheHitsWithThePreviewFollowing) {
  open();
  w().Edit2->setText(u("сад"));
  clickPreview();
  key(Qt::Key_F3);
  EXPECT_EQ(where(), at(4, 5));
  EXPECT_EQ((std::pair(w().XMLCOL, w().XMLROW)), std::pair(2, 6));
  EXPECT_EQ(focus(), nullptr);
  w().Edit2->setText(u("Дом"));
  key(Qt::Key_F3);
  EXPECT_EQ(where(), at(0, 1));
  key(Qt::Key_F3);
  EXPECT_EQ(where(), at(4, 5));
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_TRUE(enlarged());
  clickPreview();  // no focus request was left waiting for the grid to show
  EXPECT_EQ(focus(), nullptr);
  EXPECT_TRUE(prompts.shown.empty());
}

// Two presses while small and one while enlarged, each with different modifiers, must give exactly
// three help boxes.
TEST_F(Enlargement, F1ShowsTheKeyHelpWhateverTheModifiers) {
  open();
  key(Qt::Key_F1);
  key(Qt::Key_F1, Qt::ShiftModifier);
  clickPreview();
  key(Qt::Key_F1, Qt::ControlModifier | Qt::AltModifier);
  ASSERT_EQ(prompts.informations().size(), 3);
  for (const QString& text : prompts.informations()) EXPECT_EQ(bytes(text), kKeyHelp);
}

TEST_F(Enlargement, ControlF3SearchesAndAltF10EndsWithoutSavingOrAsking) {
  open();
  // Both files are read before the edit, so the checks after Alt+F10 prove nothing was written.
  const std::string inventory = readText(photos / "opis.333");
  const std::string settings = readText(settingsPath());
  w().Edit2->setText(u("Река"));
  // Control does not stop F3 from searching. The edited cell below gives the program something it
  // could save.
  key(Qt::Key_F3, Qt::ControlModifier);
  EXPECT_EQ(where(), at(3, 4));
  grid().setCell(2, 4, "изменено");
  key(Qt::Key_F10, Qt::AltModifier);
  EXPECT_EQ(env.terminated, 1);
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_EQ(readText(photos / "opis.333"), inventory);
  EXPECT_EQ(readText(settingsPath()), settings);
  clickPreview();
  key(Qt::Key_F10);  // enlarged too
  EXPECT_EQ(env.terminated, 2);
}

// While the real help box is open, F1, F3 and F10 are sent three ways, and Control+S is added.
// None may act on the window: one box only, no termination, TFINDER still 0, the cursor and size
// unchanged, and no error prompts.
TEST_F(KeysWithRealBox, KeysMeantForAnOpenBoxNeverReachTheWindow) {
  open();
  w().Edit2->setText(u("сад"));
  w().Edit2->setFocus();
  // Taken before the box opens, so the direct events go to Edit2, the control that had the
  // window's focus.
  QWidget* windowFocus = focus();
  prompts.whileOpen = [&](QMessageBox& box) {
    for (Qt::Key k : {Qt::Key_F1, Qt::Key_F3, Qt::Key_F10}) {
      QTest::keyClick(keyTargetIn(&box), k);
      // Even sent by code straight to the window's control, past the modality.
      QKeyEvent direct(QEvent::KeyPress, k, Qt::NoModifier);
      QApplication::sendEvent(windowFocus, &direct);
      QTest::keyClick(&w(), k);
    }
    controlS();
  };
  key(Qt::Key_F1);
  EXPECT_EQ(prompts.opened, 1);
  EXPECT_EQ(prompts.informations().size(), 1);
  EXPECT_EQ(env.terminated, 0);
  EXPECT_EQ(w().TFINDER, 0);
  EXPECT_EQ((std::pair(grid().col(), grid().row())), std::pair(1, 2));
  EXPECT_FALSE(enlarged());
  EXPECT_TRUE(prompts.errors().isEmpty());
}

}  // namespace
