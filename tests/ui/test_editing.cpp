// Describing photographs: the grid-click behaviour, the grid's F2/F4/F5, editing-done and the
// info text in the memo, through the real window.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "core/grid.h"
#include "core/inventory_files.h"
#include "editing_fixture.h"
#include "ui/text.h"

namespace {

// The editor's Base colour after the user has released a key in it; F2 and F5 are expected to
// leave it so too.
const QColor kYellow(255, 255, 0);
// The words F4 appends to the current row's description, once per press.
const char* const kSameWords = "То же самое";

// A click on row 1 sets the hint to the info text and Edit3 to column 0's "info.png". The 40 by 30
// picture of a.jpg must stay, even though info.png is a real 64 by 16 image that would replace it
// if loaded.
TEST_F(Editing, ClickOnTheInfoRowShowsItsTextAndLoadsNoPicture) {
  open(true);
  ASSERT_EQ(picture(), QSize(40, 30));
  // The info row is given a height so its cell has a rectangle the click can hit.
  grid().setRowHeight(1, 60);
  clickCell(2, 1);
  EXPECT_EQ(grid().row(), 1);
  EXPECT_EQ(grid().hint(), "Архив 1985");
  EXPECT_EQ(picture(), QSize(40, 30));
  EXPECT_EQ(edit3(), "info.png");
  EXPECT_TRUE(prompts.shown.empty());
}

// With CheckBox1 unticked, a click on row 3 updates the hint and the file name to b.JPG. The
// preview keeps a.jpg's 40 by 30.
TEST_F(Editing, WithDisplayOffOnlyTheHintAndTheNameFollowTheCursor) {
  open(true);
  QTest::mouseClick(f().CheckBox1, Qt::LeftButton);
  ASSERT_FALSE(f().CheckBox1->isChecked());
  clickCell(1, 3);
  EXPECT_EQ(grid().hint(), "Сад");
  EXPECT_EQ(edit3(), "b.JPG");
  EXPECT_EQ(picture(), QSize(40, 30));
}

// Each key goes to the focused editor. Rows 3, 4, 3 and 2 must each bring their hint, name and
// picture as a click would; c.jpg's empty description gives an empty hint.
TEST_F(Editing, ArrowKeysRefreshLikeAClick) {
  open(true);
  struct Step {
    Qt::Key key;
    int row;
    const char* hint;
    const char* name;
    QSize picture;
  } steps[] = {
      {Qt::Key_Down, 3, "Сад", "b.JPG", {30, 40}},
      {Qt::Key_Down, 4, "", "c.jpg", {50, 20}},
      {Qt::Key_Up, 3, "Сад", "b.JPG", {30, 40}},
      {Qt::Key_Up, 2, "Дом", "a.jpg", {40, 30}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.row);
    key(s.key);
    EXPECT_EQ(grid().row(), s.row);
    EXPECT_EQ(grid().hint(), s.hint);
    EXPECT_EQ(edit3(), s.name);
    EXPECT_EQ(picture(), s.picture);
  }
  EXPECT_TRUE(prompts.shown.empty());
}

// b.JPG is 30 by 40 and green, so pixel (15, 20) is its centre. The colour is compared within
// looksLike's tolerance.
TEST_F(Editing, UpperCaseJpgIsShownLikeLowerCase) {
  open(true);
  clickCell(2, 3);
  EXPECT_TRUE(prompts.errors().isEmpty());
  EXPECT_EQ(picture(), QSize(30, 40));
  EXPECT_TRUE(looksLike(f().Image1->picture().pixelColor(15, 20), Qt::green));
}

// The box is 190 by 144, and the scale is the smaller of 190 / width and 144 / height, with the
// drawn size truncated. For 400 by 100, min(0.475, 1.44) = 0.475 gives 190 by 47.5, drawn as 190
// by 47. For 40 by 30, min(4.75, 4.8) gives 190 by 142.5, drawn as 142.
TEST_F(Editing, PreviewScalesByTheProportionalRule) {
  struct Case {
    QSize picture;
    QRect drawn;  // in the 190 by 144 box
  } cases[] = {
      {{400, 100}, {0, 0, 190, 47}},   // wide: full width, 47.5 truncated
      {{100, 400}, {0, 0, 36, 144}},   // tall: full height
      {{40, 30}, {0, 0, 190, 142}},    // small: enlarged, 142.5 truncated
      {{300, 170}, {0, 0, 190, 107}},  // 107.67 truncated
  };
  std::vector<Photo> rows;
  for (const Case& c : cases)
    rows.push_back({"p" + std::to_string(rows.size()) + ".jpg", c.picture, Qt::blue, "", ""});
  // Builds an inventory of these sizes with no info text, in place of the kPhotos that open()
  // would use.
  makeInventory(rows, true, "");
  startShown();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    // Data row i is grid row i + 2, where p<i>.jpg is named.
    clickCell(1, static_cast<int>(i) + 2);
    const QRect r = f().Image1->pictureRect();
    EXPECT_EQ(r, cases[i].drawn);
    // Painted inside the rectangle and nowhere beyond it.
    const QImage drawn = f().Image1->grab().toImage();
    // (right − 1, bottom − 1) lies just inside the drawn rectangle, so blue there shows the
    // picture reaches its corner.
    EXPECT_TRUE(looksLike(drawn.pixelColor(r.right() - 1, r.bottom() - 1), Qt::blue));
    // Looks two pixels past the side that is short of the box: to the right when fewer than 190
    // wide, else below. No blue there means nothing was painted beyond the rectangle.
    const QPoint beyond = r.width() < 190 ? QPoint(r.right() + 2, r.height() / 2)
                                          : QPoint(r.width() / 2, r.bottom() + 2);
    EXPECT_FALSE(looksLike(drawn.pixelColor(beyond), Qt::blue));
  }
  EXPECT_TRUE(prompts.errors().isEmpty());
}

// With b.JPG deleted, the click still moves to row 3 and sets the hint "Сад" before the error
// names the full path. The picture and Edit3 keep a.jpg's.
TEST_F(Editing, MissingPhotoShowsTheErrorAfterTheHintAndKeepsPictureAndName) {
  open(true);
  removePhoto("b.JPG");
  clickCell(1, 3);
  EXPECT_EQ(prompts.errors(), QStringList{qs("Unable to open file \"" + photos / "b.JPG" + "\"")});
  EXPECT_EQ(grid().hint(), "Сад");
  EXPECT_EQ(picture(), QSize(40, 30));
  EXPECT_EQ(edit3(), "a.jpg");
  EXPECT_EQ(grid().row(), 3);
}

// F4 appends to column 2 of the current row from column 1 or 2, with or without Shift, and leaves
// the place in column 1 alone. On row 4 the empty description becomes just kSameWords, and two
// presses append the words twice.
TEST_F(Editing, F4AppendsTheWordsToTheDescriptionWhateverTheColumn) {
  struct Case {
    int col, row;
    Qt::KeyboardModifiers mods;
    int presses;
    std::string description;
  } cases[] = {
      {1, 2, Qt::NoModifier, 1, std::string("Дом") + kSameWords},
      {2, 4, Qt::NoModifier, 1, kSameWords},
      {2, 3, Qt::NoModifier, 2, std::string("Сад") + kSameWords + kSameWords},
      {1, 3, Qt::ShiftModifier, 1, std::string("Сад") + kSameWords},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // open() builds a fresh window for each case, so every case starts from the standard
    // inventory.
    open(false, c.col, c.row);
    const std::string place = cell(1, c.row);
    for (int i = 0; i < c.presses; ++i) key(Qt::Key_F4, c.mods);
    EXPECT_EQ(cell(2, c.row), c.description);
    EXPECT_EQ(cell(1, c.row), place);
    // The editor must show the cell it is over after F4, so in column 2 it holds the new
    // description.
    EXPECT_EQ(bytes(grid().editor()->text()), cell(c.col, c.row));
    EXPECT_TRUE(prompts.shown.empty());
  }
}

// F5 copies the current cell over the one in the same column one row down and moves there. On the
// last data row, 4, nothing is copied and the cursor stays. From the info row the label or the
// info text lands in row 2.
TEST_F(Editing, F5CopiesTheCellOneRowDownAndMovesThere) {
  struct Case {
    int col, row;
    Qt::KeyboardModifiers mods;
    int toRow;
    std::string below;  // the text of (col, toRow) afterwards
    QSize picture;      // empty: the picture stays
  } cases[] = {
      {1, 2, Qt::NoModifier, 3, "Москва", {30, 40}},    // over the place "Тула"
      {2, 2, Qt::ControlModifier, 3, "Дом", {30, 40}},  // over the description "Сад"
      {2, 4, Qt::NoModifier, 4, "", {}},                // the last row: nothing copied
      {1, 1, Qt::NoModifier, 2, "Информация:", {}},
      {2, 1, Qt::NoModifier, 2, "Архив 1985", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.col << "," << c.row);
    open(true, c.col, c.row);
    const core::Grid before = grid().data();
    const QSize oldPicture = picture();
    const std::string oldHint = grid().hint();
    // Edit3 is set to "?" so that its later value shows F5 refreshed it to the new row's file
    // name.
    f().Edit3->setText(QStringLiteral("?"));
    key(Qt::Key_F5, c.mods);
    EXPECT_EQ(grid().row(), c.toRow);
    EXPECT_EQ(grid().col(), c.col);
    EXPECT_EQ(cell(c.col, c.toRow), c.below);
    // Every cell except the target must be unchanged; columns 0 to 2 cover each row.
    for (int r = 0; r < before.rowCount(); ++r)
      for (int col = 0; col < 3; ++col)
        if (col != c.col || r != c.toRow) {
          EXPECT_EQ(cell(col, r), before.cell(col, r));
        }
    EXPECT_EQ(bytes(grid().editor()->text()), c.below);
    EXPECT_EQ(edit3(), cell(0, c.toRow));
    // The hint follows the new row's description, and stays as it was when F5 did not move.
    EXPECT_EQ(grid().hint(), c.toRow == c.row ? oldHint : cell(2, c.toRow));
    EXPECT_EQ(picture(), c.picture.isEmpty() ? oldPicture : c.picture);
    EXPECT_EQ(editorBase(), kYellow);
    EXPECT_TRUE(prompts.shown.empty());
  }
}

// With b.JPG gone, F5 still copies "Москва" down and moves to row 3. The load error then ends it:
// Edit3 keeps a.jpg and the editor does not turn yellow.
TEST_F(Editing, F5OntoAMissingPhotoStopsRightAfterTheMove) {
  open(true);
  removePhoto("b.JPG");
  key(Qt::Key_F5);
  EXPECT_EQ(prompts.errors().size(), 1);
  EXPECT_EQ(cell(1, 3), "Москва");
  EXPECT_EQ(grid().row(), 3);
  EXPECT_EQ(edit3(), "a.jpg");
  EXPECT_NE(editorBase(), kYellow);
}

// F2 writes opis.xml and opis.bkp beside the .333 and turns the editor yellow. With FILNAME set to
// kNoInventoryName it shows only the "nothing to save" information and writes no .xml.
TEST_F(Editing, F2SavesWithABaseNameAndIsRefusedWithout) {
  open(true);
  key(Qt::Key_F2);
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_TRUE(pathExists(base() + ".xml"));
  EXPECT_TRUE(pathExists(base() + ".bkp"));
  EXPECT_EQ(editorBase(), kYellow);

  open(true);
  // The first save's .xml is removed so that its absence afterwards shows the refused save wrote
  // none.
  std::remove((base() + ".xml").c_str());
  f().FILNAME = kNoInventoryName;
  key(Qt::Key_F2);
  EXPECT_EQ(prompts.informations(), QStringList{u("Нечего сохранять :(")});
  EXPECT_FALSE(pathExists(base() + ".xml"));
  EXPECT_NE(editorBase(), kYellow);
}

// End changes no text, yet its release alone turns the editor yellow. Neither a click onto another
// row nor setRow takes the colour away.
TEST_F(Editing, EditorTurnsYellowOnTheFirstKeyReleaseAndStaysSo) {
  open(false);
  EXPECT_NE(editorBase(), kYellow);
  key(Qt::Key_End);
  EXPECT_EQ(editorBase(), kYellow);
  clickCell(2, 4);
  ASSERT_EQ(grid().row(), 4);
  EXPECT_EQ(editorBase(), kYellow);
  grid().setRow(3);
  EXPECT_EQ(editorBase(), kYellow);
}

// holdKey sends three auto-repeat release and press pairs after the first press. The result must
// equal a single press: one kSameWords, one row down, one information box.
TEST_F(Editing, HeldKeyActsOncePerPress) {
  struct Case {
    Qt::Key key;
    std::function<void()> check;
  } cases[] = {
      {Qt::Key_F4, [this] { EXPECT_EQ(cell(2, 2), std::string("Дом") + kSameWords); }},
      {Qt::Key_F5, [this] { EXPECT_EQ(grid().row(), 3); }},
      {Qt::Key_F2,
       [this] { EXPECT_EQ(prompts.informations(), QStringList{u("Нечего сохранять :(")}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    open(false);
    f().FILNAME = kNoInventoryName;
    // With no inventory name, each F2 answers with the information box, so a single box in the
    // list means a single action.
    holdKey(c.key, 3);
    c.check();
  }
}

// Each typed letter, Backspace and Ctrl+V in the memo must reach the info cell (2, 1) at once,
// with no editing-done. The clipboard is filled beforehand with what the last step pastes.
TEST_F(Editing, EveryEditInTheMemoReachesTheInfoCellAtOnce) {
  open(false, 1, 2, "");
  f().Memo1->setFocus();
  QApplication::clipboard()->setText(u("ль"));
  struct Step {
    std::function<void()> edit;
    const char* info;
  } steps[] = {
      {[this] { typeInto(f().Memo1, u("д")); }, "д"},
      {[this] { typeInto(f().Memo1, u("а")); }, "да"},
      {[this] { typeInto(f().Memo1, u("ч")); }, "дач"},
      {[this] { QTest::keyClick(f().Memo1, Qt::Key_Backspace); }, "да"},
      {[this] { QTest::keyClick(f().Memo1, Qt::Key_V, Qt::ControlModifier); }, "даль"},
  };
  for (const Step& s : steps) {
    s.edit();
    EXPECT_EQ(cell(2, 1), s.info);
  }
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(Editing, SaveRightAfterTypingInTheMemoHoldsTheWholeInfoText) {
  open(true, 1, 2, "");
  f().Memo1->setFocus();
  typeInto(f().Memo1, u("Лето"));
  // The user's double click on the grid's current cell.
  doubleClick(grid().editor());
  ASSERT_TRUE(pathExists(base() + ".xml"));
  core::Grid saved;
  core::loadInventory(saved, base());
  EXPECT_EQ(saved.cell(2, 1), "Лето");
  EXPECT_TRUE(prompts.shown.empty());
}

// Return, keypad Enter and Shift+Return in the memo each show the information box and add no line
// break. They still copy the memo's current text into the info cell.
TEST_F(Editing, EnterInTheMemoIsRefusedAndCopiesTheMemo) {
  open(false);
  f().Memo1->setFocus();
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
  } cases[] = {
      {Qt::Key_Return, Qt::NoModifier},
      {Qt::Key_Enter, Qt::KeypadModifier},
      {Qt::Key_Return, Qt::ShiftModifier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    prompts.clear();
    f().Memo1->setText("Архив 1999");  // by code: not yet in the info cell
    f().Memo1->moveCursor(QTextCursor::End);
    ASSERT_EQ(cell(2, 1), "Архив 1985");
    QTest::keyClick(f().Memo1, c.key, c.mods);
    EXPECT_EQ(prompts.informations(),
              QStringList{u("К сожалению, перенос строки не используется")});
    EXPECT_EQ(f().Memo1->toPlainText(), u("Архив 1999"));
    EXPECT_EQ(cell(2, 1), "Архив 1999");
    // Restores the info cell so that the next case's ASSERT holds again.
    grid().setCell(2, 1, "Архив 1985");
  }
}

// A double click on the memo's viewport toggles row 1: height 0 becomes 60, and any other height,
// even 1, becomes 0.
TEST_F(Editing, MemoDoubleClickShowsOrHidesTheInfoRow) {
  open(false);
  struct Case {
    int height, after;
  } cases[] = {{0, 60}, {60, 0}, {1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    grid().setRowHeight(1, c.height);
    doubleClick(f().Memo1->viewport());
    EXPECT_EQ(grid().rowHeight(1), c.after);
  }
}

// setText by code leaves the info cell as it was. The user's first keystroke copies the whole
// memo, giving "Москва, Тула!".
TEST_F(Editing, MemoTextSetByCodeIsNotCopiedUntilTheUserEdits) {
  open(false);
  f().Memo1->setText("Москва, Тула");
  EXPECT_EQ(cell(2, 1), "Архив 1985");
  f().Memo1->setFocus();
  f().Memo1->moveCursor(QTextCursor::End);
  typeInto(f().Memo1, u("!"));
  EXPECT_EQ(cell(2, 1), "Москва, Тула!");
}

// The user overwrote the label in (1, 1). Return ends the edit, puts "Информация:" back, and puts
// the memo's text into (2, 1).
TEST_F(Editing, EditingDonePutsTheMemoAndTheLabelBackIntoTheInfoRow) {
  open(false);
  grid().setRowHeight(1, 60);
  f().Memo1->setText("Рабочий текст");
  clickCell(1, 1);
  key(Qt::Key_X);
  ASSERT_NE(cell(1, 1), "Информация:");
  key(Qt::Key_Return);
  EXPECT_EQ(cell(1, 1), "Информация:");
  EXPECT_EQ(cell(2, 1), "Рабочий текст");

  // F4 on the info cell gives way when the editor loses the focus.
  clickCell(2, 1);
  // F4 appends kSameWords to the info cell. Moving the focus to the memo then writes the memo's
  // text back over it, and column 0 keeps info.png.
  key(Qt::Key_F4);
  ASSERT_EQ(cell(2, 1), std::string("Рабочий текст") + kSameWords);
  f().Memo1->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(cell(2, 1), "Рабочий текст");
  EXPECT_EQ(cell(0, 1), "info.png");
  EXPECT_TRUE(prompts.shown.empty());
}

// Return ends an edit the user did not change. The no-break space and the two bytes that are not
// UTF-8 must come back byte for byte.
TEST_F(Editing, EditingDoneKeepsTheInfoTextBytesTheUserDidNotEdit) {
  const std::string info =
      "Снег\xC2\xA0и \xFF\xFE";  // a no-break space and bytes that are not UTF-8
  makeInventory(kPhotos, false, info);
  startShown();
  key(Qt::Key_Return);
  EXPECT_EQ(cell(2, 1), info);
}

// --- texts from elsewhere ------------------------------------------------------------------

const std::string kCp1251 = "\xD2\xEE\x20\xE6\xE5";  // "То же" in Windows-1251
// What the editor shows for kCp1251: each byte as its own mark, and the plain blank as itself.
const QString kCp1251Marks = QString::fromStdU16String(u"\xDCD2\xDCEE \xDCE6\xDCE5");

// Each edit on the marked description must change only what it touched, both in the cell and in
// what F2 saves, and the place in column 1 stays.
TEST_F(Editing, AnEditInACellChangesOnlyWhatTheUserChanged) {
  struct Case {
    const char* name;
    std::function<void()> edit;
    std::string saved;
  } cases[] = {
      {"a letter appended",
       [&] {
         key(Qt::Key_End);
         typeInto(grid().editor(), u("!"));
       },
       kCp1251 + "!"},
      {"a Cyrillic letter appended",
       [&] {
         key(Qt::Key_End);
         typeInto(grid().editor(), u("ы"));
       },
       kCp1251 + "ы"},
      {"a paste after the blank",
       [&] {
         // Positions count one per mark: 0 and 1 are the marks, 2 the blank, so 3 is just after
         // the blank.
         grid().editor()->setCursorPosition(3);
         paste(grid().editor(), u("и "));
       },
       "\xD2\xEE и \xE6\xE5"},
      {"Backspace after the last mark",
       [&] {
         key(Qt::Key_End);
         key(Qt::Key_Backspace);
       },
       "\xD2\xEE\x20\xE6"},
      {"Delete before the first mark",
       [&] {
         key(Qt::Key_Home);
         key(Qt::Key_Delete);
       },
       "\xEE\x20\xE6\xE5"},
      {"Delete before the second mark",
       [&] {
         // Position 1 lies between the first two marks, so Delete removes the second byte only.
         grid().editor()->setCursorPosition(1);
         key(Qt::Key_Delete);
       },
       "\xD2\x20\xE6\xE5"},
  };
  std::vector<Photo> rows = kPhotos;
  rows[0].description = kCp1251;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form.reset();
    makeInventory(rows, false, "", 2, 2);
    startShown();
    ASSERT_EQ(grid().editor()->text(), kCp1251Marks);
    c.edit();
    EXPECT_EQ(cell(2, 2), c.saved);
    // The cell under the editor shows what the editor holds.
    EXPECT_EQ(grid().model()->index(1, 2).data().toString(), grid().editor()->text());
    key(Qt::Key_F2);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(savedCell(2, 2), c.saved);
    EXPECT_EQ(savedCell(1, 2), rows[0].place);
  }
}

// The info text holds three bytes that are not UTF-8. An edit at its end or before its first mark
// must show in the info cell and be saved by F2 with the other bytes unchanged.
TEST_F(Editing, AnEditInTheInfoTextChangesOnlyWhatTheUserChanged) {
  const std::string info = "Архив \xE3\xEE\xE4";  // the year word in Windows-1251
  struct Case {
    const char* name;
    std::function<void()> edit;
    std::string saved;
  } cases[] = {
      {"a letter appended", [&] { typeInto(f().Memo1, u("!")); }, info + "!"},
      {"Backspace after the last mark", [&] { QTest::keyClick(f().Memo1, Qt::Key_Backspace); },
       "Архив \xE3\xEE"},
      {"Delete before the first mark",
       [&] {
         QTextCursor at = f().Memo1->textCursor();
         // Position 6 is after the five letters and the blank, right before the first mark.
         at.setPosition(6);
         f().Memo1->setTextCursor(at);
         QTest::keyClick(f().Memo1, Qt::Key_Delete);
       },
       "Архив \xEE\xE4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form.reset();
    makeInventory(kPhotos, false, info);
    startShown();
    ASSERT_EQ(f().Memo1->toPlainText(),
              u("Архив ") + QString::fromStdU16String(u"\xDCE3\xDCEE\xDCE4"));
    f().Memo1->setFocus();
    f().Memo1->moveCursor(QTextCursor::End);
    c.edit();
    EXPECT_EQ(cell(2, 1), c.saved);
    // Reopening the editor makes it the focused widget again, so key() sends F2 there and not to
    // the memo.
    grid().openEditor();
    key(Qt::Key_F2);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(savedCell(2, 1), c.saved);
  }
}

// A Windows-1251 file name shows in Edit3 as one mark per byte, and edit3() takes the marks back
// to the same bytes.
TEST_F(Editing, TheFileNameBoxShowsAMarkForEachByteThatIsNotUtf8) {
  open(false);
  const std::string name = "\xD4\xEE\xF2\xEE.jpg";  // "Фото" in Windows-1251
  grid().setCell(0, 3, name);
  clickCell(1, 3);
  EXPECT_EQ(f().Edit3->text(), QString::fromStdU16String(u"\xDCD4\xDCEE\xDCF2\xDCEE.jpg"));
  EXPECT_EQ(edit3(), name);
}

// --- control characters -------------------------------------------------------------------

TEST_F(Editing, ControlCharactersTypedOrPastedBecomeBlanksAndTheSaveSucceeds) {
  // Every code below 32 between two letters, as a word processor's text may hold them.
  QString entered = u("A");
  // entered holds 34 characters: A, the codes 0 to 31, then Z.
  for (int code = 0; code < 32; ++code) entered += QChar(code);
  entered += u("Z");
  // Codes 0 to 8 give 9 blanks, 9 stays a tab, 10 and 13 stay as line breaks, 11 and 12 give 2
  // blanks, and 14 to 31 give 18.
  const std::string blanks9(9, ' '), blanks18(18, ' ');
  // Tab stays; the line editors keep CR and LF as they are, the memo makes each a line break.
  const std::string inLine = "A" + blanks9 + "\t\n  \r" + blanks18 + "Z";
  const std::string inMemo = "A" + blanks9 + "\t\n  \n" + blanks18 + "Z";
  // The inventory's formats write each line break as a blank.
  const std::string saved = "A" + blanks9 + "\t    " + blanks18 + "Z";
  struct Box {
    const char* name;
    std::function<QWidget*()> widget;
    std::function<std::string()> holds;
    std::string held;
    int savedRow;  // of column 2; 0: none
  } boxes[] = {
      {"grid", [&] { return grid().editor(); }, [&] { return cell(2, 2); }, inLine, 2},
      {"memo", [&] { return f().Memo1; }, [&] { return cell(2, 1); }, inMemo, 1},
      {"search box", [&] { return f().Edit2; }, [&] { return bytes(f().Edit2->text()); }, inLine,
       0},
  };
  struct Way {
    const char* name;
    std::function<void(QWidget*)> enter;
  } ways[] = {
      {"paste", [&](QWidget* w) { paste(w, entered); }},
      {"input method", [&](QWidget* w) { commitInputMethodText(w, entered); }},
  };
  // Each box is tried with both ways of entry, each on a fresh window with the description cell
  // and the search box emptied and no .xml. A new .xml thus shows the save succeeded.
  for (const Box& box : boxes)
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(box.name) + ", " + way.name);
      open(false, 2, 2, "");
      std::remove((base() + ".xml").c_str());
      grid().setCell(2, 2, "");
      f().Edit2->clear();
      QWidget* w = box.widget();
      w->setFocus();
      way.enter(w);
      EXPECT_EQ(box.holds(), box.held);
      grid().openEditor();
      key(Qt::Key_F2);
      EXPECT_TRUE(prompts.shown.empty());
      EXPECT_TRUE(pathExists(base() + ".xml"));
      // The search box's text is not part of the inventory, so savedRow 0 skips the cell check. F2
      // must still succeed with no box shown.
      if (box.savedRow) {
        EXPECT_EQ(savedCell(2, box.savedRow), saved);
      }
    }
}

// A \v already in the file survives edits next to it unblanked. The XML save still refuses it with
// "Illegal character" and writes no .xml.
TEST_F(Editing, AControlCharacterFromTheFileStaysThroughEditsAndStillStopsTheSave) {
  std::vector<Photo> rows = kPhotos;
  rows[0].description = "a\vb";
  makeInventory(rows, false, "", 2, 2);
  startShown();
  key(Qt::Key_End);
  typeInto(grid().editor(), u("!"));
  EXPECT_EQ(cell(2, 2), "a\vb!");
  // Pasted right behind the one from the file: only the pasted one goes, the cursor stays.
  grid().editor()->setCursorPosition(2);
  paste(grid().editor(), u("\v"));
  EXPECT_EQ(cell(2, 2), "a\v b!");
  // The pasted \v became a blank at position 2, so the cursor ends just after it, at 3.
  EXPECT_EQ(grid().editor()->cursorPosition(), 3);
  key(Qt::Key_F2);
  EXPECT_EQ(prompts.errors(), QStringList{u("Illegal character")});
  EXPECT_FALSE(pathExists(base() + ".xml"));
}

}  // namespace
