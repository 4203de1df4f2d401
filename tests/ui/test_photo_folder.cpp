// Opening a photo folder: a fresh inventory with one data row per photograph.
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <utility>
#include <vector>

#include "window_fixture.h"

namespace {

// Converts through fromStdString, which reads the bytes as UTF-8, so Cyrillic test strings arrive
// intact.
QString qstr(const std::string& s) { return QString::fromStdString(s); }

// Drops the last character; callers pass folders ending in a slash, so "/tmp/x/" becomes "/tmp/x".
// For an empty string size() - 1 wraps, and substr returns the empty string whole.
std::string withoutSlash(const std::string& folder) { return folder.substr(0, folder.size() - 1); }

// JPEG colours come back a little off.
bool near(const QColor& got, const QColor& want) {
  // Each channel must be within 39 of the wanted value; a red of 230 passes against 255, 200 does
  // not.
  return std::abs(got.red() - want.red()) < 40 && std::abs(got.green() - want.green()) < 40 &&
         std::abs(got.blue() - want.blue()) < 40;
}

// The exact text of the box shown after n photographs are found, with CR LF breaks and n in
// decimal.
QString foundBox(int n) {
  const std::string br = "\r\n";
  return qstr("Обнаружено " + std::to_string(n) + " файлов с расширением .jpg" + br + br +
              "Сейчас необходимо указать файл для описи - кнопка \"Сохранить текст описи как...\"" +
              br + "(идеальный вариант - сохранить текст в тот же каталог)" + br + br +
              "Расширение файла указывать не требуется.");
}

// Dialog answers are taken in queue order, so openFolder and saveAs queue theirs before clicking
// Button1 or Button2. restart destroys the window, clears the prompts and starts a new window, so
// each table case begins afresh.
class PhotoFolder : public WindowTest {
 protected:
  void openFolder(const std::string& folder) {
    prompts.dialogAnswers.push_back(qstr(folder));
    f().Button1->click();
  }
  void saveAs(const std::string& base) {
    prompts.dialogAnswers.push_back(qstr(base));
    f().Button2->click();
  }
  void restart() {
    form.reset();
    prompts.clear();
    start();
  }
};

// Clicking Button1 with no queued answer cancels the folder dialog. The dialog must have been
// offered the program's folder. After the "nothing chosen" box, the names, the four-row grid (two
// header rows and two photos), the edited cell, the settings file and the caption must all stay as
// they were.
TEST_F(PhotoFolder, CancelledDialogAfterAnEarlierChoiceChangesNothing) {
  start();
  writeJpeg(photos / "a.jpg");
  writeJpeg(photos / "b.jpg");
  openFolder(photos.path());
  saveAs(photos / "opis");
  grid().setCell(1, 2, "Москва");
  // Read after the save, so they hold what saving wrote.
  const std::string settings = readText(settingsPath());
  const QString caption = f().Label1->text();
  prompts.clear();

  f().Button1->click();  // no answer: the dialog is cancelled

  EXPECT_EQ(prompts.texts("folder"), QStringList{qstr(program.path())});
  EXPECT_EQ(prompts.informations(), QStringList{u("Ничего не выбрано :(")});
  EXPECT_EQ(f().DIRNAME, photos.path());
  EXPECT_EQ(f().FILNAME, photos / "opis");
  EXPECT_EQ(grid().rowCount(), 4);
  EXPECT_EQ(cell(1, 2), "Москва");
  EXPECT_EQ(readText(settingsPath()), settings);
  EXPECT_EQ(f().Label1->text(), caption);
}

TEST_F(PhotoFolder, CandidateFolderEndsInExactlyOneSlash) {
  writeJpeg(photos / "a.jpg");
  // The root folder holds no photographs here, so only the list's folder, which the photo
  // folder is read back from, can show that it gets no second slash.
  const struct {
    std::string chosen, folder;
    bool holdsPhotos;
  } cases[] = {
      {photos.path(), photos.path(), true},
      {withoutSlash(photos.path()), photos.path(), true},
      {"/", "/", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    // A new window per case keeps the folder of one case from carrying into the next.
    restart();
    openFolder(c.chosen);
    EXPECT_EQ(f().FileListBox1->directory(), c.folder);
    if (c.holdsPhotos) {
      EXPECT_EQ(f().DIRNAME, c.folder);
    }
  }
}

// No photograph is counted: .jpeg, .JPEG and .png files are ignored, where .jpg and .JPG count in
// the other tests. The window must take the empty state. It keeps Button2 and Button4 enabled and
// CheckBox1 disabled, has a two-row grid with row 1 one pixel high, and leaves the settings,
// caption and timer untouched.
TEST_F(PhotoFolder, OnlyJpegAndPngFilesCountAsNoPhotographs) {
  start();
  writeText(photos / "a.jpeg", "x");
  writeText(photos / "B.JPEG", "x");
  writeText(photos / "c.png", "x");
  writeSettings("kept");
  const QString caption = f().Label1->text();
  prompts.clear();

  // Given without its slash; the list box must still report the folder with one.
  openFolder(withoutSlash(photos.path()));

  EXPECT_EQ(prompts.informations(), QStringList{u("Файлов фотографий в каталоге не обнаружено")});
  EXPECT_TRUE(f().Button2->isEnabled());
  EXPECT_TRUE(f().Button4->isEnabled());
  EXPECT_FALSE(f().CheckBox1->isEnabled());
  EXPECT_EQ(f().FileListBox1->directory(), photos.path());
  EXPECT_EQ(f().FileListBox1->count(), 0);
  EXPECT_EQ(f().DIRNAME, kNoPhotoFolder);
  EXPECT_EQ(f().FILNAME, kNoInventoryName);
  EXPECT_EQ(grid().rowCount(), 2);
  EXPECT_EQ(grid().rowHeight(1), 1);
  EXPECT_EQ(readText(settingsPath()), "kept");
  EXPECT_EQ(f().Label1->text(), caption);
  EXPECT_FALSE(f().Timer1->isActive());
}

// The window is shown and exposed so that focus can land on the grid editor. The onInformation
// hook records the caption and timer while the "found" box is up. By then the caption is already
// the new one, but the fade timer has not started; it runs only after the box, with TICK at 1.
TEST_F(PhotoFolder, OnePhotoFromTheNoInventoryState) {
  start();
  f().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f()));
  writeJpeg(photos / "DSC_0001.JPG");
  prompts.clear();
  QString captionInBox;
  bool fadeInBox = true;
  prompts.onInformation = [&](const QString&) {
    captionInBox = f().Label1->text();
    fadeInBox = f().Timer1->isActive();
  };

  openFolder(photos.path());

  EXPECT_EQ(prompts.informations(), QStringList{foundBox(1)});
  EXPECT_EQ(captionInBox, qstr(" Файл описи : имя не указано.333 (csv-файл для баз данных)\r\n"
                               " Фотографии: " +
                               photos.path() + "    (1 кадров)"));
  EXPECT_FALSE(fadeInBox);
  EXPECT_TRUE(f().Timer1->isActive());
  EXPECT_EQ(f().TICK, 1);

  ASSERT_EQ(grid().rowCount(), 3);
  // Only these cells hold text; every other cell of the window's grid must be empty.
  const core::Grid expected = [] {
    core::Grid g(3);
    g.setCell(0, 0, "Имя файла");
    g.setCell(1, 0, "Место съемки");
    g.setCell(2, 0, "Описание фотографии");
    g.setCell(1, 1, "Информация:");
    g.setCell(0, 2, "DSC_0001.JPG");
    return g;
  }();
  EXPECT_EQ(grid().data().rows(), expected.rows());
  EXPECT_EQ(grid().rowHeight(1), 0);
  EXPECT_EQ(f().Memo1->text(), "");
  EXPECT_EQ(f().DIRNAME, photos.path());
  EXPECT_EQ(f().FILNAME, kNoInventoryName);
  EXPECT_EQ(f().KOLVO, 1);
  EXPECT_EQ(std::make_pair(f().XMLCOL, f().XMLROW), std::make_pair(1, 2));
  EXPECT_EQ(std::make_pair(grid().col(), grid().row()), std::make_pair(1, 2));
  EXPECT_EQ(f().Edit3->text(), u("DSC_0001.JPG"));
  EXPECT_TRUE(f().Button2->isEnabled());
  EXPECT_TRUE(f().Button4->isEnabled());
  EXPECT_TRUE(f().CheckBox1->isEnabled());
  EXPECT_FALSE(f().CheckBox1->isChecked());
  ASSERT_NE(grid().editor(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), grid().editor());
}

// The inventory, its csv and settings pointing at them are written before start(), so the window
// opens with descriptions loaded. Opening another folder must not ask for confirmation. It drops
// every description, deletes the settings file and forgets the inventory name, yet leaves both
// files on disk unchanged.
TEST_F(PhotoFolder, OverALoadedInventoryDiscardsItsDescriptions) {
  writeJpeg(photos / "a.jpg");
  writeJpeg(photos / "b.jpg");
  const std::string base = photos / "opis";
  const std::string inventory =
      "3\nИмя файла\nМесто съемки\nОписание фотографии\n\nИнформация:\nАрхив\n"
      "a.jpg\nМосква\nДом\nb.jpg\nТула\nСад\n";
  writeText(base + ".333", inventory);
  writeText(base + ".csv", "\"a.jpg\",\"Москва\",\"Дом\"\n");
  // The last two lines name the photo folder and the inventory base that start() loads.
  writeSettings("-\n2\n3\n" + photos.path() + "\n" + base + "\n");
  start();
  ASSERT_EQ(cell(2, 3), "Сад");
  TempFolder other;
  for (const char* n : {"c.jpg", "B.JPG", "a.jpg"}) writeJpeg(other / n);
  prompts.clear();

  openFolder(other.path());

  EXPECT_TRUE(prompts.texts("confirm").isEmpty());
  EXPECT_EQ(prompts.informations(), QStringList{foundBox(3)});
  ASSERT_EQ(grid().rowCount(), 5);
  // The files were written in the order c, B, a but must be listed as a.jpg, B.JPG, c.jpg. This
  // puts the uppercase B between the lowercase names, not first as byte order would.
  const char* names[] = {"a.jpg", "B.JPG", "c.jpg"};
  for (int r = 2; r < 5; ++r) {
    EXPECT_EQ(cell(0, r), names[r - 2]);
    EXPECT_EQ(cell(1, r), "");
    EXPECT_EQ(cell(2, r), "");
  }
  EXPECT_EQ(cell(2, 1), "");
  EXPECT_EQ(f().Memo1->text(), "");
  EXPECT_EQ(readText(base + ".333"), inventory);
  EXPECT_EQ(readText(base + ".csv"), "\"a.jpg\",\"Москва\",\"Дом\"\n");
  EXPECT_FALSE(pathExists(settingsPath()));
  EXPECT_EQ(f().FILNAME, kNoInventoryName);
  // The caption is built before the name is forgotten.
  EXPECT_EQ(f().Label1->text(),
            qstr(" Файл описи : " + base + ".333 (csv-файл для баз данных)\r\n" +
                 " Фотографии: " + other.path() + "    (3 кадров)"));
}

// Reopening the folder just saved rescans it, so b.jpg, written afterwards, appears in sorted
// place. As with any folder, the settings file is removed and the inventory name forgotten.
TEST_F(PhotoFolder, SameFolderAgainListsAPhotoAddedMeanwhile) {
  start();
  writeJpeg(photos / "a.jpg");
  writeJpeg(photos / "c.jpg");
  openFolder(photos.path());
  saveAs(photos / "opis");
  ASSERT_TRUE(pathExists(settingsPath()));
  writeJpeg(photos / "b.jpg");
  prompts.clear();

  openFolder(photos.path());

  EXPECT_EQ(prompts.informations(), QStringList{foundBox(3)});
  ASSERT_EQ(grid().rowCount(), 5);
  EXPECT_EQ(cell(0, 2), "a.jpg");
  EXPECT_EQ(cell(0, 3), "b.jpg");
  EXPECT_EQ(cell(0, 4), "c.jpg");
  EXPECT_FALSE(pathExists(settingsPath()));
  EXPECT_EQ(f().FILNAME, kNoInventoryName);
}

// The grid's onClick is wrapped to record the cursor at each run. Opening moves the cursor to (1,
// 2), and each change of column or row runs it once. From (2, 3) there are two runs, from (1, 2)
// none, and from (2, 2) or (1, 4) one. With no run, the picture and Edit3 stay as before; with any
// run, they show red a.jpg.
TEST_F(PhotoFolder, GridClickRunsOncePerCursorChange) {
  writeJpeg(photos / "a.jpg", 40, 30, Qt::red);
  writeJpeg(photos / "b.jpg", 40, 30, Qt::green);
  writeJpeg(photos / "c.jpg", 40, 30, Qt::blue);
  using Cell = std::pair<int, int>;
  const struct {
    Cell from;
    std::vector<Cell> runs;  // where the cursor stood at each run
  } cases[] = {
      {{2, 3}, {{1, 3}, {1, 2}}},
      {{1, 2}, {}},
      {{2, 2}, {{1, 2}}},
      {{1, 4}, {{1, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from.first << "," << c.from.second);
    restart();
    openFolder(photos.path());
    f().CheckBox1->setChecked(true);
    grid().setCol(c.from.first);
    grid().setRow(c.from.second);
    const QImage before = f().Image1->picture();
    const QString edit3 = f().Edit3->text();
    std::vector<Cell> runs;
    // Restored at the end of each case, because the wrapper refers to runs, which goes out of
    // scope with the iteration.
    const auto click = grid().onClick;
    grid().onClick = [&] {
      runs.emplace_back(grid().col(), grid().row());
      click();
    };

    openFolder(photos.path());

    EXPECT_EQ(runs, c.runs);
    if (c.runs.empty()) {
      EXPECT_TRUE(f().Image1->picture() == before);
      EXPECT_EQ(f().Edit3->text(), edit3);
    } else {
      EXPECT_TRUE(near(f().Image1->picture().pixelColor(1, 1), Qt::red));
      EXPECT_EQ(f().Edit3->text(), u("a.jpg"));
    }
    grid().onClick = click;
  }
}

// Column widths set as if by dragging, and a taller row 1, must give way to the standard widths
// 160, 130 and 450 and a hidden row 1 on the next opening.
TEST_F(PhotoFolder, StandardWidthsAfterAUserResize) {
  start();
  f().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f()));
  writeJpeg(photos / "a.jpg");
  openFolder(photos.path());
  QHeaderView* header = grid().horizontalHeader();
  header->resizeSection(0, 77);  // what dragging a column divider does
  header->resizeSection(1, 222);
  header->resizeSection(2, 33);
  grid().setRowHeight(1, 60);

  openFolder(photos.path());

  EXPECT_EQ(grid().colWidth(0), 160);
  EXPECT_EQ(grid().colWidth(1), 130);
  EXPECT_EQ(grid().colWidth(2), 450);
  EXPECT_EQ(grid().rowHeight(1), 0);
}

// The new folder's a.jpg is not a picture, so opening reports one error instead of the "found"
// box. The grid, DIRNAME and cursor still take the new folder, while the inventory name and
// settings file are dropped. The picture, Edit3 ("b.jpg", from row 3 of the first folder) and the
// caption keep their previous values, and no fade starts.
TEST_F(PhotoFolder, FailedPreviewLoadStillForgetsTheInventoryName) {
  start();
  TempFolder first;
  writeJpeg(first / "a.jpg");
  writeJpeg(first / "b.jpg");
  openFolder(first.path());
  f().CheckBox1->setChecked(true);
  saveAs(first / "opis");
  grid().setRow(3);  // away from row 2, so that the next opening moves the cursor
  // The timer is idle before the opening, so the later inactive check shows the failed opening
  // started none.
  finishFade();
  const std::string saved = readText(first / "opis.333");
  const QString caption = f().Label1->text();
  const QImage before = f().Image1->picture();
  writeText(photos / "a.jpg", "not a picture");
  writeJpeg(photos / "b.jpg");
  prompts.clear();

  openFolder(photos.path());

  EXPECT_EQ(prompts.errors().size(), 1);
  EXPECT_TRUE(prompts.informations().isEmpty());
  EXPECT_EQ(f().FILNAME, kNoInventoryName);
  EXPECT_FALSE(pathExists(settingsPath()));
  EXPECT_EQ(f().DIRNAME, photos.path());
  ASSERT_EQ(grid().rowCount(), 4);
  EXPECT_EQ(cell(0, 2), "a.jpg");
  EXPECT_EQ(std::make_pair(f().XMLCOL, f().XMLROW), std::make_pair(1, 2));
  EXPECT_EQ(grid().row(), 2);
  EXPECT_TRUE(f().Image1->picture() == before);
  EXPECT_EQ(f().Edit3->text(), u("b.jpg"));
  EXPECT_EQ(f().Label1->text(), caption);
  EXPECT_FALSE(f().Timer1->isActive());

  // The new grid can no longer be saved over the previous inventory.
  prompts.clear();
  f().StringGrid1DblClick();
  EXPECT_EQ(prompts.informations(), QStringList{u("Нечего сохранять :(")});
  EXPECT_EQ(readText(first / "opis.333"), saved);
}

}  // namespace
