// Renaming the photo files after the numbering pattern, and the two number fields.
#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTest>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/photo_list.h"
#include "ui/qt_prompts.h"
#include "ui/text.h"
#include "window_fixture.h"

namespace {

// The boxes' texts are built with CRLF line breaks, so the expected texts below must use the same
// pair to compare equal.
const std::string br = "\r\n";
using enum Answer;

// The first box's whole text, compared exactly; it is asked before any photo is looked at.
const QString kFirstBox =
    qs("Переименование рекомендуется производить сразу же после открытия каталога с фотографиями." +
       br + br + "Желаете переименовать файлы фотографий?" + br +
       "(переименование согласно шаблону 00000-00000.jpg допустимы любые значения от 1 до 99999)");

// The folder and the first photo's name are joined here exactly as passed, with no separator
// added.
QString secondBox(const std::string& folder, const std::string& firstName) {
  return qs("Если сам каталог или любое имя файла содержит кириллицу," + br +
            "то результат переименования может быть непредсказуемым." + br + br +
            "Проверим путь и фото-файл:  " + folder + firstName + br +
            "(но у автора файловых ошибок пока замечено не было)");
}

// The third box: Yes keeps the typed grid as it is, while No rebuilds it from the new file names
// (see NoInTheLastBoxRebuildsTheGridFromTheNewNames).
const QString kLastBox =
    qs("Кстати, можно сохранить прежнюю опись (если вы уже что-то набрали в таблице)." + br +
       "При этом, файл описи останется тем же, поменяются лишь имена фотофайлов." + br + br +
       "* Если опись будет удалена, то рекомендуется выбрать новый файл описи" + br +
       "с помощью кнопки \"Сохранить текст описи как...\"." + br +
       "* Если оставляем текст, то нажмите [F2], чтобы сохранить документ." + br + br +
       "Оставляем текст набранной описи?");

using Files = std::map<std::string, std::string>;  // name -> bytes

class Renaming : public WindowTest {
 protected:
  // The window over a photo folder just opened; each photo holds its first name.
  void openPhotos(const std::vector<std::string>& names) {
    // Each photo's bytes are its own first name, so files() shows which old file ended up under
    // which new name.
    for (const auto& name : names) writeText(photos / name, name);
    start();
    // Queued answer for the folder dialog that Button1 opens.
    prompts.dialogAnswers.push_back(qs(photos.path()));
    f().Button1->click();
    finishFade();
    // Clears the prompts left over from opening, so each test sees only the prompts of its own
    // renaming.
    prompts.clear();
  }
  void numbers(const char* unit, const char* first) {
    f().Edit1->setText(u(unit));
    f().Edit4->setText(u(first));
  }
  // A click on "--- переименовать ---" with the answers of the boxes in turn.
  void rename(std::vector<Answer> answers) {
    // The fake confirm takes these answers in order, one per box shown.
    prompts.confirmAnswers.assign(answers.begin(), answers.end());
    QTest::mouseClick(f().Button4, Qt::LeftButton);
  }
  Files files() const {
    Files out;
    for (const auto& name : core::readPhotoNames(photos.path()))
      out[name] = readText(photos / name);
    return out;
  }
  std::vector<std::string> listed() {
    std::vector<std::string> names;
    // The names as the file list box holds them after the renaming.
    for (int i = 0; i < f().FileListBox1->count(); ++i) names.push_back(f().FileListBox1->name(i));
    return names;
  }
  std::vector<std::string> column(int col) {
    std::vector<std::string> out;
    // Rows 0 and 1 are included, so each expected column starts with its header and the second
    // row.
    for (int row = 0; row < grid().rowCount(); ++row) out.push_back(cell(col, row));
    return out;
  }
  std::string edit(EditBox* e) { return bytes(e->text()); }
};

// Unit 12 and first number 7 over three photos: a gets 7, b gets 8, c gets 9. Afterwards Edit1
// holds the unit padded to five digits, and Edit4 holds the last number given out (9), not the
// next one.
TEST_F(Renaming, WorkedExampleKeepingTheInventory) {
  openPhotos({"a.jpg", "b.JPG", "c.jpg"});
  numbers("12", "7");
  grid().setCell(1, 2, "Москва");
  const QString caption = f().Label1->text();

  // Yes to the first box, Yes to the path check, and Yes to keeping the inventory.
  rename({Yes, Yes, Yes});

  EXPECT_EQ(prompts.texts("confirm"),
            (QStringList{kFirstBox, secondBox(photos.path(), "a.jpg"), kLastBox}));
  EXPECT_EQ(prompts.informations(), QStringList{u("Переименовалось успешно")});
  EXPECT_TRUE(prompts.errors().isEmpty());
  EXPECT_EQ(edit(f().Edit1), "00012");
  EXPECT_EQ(edit(f().Edit4), "00009");
  EXPECT_EQ(files(), (Files{{"00012-00007.jpg", "a.jpg"},
                            {"00012-00008.jpg", "b.JPG"},
                            {"00012-00009.jpg", "c.jpg"}}));
  EXPECT_EQ(listed(),
            (std::vector<std::string>{"00012-00007.jpg", "00012-00008.jpg", "00012-00009.jpg"}));
  // Kept: the grid still names the old files, and no fade starts.
  EXPECT_EQ(column(0), (std::vector<std::string>{"Имя файла", "", "a.jpg", "b.JPG", "c.jpg"}));
  EXPECT_EQ(cell(1, 2), "Москва");
  EXPECT_EQ(f().Label1->text(), caption);
  EXPECT_FALSE(f().Timer1->isActive());
}

TEST_F(Renaming, FailedRenameIsCountedAndUsesUpItsNumber) {
  openPhotos({"a.jpg", "b.JPG", "c.jpg"});
  numbers("12", "7");
  // A directory already holding b.JPG's target name makes that single rename fail.
  mkdir((photos / "00012-00008.jpg").c_str(), 0755);  // b.JPG's new name is taken

  rename({Yes, Yes, Yes});

  EXPECT_EQ(prompts.informations(), QStringList{u("1 файлов переименовались с ошибкой")});
  // b.JPG keeps its old name, and number 8 is not given to c, which still gets 9.
  EXPECT_EQ(
      files(),
      (Files{{"00012-00007.jpg", "a.jpg"}, {"00012-00009.jpg", "c.jpg"}, {"b.JPG", "b.JPG"}}));
  EXPECT_EQ(listed(), (std::vector<std::string>{"00012-00007.jpg", "00012-00009.jpg", "b.JPG"}));
  EXPECT_EQ(edit(f().Edit4), "00009");
}

// No and Closed act alike in the first two boxes; the fields keep their typed, unpadded text, so
// padding happens only after both boxes.
TEST_F(Renaming, NoInEitherOfTheFirstTwoBoxesChangesNothing) {
  const struct {
    std::vector<Answer> answers;
    int boxes;
    const char* told;
  } cases[] = {
      {{No}, 1, "Ничего не переименовали."},
      {{Yes, No}, 2, "Отказались и решили еще раз осмотреть каталог."},
      {{Closed}, 1, "Ничего не переименовали."},  // Escape or the close button
      {{Yes, Closed}, 2, "Отказались и решили еще раз осмотреть каталог."},
  };
  openPhotos({"a.jpg", "b.jpg"});
  numbers("12", "7");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    prompts.clear();
    rename(c.answers);
    EXPECT_EQ(prompts.texts("confirm").size(), c.boxes);
    EXPECT_EQ(prompts.informations(), QStringList{u(c.told)});
    EXPECT_EQ(files(), (Files{{"a.jpg", "a.jpg"}, {"b.jpg", "b.jpg"}}));
    EXPECT_EQ(edit(f().Edit1), "12");
    EXPECT_EQ(edit(f().Edit4), "7");
  }
}

// The folder holds no photograph, so the second box, which would name the first photo, is never
// reached; the error is raised right after the first box.
TEST_F(Renaming, EmptyPhotoListFailsAfterTheFirstBox) {
  writeText(photos / "notes.txt", "x");
  start();
  prompts.dialogAnswers.push_back(qs(photos.path()));
  f().Button1->click();  // no photographs, yet the button is on
  ASSERT_TRUE(f().Button4->isEnabled());
  prompts.clear();

  rename({Yes, Yes, Yes});

  EXPECT_EQ(prompts.texts("confirm"), QStringList{kFirstBox});
  EXPECT_EQ(prompts.errors(), QStringList{u("List index (0) out of bounds")});
  EXPECT_TRUE(prompts.informations().isEmpty());
  EXPECT_EQ(edit(f().Edit1), "00000");
  EXPECT_EQ(edit(f().Edit4), "00001");
  EXPECT_EQ(readText(photos / "notes.txt"), "x");
}

// A field that parses to no number fails after both boxes, before any file moves.
TEST_F(Renaming, FieldThatHoldsNoNumberStopsBeforeAnyRename) {
  const struct {
    const char *unit, *first, *error, *unitAfter;
  } cases[] = {
      {"", "7", "\"\" is an invalid integer", ""},
      {"12", "", "\"\" is an invalid integer", "00012"},  // the unit is rewritten first
  };
  openPhotos({"a.jpg"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unitAfter);
    prompts.clear();
    numbers(c.unit, c.first);
    rename({Yes, Yes, Yes});
    EXPECT_EQ(prompts.texts("confirm").size(), 2);
    EXPECT_EQ(prompts.errors(), QStringList{u(c.error)});
    EXPECT_EQ(edit(f().Edit1), c.unitAfter);
    EXPECT_EQ(edit(f().Edit4), c.first);
    EXPECT_EQ(files(), (Files{{"a.jpg", "a.jpg"}}));
  }
}

// Numbers have no five-digit cap: 99998, 99999 and then 100000. The map orders "00000-100000.jpg"
// first because '1' sorts before '9'.
TEST_F(Renaming, StorageUnitZeroAndPhotoNumbersPast99999) {
  openPhotos({"a.jpg", "b.jpg", "c.jpg"});
  numbers("0", "99998");

  rename({Yes, Yes, Yes});

  EXPECT_EQ(files(), (Files{{"00000-100000.jpg", "c.jpg"},
                            {"00000-99998.jpg", "a.jpg"},
                            {"00000-99999.jpg", "b.jpg"}}));
  EXPECT_EQ(edit(f().Edit1), "00000");
  EXPECT_EQ(edit(f().Edit4), "100000");  // all six digits, though typing stops at five

  // A second run from the field as it stands: 100000 onwards, nothing lost.
  prompts.clear();
  // The files now list as 100000 (c), 99998 (a), 99999 (b). Starting from 100000, c is renamed
  // onto its own name, a gets 100001 and b gets 100002.
  rename({Yes, Yes, Yes});
  EXPECT_EQ(prompts.informations(), QStringList{u("Переименовалось успешно")});
  EXPECT_EQ(files(), (Files{{"00000-100000.jpg", "c.jpg"},
                            {"00000-100001.jpg", "a.jpg"},
                            {"00000-100002.jpg", "b.jpg"}}));
  EXPECT_EQ(edit(f().Edit4), "100002");
}

// Renames go in list order: 00001→00002 fails because that name is taken, 00002→00003 fails too,
// and 00003→00004 succeeds, giving two failures.
TEST_F(Renaming, ShiftedNumbersOntoTakenNamesFailTwice) {
  openPhotos({"00012-00001.jpg", "00012-00002.jpg", "00012-00003.jpg"});
  numbers("12", "2");
  rename({Yes, Yes, Yes});
  EXPECT_EQ(prompts.informations(), QStringList{u("2 файлов переименовались с ошибкой")});
  EXPECT_EQ(files(), (Files{{"00012-00001.jpg", "00012-00001.jpg"},
                            {"00012-00002.jpg", "00012-00002.jpg"},
                            {"00012-00004.jpg", "00012-00003.jpg"}}));
}

TEST_F(Renaming, NoInTheLastBoxRebuildsTheGridFromTheNewNames) {
  openPhotos({"a.jpg", "b.JPG"});
  // Button2 saves the inventory under "opis", written to disk as opis.333, so a later F2 would
  // have a target.
  prompts.dialogAnswers.push_back(qs(photos / "opis"));
  f().Button2->click();
  const std::string saved = readText(photos / "opis.333");
  const std::string settings = readText(settingsPath());
  grid().setCell(1, 2, "Москва");
  grid().setCell(2, 3, "Дача");
  grid().setCell(2, 1, "Архив 1985");
  f().Memo1->setText("Архив 1985");
  grid().setColWidth(1, 210);
  grid().setRowHeight(1, 60);
  const QString caption = f().Label1->text();
  finishFade();
  prompts.clear();
  numbers("3", "1");

  // No in the last box empties the typed text and memo but keeps the column widths and row
  // heights, starts the fade (TICK 1), sets KOLVO to the two photos and leaves the settings file
  // unchanged.
  rename({Yes, Yes, No});

  EXPECT_EQ(prompts.texts("confirm").size(), 3);
  EXPECT_EQ(column(0),
            (std::vector<std::string>{"Имя файла", "", "00003-00001.jpg", "00003-00002.jpg"}));
  EXPECT_EQ(column(1), (std::vector<std::string>{"Место съемки", "Информация:", "", ""}));
  EXPECT_EQ(column(2), (std::vector<std::string>{"Описание фотографии", "", "", ""}));
  EXPECT_EQ(f().Memo1->text(), "");
  EXPECT_EQ(grid().colWidth(1), 210);
  EXPECT_EQ(grid().rowHeight(1), 60);
  EXPECT_EQ(f().TICK, 1);
  EXPECT_TRUE(f().Timer1->isActive());
  EXPECT_EQ(f().KOLVO, 2);
  // The caption says what F2 will do: there is no inventory to save to.
  EXPECT_NE(f().Label1->text(), caption);
  EXPECT_TRUE(f().Label1->text().startsWith(u(" Файл описи : имя не указано.333 ")));
  EXPECT_EQ(readText(settingsPath()), settings);

  // The emptied grid can no longer go over the described inventory by a routine save.
  EXPECT_EQ(f().FILNAME, kNoInventoryName);
  prompts.clear();
  // The key goes to the cell editor when one is open, otherwise to the grid itself.
  QTest::keyClick(grid().editor() ? static_cast<QWidget*>(grid().editor()) : &grid(), Qt::Key_F2);
  EXPECT_EQ(prompts.informations(), QStringList{u("Нечего сохранять :(")});
  EXPECT_EQ(readText(photos / "opis.333"), saved);
}

// A person putting the last box away with Escape or its close button has not answered No.
TEST_F(Renaming, LastBoxPutAwayKeepsTheTypedInventory) {
  const struct {
    const char* what;
    void (*putAway)(QMessageBox& box);
  } ways[] = {
      {"Escape", [](QMessageBox& box) { QTest::keyClick(keyTargetIn(&box), Qt::Key_Escape); }},
      {"close button", [](QMessageBox& box) { box.close(); }},
  };
  openPhotos({"a.jpg", "b.JPG"});
  prompts.dialogAnswers.push_back(qs(photos / "opis"));
  f().Button2->click();
  finishFade();
  // A real box is shown only for the last question; the others are answered Yes through confirmBy.
  QtPrompts real;
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    const std::string typed = std::string("Дача, ") + way.what;
    grid().setCell(2, 3, typed);  // typed since the last save
    // Snapshot of the grid, memo and caption before renaming, to check they survive the box being
    // put away.
    const core::Grid before = grid().data();
    const std::string memo = f().Memo1->text();
    const QString caption = f().Label1->text();
    prompts.clear();
    int realBoxes = 0;
    prompts.confirmBy = [&](const QString& text) {
      if (text != kLastBox) return Yes;
      ++realBoxes;
      // Runs once the real box's modal loop is running, and puts the box away without pressing any
      // of its buttons.
      QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        way.putAway(*box);
      });
      return real.confirm(text);
    };

    // No queued answers: confirmBy answers every box.
    rename({});

    EXPECT_EQ(realBoxes, 1);
    EXPECT_EQ(grid().data().rows(), before.rows());
    EXPECT_EQ(f().Memo1->text(), memo);
    EXPECT_EQ(f().FILNAME, photos / "opis");
    EXPECT_EQ(f().Label1->text(), caption);
    EXPECT_FALSE(f().Timer1->isActive());

    // F2 saves what was typed under the same inventory name.
    prompts.confirmBy = nullptr;
    prompts.clear();
    QTest::keyClick(grid().editor() ? static_cast<QWidget*>(grid().editor()) : &grid(), Qt::Key_F2);
    EXPECT_TRUE(prompts.errors().isEmpty());
    // The typed cell reaches the file on its own line under the same name, opis.333.
    EXPECT_NE(readText(photos / "opis.333").find("\n" + typed + "\n"), std::string::npos);
    // Lets the fade end so the next way starts from a settled window.
    finishFade();
  }
}

class NumberFields : public Renaming {
 protected:
  // The window is shown and made active so that mouse clicks give focus and key events reach the
  // edits.
  void SetUp() override {
    start();
    f().show();
    f().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f()));
  }
  void focus(EditBox* e) {
    QTest::mouseClick(e, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), e);
  }
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), k, mods);
  }
  // Each character is sent with Qt::Key_unknown and only its text, so any filtering has to go by
  // the text.
  void type(const QString& text) {
    for (QChar ch : text)
      QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(ch),
                          Qt::NoModifier);
  }
};

TEST_F(NumberFields, OnlyDigitsAreTyped) {
  for (EditBox* e : {f().Edit1, f().Edit4}) {
    SCOPED_TRACE(e == f().Edit1 ? "Edit1" : "Edit4");
    focus(e);
    // On an empty field, Home and Shift+End select nothing; they are here to show such keys are
    // not blocked.
    key(Qt::Key_Home);  // keys that type nothing keep their effect
    key(Qt::Key_End, Qt::ShiftModifier);
    type(u("12"));
    EXPECT_EQ(edit(e), "12");
    // The expectation shows that Backspace and Return, like the letter, the space and the minus,
    // leave "12" as it was.
    for (Qt::Key k : {Qt::Key_A, Qt::Key_Space, Qt::Key_Minus, Qt::Key_Backspace, Qt::Key_Return})
      key(k);
    type(u("ж.+"));
    EXPECT_EQ(edit(e), "12");
    type(u("3456"));
    // "12" plus "3456" stops at five characters: "12345", and the 6 is dropped.
    EXPECT_EQ(edit(e), "12345");  // full at five
    key(Qt::Key_Home);
    // Delete at the start removes the "1", leaving room for one more digit, which the 9 then fills
    // at the front.
    key(Qt::Key_Delete);
    EXPECT_EQ(edit(e), "2345");
    type(u("9"));
    EXPECT_EQ(edit(e), "92345");
  }
}

TEST_F(NumberFields, SixDigitsWrittenByTheRenamingStillLimitTypingToFive) {
  // Six digits put in past the limit, as the renaming writes after 99999.
  f().Edit4->setTextBeyondLimit(u("100000"));
  focus(f().Edit4);
  key(Qt::Key_End);
  type(u("7"));
  EXPECT_EQ(edit(f().Edit4), "100000");
  key(Qt::Key_Home);
  // Deleting the leading "1" of "100000" leaves "00000", which is still five characters, so the 7
  // typed next is refused.
  key(Qt::Key_Delete);
  EXPECT_EQ(edit(f().Edit4), "00000");
  EXPECT_EQ(f().Edit4->cursorPosition(), 0);
  type(u("7"));
  EXPECT_EQ(edit(f().Edit4), "00000");
  EXPECT_EQ(f().Edit4->maxLength(), 5);
}

// The boxes of the program itself: only their buttons answer. Escape, the close button and the
// program quitting put a box away unanswered: neither a No nor, in the error box, a Cancel.
TEST(QtPromptsBoxes, OnlyTheButtonsAnswer) {
  // Finds the modal box currently open, failing the test when there is none.
  auto box = [] {
    auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!b) ADD_FAILURE() << "no box";
    return b;
  };
  auto button = [box](QMessageBox::StandardButton which) {
    return [box, which] { box()->button(which)->click(); };
  };
  // The keyboard's way to press a button: its mnemonic letter, as the translation spells it.
  auto mnemonic = [box](QMessageBox::StandardButton which) {
    return [box, which] {
      QMessageBox* b = box();
      // Presses the key of the button's first shortcut, the mnemonic that its translated label
      // defines.
      QTest::keyClick(b, b->button(which)->shortcut()[0].key());
    };
  };
  auto escape = [box] { QTest::keyClick(keyTargetIn(box()), Qt::Key_Escape); };
  auto closeButton = [box] { box()->close(); };
  // Ends the event loop while a box is open; the expectations show the box then returns
  // unanswered.
  auto quit = [] { QCoreApplication::exit(0); };
  const struct {
    const char* what;
    std::function<void()> act;
    Answer answer;
    bool goOn;  // the error box's answer
  } cases[] = {
      {"Yes/OK", nullptr, Yes, true},
      {"No/Cancel", nullptr, No, false},
      {"No by its mnemonic/Cancel", nullptr, No, false},
      {"Escape", escape, Closed, true},
      {"close button", closeButton, Closed, true},
      {"quit", quit, Closed, true},
  };
  // The first three cases are answered by a button or mnemonic picked by case index; the other
  // cases use c.act for both boxes.
  const std::function<void()> confirmActs[] = {button(QMessageBox::Yes), button(QMessageBox::No),
                                               mnemonic(QMessageBox::No)};
  const std::function<void()> errorActs[] = {button(QMessageBox::Ok), button(QMessageBox::Cancel),
                                             button(QMessageBox::Cancel)};
  QtPrompts prompts;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.what);
    // Starting each value opposite to the expected one means a call that never assigns it is
    // caught.
    Answer answer = c.answer == Yes ? No : Yes;
    bool goOn = !c.goOn;
    // Owns the acts' timers: an act left pending (a box that never ran its loop because the
    // program was quitting) must not fire in a later test.
    QObject acts;
    // The prompts must run inside the event loop started below, as they do in the program.
    QTimer::singleShot(0, [&] {
      QTimer::singleShot(0, &acts, c.act ? c.act : confirmActs[i]);
      answer = prompts.confirm(u("Желаете?"));
      QTimer::singleShot(0, &acts, c.act ? c.act : errorActs[i]);
      goOn = prompts.error(u("Access denied"));
      QCoreApplication::exit(0);
    });
    QCoreApplication::exec();  // as in the program; its end also clears the quit
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(goOn, c.goOn);
  }
}

}  // namespace
