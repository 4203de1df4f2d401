// Start-up: the settings file read, the inventory resumed and checked against the folder.
#include <unistd.h>

#include <QTest>
#include <cstdlib>
#include <vector>

#include "window_fixture.h"

namespace {

// One data row of an inventory; inventory333 writes each of its three fields on a line of its own,
// in this order.
struct DataRow {
  std::string name, place, description;
};

// The text of a ".333" with the title row, the info row and the given data rows.
std::string inventory333(const std::vector<DataRow>& rows, const std::string& info = "") {
  // The count line covers the info row and the data rows but not the title row, so three data rows
  // write "4", and the program's grid then has 5 rows.
  std::string out = std::to_string(rows.size() + 1) + "\n";
  // After the three column titles comes the info row: an empty first field, the label in the
  // second and the free info text in the third. That is why cell(1, 1) reads the label once the
  // file is loaded.
  out += "Имя файла\nМесто съемки\nОписание фотографии\n\nИнформация:\n" + info + "\n";
  for (const auto& r : rows) out += r.name + "\n" + r.place + "\n" + r.description + "\n";
  return out;
}

// Fixture over WindowTest, which provides the photos and program folders, writeSettings, start(),
// the recorded prompts and the form f().
class Startup : public WindowTest {
 protected:
  // Photos a.jpg, b.jpg, c.jpg and an inventory "opis" describing them.
  void makeInventory(const std::string& line1 = "+", int col = 2, int row = 3) {
    // Three photos whose names match the inventory rows one for one and in the same order, so a
    // start on this inventory finds no difference.
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) writeJpeg(photos / n);
    writeText(base() + ".333",
              inventory333(
                  {{"a.jpg", "Москва", "Дом"}, {"b.jpg", "Тула", "Сад"}, {"c.jpg", "Орёл", "Мост"}},
                  "Архив 1985"));
    // The settings lines in order: the display switch, the cursor column, the cursor row, the
    // photo folder and the inventory base, each ended by a newline.
    // SavedSettingsAreReadBackIntoTheSameValues checks the same layout.
    writeSettings(line1 + "\n" + std::to_string(col) + "\n" + std::to_string(row) + "\n" +
                  photos.path() + "\n" + base() + "\n");
  }
  // Inventory path without an extension; ".333" and ".csv" are appended to it.
  std::string base() const { return photos / "opis"; }
};

// With no settings file, start shows a single notice and writes neither the settings file nor an
// archive. The grid keeps its empty shape of title row plus info row.
TEST_F(Startup, FirstRunEntersTheNoInventoryState) {
  start();
  EXPECT_EQ(prompts.informations(),
            QStringList{u("Программа была запущена первый раз. Рекомендуется прочесть инструкцию "
                          "\"readme.txt\"")});
  EXPECT_FALSE(pathExists(settingsPath()));
  EXPECT_FALSE(pathExists(program / "img-vantorel_5-3-13.ini"));
  EXPECT_EQ(grid().rowCount(), 2);
  EXPECT_EQ(grid().rowHeight(1), 1);
  EXPECT_EQ(grid().colWidth(1), 130);
  EXPECT_EQ(cell(0, 0), "Имя файла");
  EXPECT_EQ(cell(1, 1), "Информация:");
  // Both names hold the placeholder texts that stand for "nothing chosen".
  EXPECT_EQ(f().DIRNAME, "каталог с фото не указан");
  EXPECT_EQ(f().FILNAME, "имя не указано");
  EXPECT_FALSE(f().Button2->isEnabled());
  EXPECT_FALSE(f().Button4->isEnabled());
  EXPECT_TRUE(f().Button1->isEnabled());
  EXPECT_FALSE(f().CheckBox1->isEnabled());
  EXPECT_EQ(f().Label1->text(), u("Путь к каталогу с фотографиями"));
  EXPECT_FALSE(f().Timer1->isActive());
  EXPECT_EQ(f().Edit3->text(), QString());
}

// A "<placeholder>.333" file in the working directory would be loaded if start used FILNAME as a
// path. The grid staying at two rows proves it does not.
TEST_F(Startup, FirstRunIgnoresFilesNamedLikeTheSentinelInTheWorkingDirectory) {
  // getcwd with a null buffer allocates, hence the free; the old directory is restored before the
  // checks run.
  char* cwd = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(photos.path().c_str()), 0);
  writeText(photos / "имя не указано.333", inventory333({{"a.jpg", "", ""}}));
  start();
  ASSERT_EQ(chdir(cwd), 0);
  free(cwd);
  EXPECT_EQ(grid().rowCount(), 2);
  EXPECT_EQ(prompts.informations().size(), 1);
  EXPECT_EQ(f().FILNAME, "имя не указано");
}

TEST_F(Startup, MissingInventoryArchivesTheSettingsFile) {
  writeSettings("+\n1\n2\n" + photos.path() + "\n" + base() + "\n");
  start();
  EXPECT_EQ(prompts.informations(),
            QStringList{u("Опись не нашли. Может быть перенесли на другй диск?.")});
  EXPECT_FALSE(pathExists(settingsPath()));
  EXPECT_EQ(readText(program / "img-vantorel_5-3-13.ini"),
            "+\n1\n2\n" + photos.path() + "\n" + base() + "\n");
  EXPECT_TRUE(f().CheckBox1->isChecked());  // the tick of line 1 stays
  EXPECT_FALSE(f().CheckBox1->isEnabled());
}

TEST_F(Startup, ExistingArchiveOfTodayIsNeverReplaced) {
  // This environment makes the archive name equal to the file written below. Because that file
  // already exists, the settings file stays where it is and the older archive is kept.
  env = TestEnvironment(program.path(), {2009, 12, 14});
  writeText(program / "img-vantorel_14-12-09.ini", "older");
  writeSettings("-\n1\n2\n/nowhere/\n/nowhere/opis\n");
  start();
  EXPECT_TRUE(pathExists(settingsPath()));
  EXPECT_EQ(readText(program / "img-vantorel_14-12-09.ini"), "older");
}

TEST_F(Startup, ResumesTheInventoryWithCursorPreviewAndCaption) {
  makeInventory("+", 2, 3);
  start();
  EXPECT_TRUE(prompts.informations().isEmpty());
  // Title row, info row and the three data rows: 5 rows.
  EXPECT_EQ(grid().rowCount(), 5);
  // Data rows start at row 2 (a.jpg at 2, b.jpg at 3), so cell(2, 3) is the description of b.jpg,
  // and the same cell becomes the hint.
  EXPECT_EQ(cell(2, 3), "Сад");
  EXPECT_EQ(f().Memo1->text(), "Архив 1985");
  EXPECT_EQ(grid().col(), 2);
  EXPECT_EQ(grid().row(), 3);
  EXPECT_EQ(f().Edit3->text(), u("b.jpg"));
  EXPECT_EQ(grid().hint(), "Сад");
  EXPECT_TRUE(f().CheckBox1->isChecked());
  EXPECT_TRUE(f().CheckBox1->isEnabled());
  // The preview holds a decoded picture, checked through one pixel's red channel.
  EXPECT_EQ(f().Image1->picture().pixelColor(1, 1).red() > 200, true);
  EXPECT_EQ(f().FILNAME, base());
  EXPECT_TRUE(f().Label1->text().startsWith(u(" Файл описи : ") + QString::fromStdString(base())));
  EXPECT_TRUE(f().Label1->text().endsWith(u("    (3 кадров)")));
  EXPECT_TRUE(f().Timer1->isActive());
  EXPECT_EQ(f().TICK, 1);
  // Once an inventory is loaded, column 1 is 135 wide instead of 130, and the info row is hidden
  // at height 0.
  EXPECT_EQ(grid().colWidth(1), 135);
  EXPECT_EQ(grid().rowHeight(1), 0);
}

// Column 7 is clamped to the last column, 2, and row -3 is clamped to row 1, the info row. That
// row has no file name, so Edit3 stays empty and no error comes up.
TEST_F(Startup, CursorOutsideTheGridIsClampedOntoTheInfoRow) {
  makeInventory("+", 7, -3);
  start();
  EXPECT_EQ(grid().col(), 2);
  EXPECT_EQ(grid().row(), 1);
  EXPECT_FALSE(f().CheckBox1->isChecked());
  EXPECT_TRUE(prompts.errors().isEmpty());
  EXPECT_EQ(f().Edit3->text(), QString());
}

TEST_F(Startup, FirstLineOtherThanPlusOrMinusLeavesTheSwitch) {
  // "+ " with a trailing space matches neither switch value, so the box stays unticked but usable.
  makeInventory("+ ", 1, 2);
  start();
  EXPECT_FALSE(f().CheckBox1->isChecked());
  EXPECT_TRUE(f().CheckBox1->isEnabled());
}

// With only the CSV copy on disk, its load is announced first. Its third data row, x.jpg, then
// differs from c.jpg in the folder, giving a second notice.
TEST_F(Startup, OnlyTheCsvCopyIsLoadedWithItsNote) {
  makeInventory("-", 1, 2);
  std::remove((base() + ".333").c_str());
  writeText(base() + ".csv",
            "\"Имя файла\",\"Место съемки\",\"Описание фотографии\"\n\"\",\"Информация:\",\"И\"\n"
            "\"a.jpg\",\"Москва\",\"Дом\"\n\"b.jpg\",\"\",\"\"\n\"x.jpg\",\"\",\"\"\n");
  start();
  ASSERT_EQ(prompts.informations().size(), 2);
  EXPECT_EQ(prompts.informations()[0],
            u("Опись была загружена из файла \"") + QString::fromStdString(base()) + u(".csv\""));
  EXPECT_TRUE(
      prompts.informations()[1].contains(u("(файл на носителе:c.jpg, файл в описи: x.jpg)")));
}

// The folder lists a, bb, c and the inventory lists a, b, c, so the first pair that differs is
// (bb.jpg, b.jpg). The notice joins its paragraphs with CRLF.
TEST_F(Startup, RenamedPhotoWarnsWithTheFirstPairThatDiffers) {
  makeInventory("+", 1, 2);
  std::rename((photos / "b.jpg").c_str(), (photos / "bb.jpg").c_str());
  start();
  ASSERT_EQ(prompts.informations().size(), 1);
  const QString br = u("\r\n");
  EXPECT_EQ(prompts.informations()[0],
            u("Внимание, в каталоге с фотографиями произошли изменения!") + br + br +
                u("(файл на носителе:bb.jpg, файл в описи: b.jpg)") + br + br +
                u("Возможно одна из фотографий была удалена/добавлена или изменилось имя "
                  "фото-файла.") +
                br + u("Может быть программа или каталог фотографий перенесены на другой диск.") +
                br +
                u("(рекомендуется удаление и переименование фото-файлов осуществлять до "
                  "составления описи)") +
                br + br +
                u("В данный момент имена файлов фотографий в описи и на носителе различаются.") +
                br + u("К сожалению, в эту версию программы не включен поиск файлов.") + br +
                u("На экран будет выведен прежний список, хранящийся в описях."));
  EXPECT_FALSE(f().CheckBox1->isChecked());
  EXPECT_FALSE(f().CheckBox1->isEnabled());
  EXPECT_TRUE(f().Timer1->isActive());
}

// Folder a..d against an inventory a..c: the fourth pair has no inventory name, so it is reported
// with an empty name rather than failing on the index. The frame count follows the folder.
TEST_F(Startup, AddedPhotoIsADifferenceNotAnIndexError) {
  makeInventory("+", 1, 2);
  writeJpeg(photos / "d.jpg");
  start();
  EXPECT_TRUE(prompts.errors().isEmpty());
  ASSERT_EQ(prompts.informations().size(), 1);
  EXPECT_TRUE(prompts.informations()[0].contains(u("(файл на носителе:d.jpg, файл в описи: )")));
  EXPECT_FALSE(f().CheckBox1->isEnabled());
  EXPECT_EQ(grid().row(), 2);
  EXPECT_TRUE(f().Label1->text().endsWith(u("    (4 кадров)")));
  EXPECT_TRUE(f().Timer1->isActive());
}

// Only the folder's files are compared, so an inventory row left over at the end raises no notice
// and stays in the grid.
TEST_F(Startup, LastPhotoDeletedIsNoDifference) {
  makeInventory("-", 1, 2);
  std::remove((photos / "c.jpg").c_str());
  start();
  EXPECT_TRUE(prompts.informations().isEmpty());
  EXPECT_EQ(grid().rowCount(), 5);
  EXPECT_TRUE(f().CheckBox1->isEnabled());
}

TEST_F(Startup, MissingPhotoFolderFailsThePreviewAndSkipsTheCaption) {
  makeInventory("+", 1, 3);
  // Deletes the photos, leaving the inventory in place. With the display switch on, the preview
  // fails with one error, and the caption, timer and file list are never set.
  std::system(("rm -rf '" + photos.path() + "'*.jpg").c_str());
  start();
  ASSERT_EQ(prompts.errors().size(), 1);
  EXPECT_TRUE(prompts.informations().isEmpty());
  EXPECT_EQ(f().Label1->text(), u("Путь к каталогу с фотографиями"));
  EXPECT_FALSE(f().Timer1->isActive());
  EXPECT_EQ(f().FileListBox1->count(), 0);
}

TEST_F(Startup, MissingPhotoFolderWithDisplayOffShowsZeroFrames) {
  // With the switch off no preview is tried, so there is no error and the caption counts 0 frames.
  makeInventory("-", 1, 3);
  std::system(("rm -f '" + photos.path() + "'*.jpg").c_str());
  start();
  EXPECT_TRUE(prompts.errors().isEmpty());
  EXPECT_TRUE(f().Label1->text().endsWith(u("    (0 кадров)")));
}

TEST_F(Startup, BadCursorLineStopsBeforeTheLoad) {
  makeInventory("+", 1, 2);
  // The column line cannot be parsed, so the load never runs: FILNAME keeps its placeholder and
  // the grid keeps two rows. The error text quotes the bad line.
  writeSettings("+\nx7\n2\n" + photos.path() + "\n" + base() + "\n");
  start();
  EXPECT_EQ(prompts.errors(), QStringList{u("\"x7\" is an invalid integer")});
  EXPECT_EQ(f().DIRNAME, "x7");
  EXPECT_EQ(f().FILNAME, "имя не указано");
  EXPECT_TRUE(f().CheckBox1->isChecked());
  EXPECT_FALSE(f().CheckBox1->isEnabled());
  EXPECT_TRUE(f().Button2->isEnabled());
  EXPECT_EQ(grid().rowCount(), 2);
  EXPECT_FALSE(f().Timer1->isActive());
}

TEST_F(Startup, EmptyCursorLineIsAnInvalidInteger) {
  writeSettings("+\n\n");
  start();
  EXPECT_EQ(prompts.errors(), QStringList{u("\"\" is an invalid integer")});
}

TEST_F(Startup, FailedLoadForgetsTheInventoryName) {
  makeInventory("+", 1, 2);
  // The count line itself is not a number; the failed load puts FILNAME back to its placeholder.
  writeText(base() + ".333", "many\n");
  start();
  EXPECT_EQ(prompts.errors(), QStringList{u("\"many\" is an invalid integer")});
  EXPECT_EQ(f().FILNAME, "имя не указано");
}

// A crash often leaves a file of zero bytes; the box still says what is wrong, in a few lines.
TEST_F(Startup, CountLineWithZeroBytesIsShownWholeAndShort) {
  // Each zero byte is shown as U+2400. For 100 KiB of zeros the quoted text keeps the first 100
  // and last 99 symbols around an ellipsis, about 200 characters, so the box stays under 300.
  const struct {
    const char* what;
    std::string file, error;
  } cases[] = {
      {"a zero byte after the count", std::string("12\0\nA\n", 6),
       "\"12\u2400\" is an invalid integer"},
      {"a crash's zero bytes", std::string(100 * 1024, '\0'),
       "\"" + QString(100, QChar(0x2400)).toStdString() + "\u2026" +
           QString(99, QChar(0x2400)).toStdString() + "\" is an invalid integer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a new form and an empty prompt log, so the single error counted
    // belongs to this case.
    form.reset();
    prompts.clear();
    makeInventory("+", 1, 2);
    writeText(base() + ".333", c.file);
    start();
    ASSERT_EQ(prompts.errors().size(), 1);
    const QString shown = prompts.errors()[0];
    EXPECT_EQ(shown, QString::fromStdString(c.error));
    EXPECT_LE(shown.size(), 300);
    // The failed load leaves the inventory file as it was.
    EXPECT_EQ(readText(base() + ".333"), c.file);
    EXPECT_EQ(f().FILNAME, "имя не указано");
  }
}

// A message built from a text of the inventory without fitting it still gets a box that fits.
TEST_F(Startup, ErrorBoxShowsControlBytesAndStaysShort) {
  // 600 letters, a tab and "b.jpg", naming no photo in the folder. The error quotes this name cut
  // in the middle and shows the tab as U+2409.
  const std::string name = std::string(600, 'x') + "\tb.jpg";  // no such photo
  writeText(base() + ".333", inventory333({{name, "", ""}}));
  writeSettings("+\n1\n2\n" + photos.path() + "\n" + base() + "\n");
  start();
  ASSERT_EQ(prompts.errors().size(), 1);
  const QString shown = prompts.errors()[0];
  EXPECT_LE(shown.size(), 400);
  EXPECT_TRUE(shown.contains(QString::fromStdString(photos.path()))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(u("x\u2026x"))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(u("xx\u2409b.jpg\""))) << shown.toStdString();
}

TEST_F(Startup, CancelInTheErrorBoxEndsTheProgram) {
  writeSettings("+\nbad\n");
  // The error box is answered with cancel; env.terminated counts how often the program ends.
  prompts.errorAnswers = {false};
  start();
  EXPECT_EQ(env.terminated, 1);
}

TEST_F(Startup, SavedSettingsAreReadBackIntoTheSameValues) {
  makeInventory("-", 1, 2);
  start();
  f().CheckBox1->setChecked(true);
  f().XMLCOL = 2;
  f().XMLROW = 4;
  f().SAVESETTINGS();
  // The saved file has the same line order that makeInventory writes.
  EXPECT_EQ(readText(settingsPath()), "+\n2\n4\n" + photos.path() + "\n" + base() + "\n");
  form.reset();
  prompts.clear();
  start();
  // The second start shows no prompt of any kind.
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_TRUE(f().CheckBox1->isChecked());
  EXPECT_EQ(f().XMLCOL, 2);
  EXPECT_EQ(f().XMLROW, 4);
  EXPECT_EQ(grid().col(), 2);
  EXPECT_EQ(grid().row(), 4);
  EXPECT_EQ(f().DIRNAME, photos.path());
  EXPECT_EQ(f().FILNAME, base());
  // Row 4 is the third data row, so the preview name is c.jpg.
  EXPECT_EQ(f().Edit3->text(), u("c.jpg"));
}

TEST_F(Startup, SettingsLinesMayEndInCrOrCrLf) {
  makeInventory("-", 1, 2);
  // Lines end in CR, CRLF and CR, and the last line has no ending at all.
  writeSettings("+\r2\r\n3\r" + photos.path() + "\r\n" + base());
  start();
  EXPECT_TRUE(prompts.errors().isEmpty());
  EXPECT_EQ(grid().col(), 2);
  EXPECT_EQ(grid().row(), 3);
  EXPECT_TRUE(f().CheckBox1->isChecked());
}

}  // namespace
