// Viewing an inventory: the open dialog, view mode, and what a failure leaves behind.
#include <sys/stat.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <vector>

#include "window_fixture.h"

namespace {

QString qstr(const std::string& s) { return QString::fromStdString(s); }

const core::GridRow kTitles{"Имя файла", "Место съемки", "Описание фотографии"};

// The text of a ".333" holding exactly these rows (title row and info row first).
std::string inventory333(const std::vector<core::GridRow>& rows) {
  std::string out = std::to_string(static_cast<int>(rows.size()) - 1) + "\n";
  for (const auto& r : rows) out += r[0] + "\n" + r[1] + "\n" + r[2] + "\n";
  return out;
}

// An inventory of the photos a.jpg and b.jpg.
std::string described(const std::string& info, const std::string& place = "Москва") {
  return inventory333(
      {kTitles, {"", "Информация:", info}, {"a.jpg", place, "Дом"}, {"b.jpg", "Тула", "Сад"}});
}

// JPEG colours come back a little off.
bool near(const QColor& got, const QColor& want) {
  return std::abs(got.red() - want.red()) < 40 && std::abs(got.green() - want.green()) < 40 &&
         std::abs(got.blue() - want.blue()) < 40;
}

class ViewMode : public WindowTest {
 protected:
  void startShown() {
    start();
    f().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f()));
  }
  // A click on Button3, the open dialog answering `chosen` (empty: cancelled).
  void view(const std::string& chosen) {
    prompts.dialogAnswers.push_back(qstr(chosen));
    QTest::mouseClick(f().Button3, Qt::LeftButton);
  }
  // A folder with the photos a.jpg and b.jpg (a.jpg in `color`) and list.333 describing them.
  std::string inventoryBesidePhotos(const std::string& folder, QColor color = Qt::green) {
    mkdir(folder.c_str(), 0700);
    writeJpeg(folder + "a.jpg", 40, 30, color);
    writeJpeg(folder + "b.jpg");
    writeText(folder + "list.333", described("Архив " + folder));
    return folder + "list.333";
  }
  // Start-up resuming photos/opis, the cursor restored to column 2, row 3, display unticked.
  void startWithSavedInventory() {
    writeJpeg(photos / "a.jpg");
    writeJpeg(photos / "b.jpg");
    writeText(photos / "opis.333", described("Опись", "Орёл"));
    writeSettings("-\n2\n3\n" + photos.path() + "\n" + (photos / "opis") + "\n");
    startShown();
    ASSERT_EQ(f().FILNAME, photos / "opis");
    prompts.clear();
  }
  void pressF2() {
    QWidget* target = grid().editor() ? static_cast<QWidget*>(grid().editor()) : &grid();
    QTest::keyClick(target, Qt::Key_F2);
  }
  void expectViewModeButtons() {
    EXPECT_FALSE(f().Button1->isEnabled());
    EXPECT_FALSE(f().Button2->isEnabled());
    EXPECT_FALSE(f().Button4->isEnabled());
    EXPECT_TRUE(f().Button3->isEnabled());
  }

  TempFolder other;
};

// The first run has no saved inventory, so the open dialog here is the window's first, and the
// viewed folder is nested two levels deep.
TEST_F(ViewMode, OpensTheInventoryBesideItsPhotosAndEntersViewMode) {
  startShown();  // first run: no inventory, photo display locked
  const std::string folder = other / "a/b/";
  // The helper's mkdir creates only the last level, so the parent "a" is made here first.
  mkdir((other / "a").c_str(), 0700);
  const std::string chosen = inventoryBesidePhotos(folder);
  // Clearing the prompts leaves only what the view itself shows for the checks below.
  prompts.clear();

  view(chosen);

  ASSERT_EQ(prompts.shown.size(), 1u);  // the dialog and no message of its own
  EXPECT_EQ(prompts.shown[0].kind, "open");
  EXPECT_EQ(prompts.shown[0].text, QString());  // the first use opens where the system likes
  EXPECT_EQ(prompts.shown[0].extra, u("Tabular data *.333 (*.333)"));

  // CSVNAME keeps the chosen path without its ".333" ending.
  EXPECT_EQ(f().CSVNAME, folder + "list");
  EXPECT_EQ(f().DIRNAME, folder);
  // The file list now points at the inventory's folder and finds its two photos.
  EXPECT_EQ(f().FileListBox1->directory(), folder);
  EXPECT_EQ(f().FileListBox1->count(), 2);
  // Four rows: titles, info row, a.jpg and b.jpg.
  EXPECT_EQ(grid().rowCount(), 4);
  EXPECT_EQ(cell(1, 2), "Москва");
  EXPECT_EQ(f().Memo1->text(), "Архив " + folder);

  EXPECT_TRUE(f().CheckBox1->isEnabled());
  EXPECT_TRUE(f().CheckBox1->isChecked());
  // The cursor lands on column 1, row 2, which is a.jpg's place cell, so the preview, Edit3 and
  // the hint all follow a.jpg.
  EXPECT_EQ(f().XMLCOL, 1);
  EXPECT_EQ(f().XMLROW, 2);
  EXPECT_EQ(grid().col(), 1);
  EXPECT_EQ(grid().row(), 2);
  ASSERT_FALSE(f().Image1->picture().isNull());
  EXPECT_TRUE(near(f().Image1->picture().pixelColor(5, 5), Qt::green));
  EXPECT_EQ(f().Edit3->text(), u("a.jpg"));
  EXPECT_EQ(grid().hint(), "Дом");

  EXPECT_EQ(f().Label1->text(), u(" Режим просмотра"));
  // The inventory name is reset to the no-name text, so nothing viewed can later be saved under a
  // name.
  EXPECT_EQ(f().FILNAME, "имя не указано");
  expectViewModeButtons();
  EXPECT_FALSE(f().Timer1->isActive());
  // Viewing writes no settings file, even on a first run.
  EXPECT_FALSE(pathExists(settingsPath()));
}

TEST_F(ViewMode, CancelAfterAnEarlierChoiceReloadsNothing) {
  startShown();
  const std::string chosen = inventoryBesidePhotos(other.path());
  view(chosen);
  // A grid edit plus a rewritten file on disk: a reload of either kind would show up below.
  grid().setCell(1, 3, "Правка");
  writeText(chosen, described("Другая", "Другое"));
  prompts.clear();

  view("");

  EXPECT_EQ(prompts.texts("open"), QStringList{qstr(other.path())});  // where the last choice was
  EXPECT_EQ(prompts.informations(), QStringList{u("Ничего не открыли :(")});
  EXPECT_TRUE(prompts.errors().isEmpty());
  // Both the old cell and the edit survive, so the cancel reread nothing.
  EXPECT_EQ(cell(1, 2), "Москва");
  EXPECT_EQ(cell(1, 3), "Правка");
  EXPECT_EQ(f().Memo1->text(), "Архив " + other.path());
  EXPECT_EQ(f().CSVNAME, other / "list");
  EXPECT_EQ(f().DIRNAME, other.path());
  EXPECT_EQ(f().Label1->text(), u(" Режим просмотра"));
  expectViewModeButtons();
}

TEST_F(ViewMode, TheNameEndingDecidesWhichFileLoads) {
  // Only the CSV gives a.jpg the place "Из CSV", so cell (1, 2) tells which file was read.
  const std::string csv =
      "\"Имя файла\",\"Место съемки\",\"Описание фотографии\"\n\"\",\"Информация:\",\"Архив\"\n"
      "\"a.jpg\",\"Из CSV\",\"Дом\"\n";
  // Each case gives the name chosen, which of list.333 and list.csv exist, the expected CSVNAME
  // base, a.jpg's place after loading, and whether a note reports a CSV load.
  const struct {
    std::string chosen;
    bool with333, withCsv;
    std::string base, place;
    bool note;
  } cases[] = {
      {"list.333", true, false, "list", "Москва", false},
      {"list.csv", false, true, "list", "Из CSV", true},
      {"list.csv", true, true, "list", "Москва", false},  // the ".333" wins as always
      {"list", true, false, "list", "Москва", false},     // any other ending is kept
      {"list.CSV", false, false, "list.CSV", "Москва", false},
  };
  // One window serves every case, so each view starts from the previous case's view mode.
  startShown();
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    // A numbered folder per case keeps files from earlier cases out of the next one.
    const std::string folder = other / std::to_string(++n) + "/";
    mkdir(folder.c_str(), 0700);
    writeJpeg(folder + "a.jpg");
    writeJpeg(folder + "b.jpg");
    if (c.with333) writeText(folder + "list.333", described("Архив"));
    if (c.withCsv) writeText(folder + "list.csv", csv);
    // Only a lowercase ".csv" is stripped: "list.CSV" stays the base, and its ".333" is read as
    // list.CSV.333.
    if (c.base == "list.CSV") writeText(folder + "list.CSV.333", described("Архив"));
    prompts.clear();

    view(folder + c.chosen);

    const QStringList notes =
        c.note ? QStringList{qstr("Опись была загружена из файла \"" + folder + "list.csv\"")}
               : QStringList{};
    EXPECT_EQ(prompts.informations(), notes);
    EXPECT_TRUE(prompts.errors().isEmpty());
    EXPECT_EQ(f().CSVNAME, folder + c.base);
    EXPECT_EQ(cell(1, 2), c.place);
    EXPECT_EQ(f().DIRNAME, folder);
    EXPECT_EQ(f().Label1->text(), u(" Режим просмотра"));
  }
}

// A load that fails, or leaves no info row, abandons the handler: only the name is forgotten.
TEST_F(ViewMode, FailedLoadForgetsTheNameAndChangesNothingElse) {
  // For each case: the file chosen, the text written to it, the single error expected, the grid's
  // row count afterwards, and whether a CSV note appears first.
  const struct {
    std::string file, text, error;
    int rows;  // of the grid afterwards
    bool note;
  } cases[] = {
      {"bad.333", "x\n", "\"x\" is an invalid integer", 4, false},
      {"missing.333", "", "File not found", 4, false},
      {"titles.333", "0\nA\nB\nC\n", "Index Out of range Cell[Col=2 Row=1]", 1, false},
      {"single.csv", "\"A\",\"B\",\"C\"\n", "Index Out of range Cell[Col=2 Row=1]", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Resetting destroys the previous case's window before start-up runs again from the saved
    // settings.
    form.reset();
    startWithSavedInventory();
    const QString caption = f().Label1->text();
    const std::string settings = readText(settingsPath());
    // An empty text leaves the file unwritten, which gives "File not found".
    if (!c.text.empty()) writeText(other / c.file, c.text);

    view(other / c.file);

    EXPECT_EQ(prompts.errors(), QStringList{qstr(c.error)});
    const QStringList notes =
        c.note
            ? QStringList{qstr("Опись была загружена из файла \"" + (other / "single") + ".csv\"")}
            : QStringList{};
    EXPECT_EQ(prompts.informations(), notes);
    EXPECT_EQ(f().FILNAME, "имя не указано");
    // Four rows means the saved grid was untouched; one row means the failed file's title row
    // replaced it, which cell (0, 0) = "A" confirms.
    EXPECT_EQ(grid().rowCount(), c.rows);
    if (c.rows == 1) {
      EXPECT_EQ(cell(0, 0), "A");
    }
    // The info text, folder, display box, cursor, caption, buttons and settings all stay as the
    // saved inventory left them.
    EXPECT_EQ(f().Memo1->text(), "Опись");
    EXPECT_EQ(f().DIRNAME, photos.path());
    EXPECT_EQ(f().FileListBox1->directory(), photos.path());
    EXPECT_TRUE(f().CheckBox1->isEnabled());
    EXPECT_FALSE(f().CheckBox1->isChecked());
    EXPECT_EQ(f().XMLCOL, 2);
    EXPECT_EQ(f().XMLROW, 3);
    EXPECT_EQ(f().Label1->text(), caption);
    EXPECT_TRUE(f().Button1->isEnabled());
    EXPECT_TRUE(f().Button2->isEnabled());
    EXPECT_TRUE(f().Button4->isEnabled());
    EXPECT_EQ(readText(settingsPath()), settings);
  }
}

// An inventory away from its photographs: the loaded grid stays, but under no name, so a
// stray F2 cannot write it anywhere.
TEST_F(ViewMode, FailedPreviewKeepsTheInventoryButForgetsItsName) {
  startWithSavedInventory();
  const QString caption = f().Label1->text();
  const std::string settings = readText(settingsPath());
  // The saved inventory's bytes, to show that the later F2 leaves them alone.
  const std::string opis = readText(photos / "opis.333");
  // The other folder holds no photos, so the preview that follows loading fails.
  writeText(other / "list.333", described("Вдали"));

  view(other / "list.333");

  // Column 1 is set first, with the row the cursor had: row 3.
  EXPECT_EQ(prompts.errors(),
            QStringList{qstr("Unable to open file \"" + (other / "b.jpg") + "\"")});
  // The grid and info text are the viewed file's, yet the caption and the edit buttons still
  // belong to editing mode.
  EXPECT_EQ(cell(1, 2), "Москва");
  EXPECT_EQ(f().Memo1->text(), "Вдали");
  EXPECT_EQ(f().DIRNAME, other.path());
  EXPECT_TRUE(f().CheckBox1->isEnabled());
  EXPECT_TRUE(f().CheckBox1->isChecked());
  EXPECT_EQ(f().XMLCOL, 1);
  EXPECT_EQ(f().XMLROW, 2);
  EXPECT_EQ(grid().col(), 1);
  // The grid's row stays at 3 even though XMLROW is now 2.
  EXPECT_EQ(grid().row(), 3);
  EXPECT_EQ(f().Label1->text(), caption);
  EXPECT_TRUE(f().Button1->isEnabled());
  EXPECT_TRUE(f().Button2->isEnabled());
  EXPECT_TRUE(f().Button4->isEnabled());
  EXPECT_EQ(f().FILNAME, "имя не указано");

  prompts.clear();
  // Since the name was forgotten, F2 reports nothing to save and writes neither settings, opis.333
  // nor an XML beside the viewed file.
  pressF2();
  EXPECT_EQ(prompts.informations(), QStringList{u("Нечего сохранять :(")});
  EXPECT_EQ(readText(settingsPath()), settings);
  EXPECT_EQ(readText(photos / "opis.333"), opis);
  EXPECT_FALSE(pathExists(other / "list.xml"));
}

// The two ways these tests try to save from the grid.
enum class SaveTrigger { F2, DoubleClick };

class ViewModeSaving : public ViewMode, public testing::WithParamInterface<SaveTrigger> {};

TEST_P(ViewModeSaving, IsRefusedAndWritesNothing) {
  startShown();
  const std::string chosen = inventoryBesidePhotos(other.path());
  view(chosen);
  // An edit gives a save something to write, so a refusal cannot be due to an unchanged grid.
  grid().setCell(1, 2, "Правка");
  prompts.clear();

  if (GetParam() == SaveTrigger::F2)
    pressF2();
  else
    doubleClick(grid().viewport(), grid().cellRect(2, 3).center());

  EXPECT_EQ(prompts.informations(), QStringList{u("Нечего сохранять :(")});
  EXPECT_TRUE(prompts.errors().isEmpty());
  // The chosen file is unchanged byte for byte, and no ".csv", ".bkp" or ".xml" appears beside it.
  EXPECT_EQ(readText(chosen), described("Архив " + other.path()));
  for (const char* ext : {".csv", ".bkp", ".xml"}) EXPECT_FALSE(pathExists(other / "list" + ext));
  EXPECT_FALSE(pathExists(settingsPath()));
  EXPECT_EQ(f().Label1->text(), u(" Режим просмотра"));
  EXPECT_FALSE(f().Timer1->isActive());
}

INSTANTIATE_TEST_SUITE_P(ViewMode, ViewModeSaving,
                         testing::Values(SaveTrigger::F2, SaveTrigger::DoubleClick));

TEST_F(ViewMode, ASecondViewStaysInViewModeAndAStillCursorKeepsThePreview) {
  startShown();
  view(inventoryBesidePhotos(other / "one/", Qt::green));
  const std::string second = other / "two/";
  mkdir(second.c_str(), 0700);
  // c.jpg is blue, so a refreshed preview would no longer read as green.
  writeJpeg(second + "c.jpg", 40, 30, Qt::blue);
  writeText(second + "list.333",
            inventory333({kTitles, {"", "Информация:", "Вторая"}, {"c.jpg", "Сочи", "Море"}}));
  prompts.clear();

  view(second + "list.333");

  EXPECT_TRUE(prompts.errors().isEmpty());
  // c.jpg sits in row 2, where a.jpg stood before.
  EXPECT_EQ(cell(0, 2), "c.jpg");
  EXPECT_EQ(f().Memo1->text(), "Вторая");
  EXPECT_EQ(f().DIRNAME, second);
  // The cursor already stood at column 1, row 2: no click behaviour ran.
  EXPECT_EQ(f().Edit3->text(), u("a.jpg"));
  EXPECT_TRUE(near(f().Image1->picture().pixelColor(5, 5), Qt::green));
  expectViewModeButtons();

  // Button1 is disabled in view mode, so the click opens no folder dialog and leaves the button
  // disabled.
  QTest::mouseClick(f().Button1, Qt::LeftButton);
  EXPECT_TRUE(prompts.texts("folder").isEmpty());
  EXPECT_FALSE(f().Button1->isEnabled());
}

TEST_F(ViewMode, ARestartResumesTheInventorySavedLast) {
  startWithSavedInventory();
  const std::string settings = readText(settingsPath());
  view(inventoryBesidePhotos(other.path()));
  ASSERT_EQ(f().Label1->text(), u(" Режим просмотра"));
  // Viewing leaves the settings file as it was.
  EXPECT_EQ(readText(settingsPath()), settings);

  // A new window reads the same settings and reopens photos/opis, not the inventory viewed last.
  form.reset();
  prompts.clear();
  startShown();

  EXPECT_EQ(f().FILNAME, photos / "opis");
  EXPECT_EQ(f().DIRNAME, photos.path());
  EXPECT_EQ(cell(1, 2), "Орёл");
  EXPECT_EQ(f().Memo1->text(), "Опись");
  EXPECT_TRUE(f().Button1->isEnabled());
}

TEST_F(ViewMode, ShowsTheStoredTitlesAndKeepsTheLayout) {
  startWithSavedInventory();
  // A custom layout is set before viewing, so the checks below can show that viewing keeps it.
  grid().setColWidth(2, 321);
  grid().setRowHeight(1, 60);
  writeJpeg(other / "a.jpg");
  writeText(other / "list.333",
            inventory333({{"Файл", "Где", "Что"}, {"", "Информация:", ""}, {"a.jpg", "", ""}}));

  view(other / "list.333");

  ASSERT_TRUE(prompts.errors().isEmpty());
  const QAbstractItemModel* model = grid().model();
  // The header titles come from the file's title row.
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), u("Файл"));
  EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), u("Где"));
  EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), u("Что"));
  // Columns 0 and 1 show 160 and 135, while the widened column 2 and the taller row 1 keep their
  // sizes.
  EXPECT_EQ(grid().colWidth(0), 160);
  EXPECT_EQ(grid().colWidth(1), 135);
  EXPECT_EQ(grid().colWidth(2), 321);
  EXPECT_EQ(grid().rowHeight(1), 60);
}

}  // namespace
