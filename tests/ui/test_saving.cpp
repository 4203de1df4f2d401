// Saving the inventory: the refusal, the backup copy, the five files and what a failure leaves.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLineEdit>
#include <QTest>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "../fake_flush_calls.h"
#include "../grid_xml_example.h"
#include "window_fixture.h"

namespace {

using testing_support::FakeFlushCalls;

// Converts a UTF-8 std::string to a QString, used for the paths and names that are queued as
// dialog answers or compared with widget text.
QString qstr(const std::string& s) { return QString::fromStdString(s); }

// The label colour expected after a confirmed save and after a failed one; the refusal test sets a
// different marker colour to show that a refusal changes nothing.
const QColor kTeal(0, 128, 128);

// Name and bytes of every regular file in a folder.
std::map<std::string, std::string> snapshot(const std::string& folder) {
  // The folder is joined to each entry name without a separator, so it must end with a slash. The
  // tests' path() values do end with one, as the folder-flush test shows. If the folder cannot be
  // opened, the result is an empty map.
  std::map<std::string, std::string> files;
  if (DIR* d = opendir(folder.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      // Leaving out these two entries keeps the snapshot limited to the folder's own contents.
      if (name == "." || name == "..") continue;
      files[name] = readText(folder + name);
    }
    closedir(d);
  }
  return files;
}

// Each dialog-driving helper queues its answer in prompts.dialogAnswers before the click, because
// the dialog opened by that click takes the next queued answer.
class Saving : public WindowTest {
 protected:
  // The window must be exposed before tests that rely on focus, key presses or mouse clicks. A
  // failing ASSERT_TRUE here leaves only this helper, not the test.
  void startShown() {
    start();
    f().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f()));
  }
  void openFolder(const std::string& folder) {
    prompts.dialogAnswers.push_back(qstr(folder));
    f().Button1->click();
  }
  // The photos are written before the folder is opened, so they are already on disk when the
  // folder is read.
  void openPhotos(std::initializer_list<const char*> names) {
    for (const char* n : names) writeJpeg(photos / n);
    openFolder(photos.path());
  }
  void saveAs(const std::string& base) {
    prompts.dialogAnswers.push_back(qstr(base));
    f().Button2->click();
  }
  // Cell rectangles are in viewport coordinates, so the click goes to the viewport rather than the
  // grid widget.
  void doubleClickCell(int col, int row) {
    doubleClick(grid().viewport(), grid().cellRect(col, row).center());
  }
  // While a cell editor is open, F2 goes to the editor, as it would during typing; otherwise it
  // goes to the grid.
  void pressF2() {
    QWidget* target = grid().editor() ? static_cast<QWidget*>(grid().editor()) : &grid();
    QTest::keyClick(target, Qt::Key_F2);
  }
  // The base name that gets the extensions .333, .csv, .xml and .bkp.
  std::string base() const { return photos / "opis"; }
};

enum class Trigger { DoubleClick, F2 };
enum class State { NoInventory, FolderOpened };

class SavingRefused : public Saving,
                      public testing::WithParamInterface<std::pair<State, Trigger>> {};

// Every observable result is recorded before the trigger: both folders' files, the caption and a
// marker colour. A refusal must then produce only the one information box.
TEST_P(SavingRefused, TouchesNoFileAndKeepsTheColour) {
  const auto [state, trigger] = GetParam();
  startShown();
  if (state == State::FolderOpened) openPhotos({"a.jpg", "b.jpg"});
  finishFade();
  const QColor marker(1, 2, 3);
  f().setLabelColor(marker);
  const auto programFiles = snapshot(program.path());
  const auto photoFiles = snapshot(photos.path());
  const QString caption = f().Label1->text();
  // Clearing here means only prompts raised by the trigger are counted.
  prompts.clear();

  // Both triggers act on the current cell.
  if (trigger == Trigger::DoubleClick)
    doubleClickCell(grid().col(), grid().row());
  else
    pressF2();

  EXPECT_EQ(prompts.informations(), QStringList{u("Нечего сохранять :(")});
  EXPECT_TRUE(prompts.errors().isEmpty());
  EXPECT_EQ(f().labelColor(), marker);
  EXPECT_EQ(f().Label1->text(), caption);
  EXPECT_FALSE(f().Timer1->isActive());
  EXPECT_EQ(snapshot(program.path()), programFiles);
  EXPECT_EQ(snapshot(photos.path()), photoFiles);
}

// Every state is crossed with every trigger, giving four runs.
INSTANTIATE_TEST_SUITE_P(Saving, SavingRefused,
                         testing::Values(std::pair(State::NoInventory, Trigger::DoubleClick),
                                         std::pair(State::NoInventory, Trigger::F2),
                                         std::pair(State::FolderOpened, Trigger::DoubleClick),
                                         std::pair(State::FolderOpened, Trigger::F2)));

TEST_F(Saving, FirstSaveMakesNoBackupAndWritesTheGrid) {
  start();
  openPhotos({"00000-00000.jpg"});
  grid().setCell(1, 2, "Москва");
  grid().setCell(2, 2, "То же самое");
  // A backup that already exists must survive the first save untouched.
  writeText(base() + ".bkp", "older backup");

  saveAs(base());

  EXPECT_TRUE(prompts.errors().isEmpty());
  EXPECT_EQ(readText(base() + ".bkp"), "older backup");
  // The .333 text begins with "2", followed by the header and info rows, then one line per cell of
  // each photo row. The CSV quotes every field.
  EXPECT_EQ(readText(base() + ".333"),
            "2\nИмя файла\nМесто съемки\nОписание фотографии\n\nИнформация:\n\n"
            "00000-00000.jpg\nМосква\nТо же самое\n");
  EXPECT_EQ(readText(base() + ".csv"),
            "\"Имя файла\",\"Место съемки\",\"Описание фотографии\"\n"
            "\"\",\"Информация:\",\"\"\n"
            "\"00000-00000.jpg\",\"Москва\",\"То же самое\"\n");
  EXPECT_EQ(readText(base() + ".xml"), kGridXmlExample);
  // FILNAME keeps the base name without an extension.
  EXPECT_EQ(f().FILNAME, base());
}

// Each quick save moves the previous .333 into .bkp. The first save writes "first". The
// double-click writes "second" and leaves "first" in .bkp. F2 writes the third version and leaves
// "second" in .bkp.
TEST_F(Saving, EachSaveKeepsThePreviousInventoryInTheBackup) {
  startShown();
  openPhotos({"a.jpg", "b.jpg"});
  saveAs(base());
  const std::string first = readText(base() + ".333");
  grid().setCell(2, 3, "Второе");
  prompts.clear();

  doubleClickCell(2, 3);

  EXPECT_EQ(readText(base() + ".bkp"), first);
  const std::string second = readText(base() + ".333");
  EXPECT_NE(second.find("Второе"), std::string::npos);

  grid().setCell(2, 3, "Третье");
  pressF2();

  EXPECT_EQ(readText(base() + ".bkp"), second);
  EXPECT_NE(readText(base() + ".333").find("Третье"), std::string::npos);
  // Neither asks for a name nor confirms.
  EXPECT_TRUE(prompts.texts("save").isEmpty());
  EXPECT_TRUE(prompts.informations().isEmpty());
  EXPECT_TRUE(prompts.errors().isEmpty());
}

// Only metadata.333 in the photo folder suppresses the proposed name "metadata"; metadata.csv does
// not. Each case cancels the dialog, and that must write nothing.
TEST_F(Saving, ProposesMetadataUnlessThePhotoFolderHoldsMetadata333) {
  start();
  const struct {
    const char* present;
    QString proposed;
  } cases[] = {
      {nullptr, u("metadata")}, {"metadata.333", QString()}, {"metadata.csv", u("metadata")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.present ? c.present : "nothing");
    // A fresh folder per case keeps one case's files out of the next.
    TempFolder folder;
    writeJpeg(folder / "a.jpg");
    if (c.present) writeText(folder / c.present, "x");
    openFolder(folder.path());
    const auto files = snapshot(folder.path());
    prompts.clear();

    f().Button2->click();  // no answer: cancelled

    ASSERT_EQ(prompts.texts("save"), QStringList{qstr(folder.path())});
    // After the clear, the save dialog is the first prompt shown; its extra field carries the
    // proposed name.
    EXPECT_EQ(prompts.shown.front().extra, c.proposed);
    EXPECT_EQ(prompts.informations(), QStringList{u("Ничего не сохранили :(")});
    EXPECT_EQ(f().FILNAME, kNoInventoryName);
    EXPECT_EQ(snapshot(folder.path()), files);
  }
}

// A typed extension is not stripped, so "metadata.333" becomes the base name. On this first save
// no backup is made, and the existing file with that name is left as it was.
TEST_F(Saving, TypedExtensionStaysPartOfTheBaseName) {
  start();
  writeText(photos / "metadata.333", "keep me");
  openPhotos({"a.jpg"});

  saveAs(photos / "metadata.333");

  EXPECT_EQ(f().FILNAME, photos / "metadata.333");
  EXPECT_TRUE(pathExists(photos / "metadata.333.333"));
  EXPECT_TRUE(pathExists(photos / "metadata.333.csv"));
  EXPECT_TRUE(pathExists(photos / "metadata.333.xml"));
  EXPECT_FALSE(pathExists(photos / "metadata.333.bkp"));
  EXPECT_FALSE(pathExists(photos / "metadata.bkp"));
  EXPECT_EQ(readText(photos / "metadata.333"), "keep me");
}

TEST_F(Saving, SettingsFileHoldsTheCursorOfTheSave) {
  startShown();
  openPhotos({"a.jpg", "b.jpg", "c.jpg"});
  f().CheckBox1->setChecked(true);
  saveAs(base());
  // With CheckBox1 checked, the settings file holds "+", then the column and row at the moment of
  // the save, the photo folder and the base name. Right after opening, the cursor is at column 1,
  // row 2.
  EXPECT_EQ(readText(settingsPath()), "+\n1\n2\n" + photos.path() + "\n" + base() + "\n");
  grid().setCol(2);
  grid().setRow(4);

  pressF2();

  EXPECT_EQ(readText(settingsPath()), "+\n2\n4\n" + photos.path() + "\n" + base() + "\n");
  // XMLCOL and XMLROW follow the cursor that was saved.
  EXPECT_EQ(std::make_pair(f().XMLCOL, f().XMLROW), std::make_pair(2, 4));
}

TEST_F(Saving, F2WhileTypingSavesTheTextTypedSoFar) {
  startShown();
  openPhotos({"a.jpg"});
  saveAs(base());
  // After Save As, the grid's cell editor is open and has the focus.
  QLineEdit* editor = grid().editor();
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(QApplication::focusWidget(), editor);

  // Each character is sent as event text with no key code, so Cyrillic input needs no keyboard
  // layout. The text stays uncommitted in the editor until F2.
  for (QChar ch : u("Тверь"))
    QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  QTest::keyClick(editor, Qt::Key_F2);

  EXPECT_EQ(readText(base() + ".333"),
            "2\nИмя файла\nМесто съемки\nОписание фотографии\n\nИнформация:\n\na.jpg\nТверь\n\n");
}

TEST_F(Saving, ConfirmationComesAfterEveryFileAndBeforeTheFade) {
  start();
  openPhotos({"a.jpg"});
  finishFade();
  prompts.clear();
  QColor colourInBox;
  QString captionInBox;
  // fadeInBox starts as true, so if the hook never ran, the later EXPECT_FALSE fails.
  bool filesInBox = false, fadeInBox = true;
  // Runs while the confirmation box is open, to capture the state at that moment: all files
  // written, the colour and caption already set, and the fade timer not yet started.
  prompts.onInformation = [&](const QString&) {
    colourInBox = f().labelColor();
    captionInBox = f().Label1->text();
    filesInBox = true;
    for (const char* ext : {".333", ".csv", ".xml"}) filesInBox &= pathExists(base() + ext);
    filesInBox &= pathExists(settingsPath());
    fadeInBox = f().Timer1->isActive();
  };

  saveAs(base());

  EXPECT_EQ(prompts.informations(),
            QStringList{u("Файл описи сохранен. Больше эту кнопку нажимать не требуется. "
                          "Быстрое сохранение - [F2]")});
  EXPECT_EQ(colourInBox, kTeal);
  EXPECT_EQ(captionInBox, qstr(" Файл описи : " + base() + ".333 (csv-файл для баз данных)\r\n" +
                               " Фотографии: " + photos.path() + "    (1 кадров)"));
  EXPECT_TRUE(filesInBox);
  EXPECT_FALSE(fadeInBox);
  // The fade starts only after the box closes, at tick 1.
  EXPECT_TRUE(f().Timer1->isActive());
  EXPECT_EQ(f().TICK, 1);
}

TEST_F(Saving, EachFileIsFlushedAndEachFolderOnceAfterAllItsFiles) {
  startShown();
  openPhotos({"a.jpg", "b.jpg"});
  saveAs(base());
  grid().setCell(2, 2, "второе");
  // Records flush calls made from here on. Constructing it after the first save leaves that save's
  // flushes uncounted.
  FakeFlushCalls disk;

  pressF2();

  ASSERT_TRUE(prompts.errors().isEmpty());
  std::multiset<std::string> flushed, saved;
  // Comparing the flushed bytes as a multiset with the five files on disk shows that every file
  // was flushed with its final contents, in any order.
  for (const auto& flush : disk.files()) flushed.insert(flush.bytes);
  for (const char* ext : {".bkp", ".333", ".csv", ".xml"}) saved.insert(readText(base() + ext));
  saved.insert(readText(settingsPath()));
  EXPECT_EQ(flushed, saved);
  const auto folders = disk.folders();
  ASSERT_EQ(folders.size(), 2u);
  // The recorded folder paths have no trailing slash. The photo folder is flushed before the
  // program folder.
  EXPECT_EQ(folders[0].path + "/", photos.path());
  EXPECT_EQ(folders[1].path + "/", program.path());
  EXPECT_EQ(disk.flushes.size(), 7u);
  // Seven flushes in all: five files and then the two folders.
  EXPECT_TRUE(disk.flushes[5].folder && disk.flushes[6].folder);  // after every file
}

// A failing step leaves the files of the earlier steps written and the later ones whole.
TEST_F(Saving, FailureStopsTheSaveAtItsStep) {
  // Old means the version from before the failing save. New means the version written by it.
  // Target is the file the case breaks, and it is not checked.
  enum Kind { Old, New, Target };
  // The steps run in this order; "settings" stands for settingsPath().
  const std::vector<std::string> exts = {".bkp", ".333", ".csv", ".xml", "settings"};
  // A directory with the file's name makes opening it for writing fail.
  const auto replaceByFolder = [](const std::string& path) {
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
  };
  // Writes through a link to /dev/full fail with ENOSPC.
  const auto linkToFullDisk = [](const std::string& path) {
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(symlink("/dev/full", path.c_str()), 0);
  };
  // Only the cases that fake a flush error emplace it; the loop resets it every time.
  std::optional<FakeFlushCalls> disk;
  // The backup copy and the grid XML file are named in their messages.
  const auto named = [&](const char* action, const std::string& ext, const char* reason) {
    return std::string(action) + " \"" + base() + ext + "\": " + reason;
  };
  // For example, ".csv is a folder" leaves .bkp and .333 new, .xml and settings old. A file whose
  // flush fails is not put in place ("cannot be flushed" leaves it Old). A failing folder flush
  // comes after all four files are in place.
  const struct {
    const char* name;
    std::string message;
    std::function<void()> breakIt;
    std::vector<Kind> after;  // per file of exts
    // When set, the new cell gets the control character \x01.
    bool controlCharacter = false;
  } cases[] = {
      {".333 is a folder",
       named("Unable to open file", ".333", "Access denied"),
       [&] { replaceByFolder(base() + ".333"); },
       {Old, Target, Old, Old, Old}},
      {".bkp is a folder",
       named("Cannot create file", ".bkp", "Access denied"),
       [&] { replaceByFolder(base() + ".bkp"); },
       {Target, Old, Old, Old, Old}},
      {".bkp links to a full disk",
       named("Cannot create file", ".bkp", "Disk Full"),
       [&] { linkToFullDisk(base() + ".bkp"); },
       {Target, Old, Old, Old, Old}},
      {".csv is a folder",
       "Access denied",
       [&] { replaceByFolder(base() + ".csv"); },
       {New, New, Target, Old, Old}},
      {".xml is a folder",
       named("Cannot create file", ".xml", "Access denied"),
       [&] { replaceByFolder(base() + ".xml"); },
       {New, New, New, Target, Old}},
      {".xml links to a full disk",
       named("Cannot create file", ".xml", "Disk Full"),
       [&] { linkToFullDisk(base() + ".xml"); },
       {New, New, New, Target, Old}},
      {".csv cannot be flushed",
       "Input/output error",
       [&] { disk.emplace().failFiles("opis.csv", EIO); },
       {New, New, Old, Old, Old}},
      {".xml cannot be flushed",
       named("Cannot create file", ".xml", "Disk Full"),
       [&] { disk.emplace().failFiles("opis.xml", ENOSPC); },
       {New, New, New, Old, Old}},
      {"a folder cannot be flushed",
       "Cannot flush folder \"" + photos.path().substr(0, photos.path().size() - 1) +
           "\": Input/output error",
       [&] { disk.emplace().failFolders(EIO); },
       {New, New, New, New, Target}},  // all renamed before the flush of the folders fails
      {"control character in a cell", "Illegal character", [] {}, {New, New, New, Old, Old}, true},
      {"settings file is a folder",
       "Access denied",
       [&] { replaceByFolder(settingsPath()); },
       {New, New, New, New, Target}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Destroys the earlier case's flush fake and window before its files are wiped.
    disk.reset();
    form.reset();
    // Both paths end with a slash, so the glob removes each folder's contents, not the folder
    // itself.
    std::system(("rm -rf '" + photos.path() + "'* '" + program.path() + "'*").c_str());
    prompts.clear();
    startShown();
    openPhotos({"a.jpg", "b.jpg"});
    saveAs(base());
    grid().setCell(2, 2, "первое");
    pressF2();  // now every file, the backup copy too, has an older version
    const auto path = [&](const std::string& ext) {
      return ext == "settings" ? settingsPath() : base() + ext;
    };
    std::map<std::string, std::string> old;
    for (const auto& e : exts) old[e] = readText(path(e));
    // A non-empty backup that differs from the new text lets Old be told apart from New for .bkp.
    ASSERT_FALSE(old[".bkp"].empty());
    grid().setCell(2, 3, c.controlCharacter ? "новое\x01" : "новое");
    // Moving the cursor to 2,3 changes the settings contents, so a settings file that was written
    // shows up.
    grid().setCol(2);
    grid().setRow(3);
    // The fade is finished first, so an inactive timer afterwards means the failed save started no
    // fade.
    finishFade();
    const QString caption = f().Label1->text();
    // The break comes after the old versions are read and before the failing save.
    c.breakIt();
    prompts.clear();

    pressF2();

    EXPECT_EQ(prompts.errors(), QStringList{u(c.message.c_str())});
    EXPECT_TRUE(prompts.informations().isEmpty());
    EXPECT_EQ(f().labelColor(), kTeal);
    EXPECT_EQ(f().Label1->text(), caption);
    EXPECT_FALSE(f().Timer1->isActive());
    for (size_t i = 0; i < exts.size(); ++i) {
      SCOPED_TRACE(exts[i]);
      if (c.after[i] == Target) continue;
      const std::string now = readText(path(exts[i]));
      if (c.after[i] == Old) {
        EXPECT_EQ(now, old[exts[i]]);
      } else if (c.after[i] == New && exts[i] == ".bkp") {
        EXPECT_EQ(now, old[".333"]);
      } else if (c.after[i] == New) {
        EXPECT_NE(now.find("новое"), std::string::npos);
      }
    }
    // The settings step counts as reached unless it stayed Old. Target counts too, so breaking the
    // settings file still expects 2,3; otherwise the cursor from the previous save, 1,2, is kept.
    const bool cursorSaved = c.after.back() != Old;
    EXPECT_EQ(std::make_pair(f().XMLCOL, f().XMLROW),
              cursorSaved ? std::make_pair(2, 3) : std::make_pair(1, 2));
  }
}

TEST_F(Saving, FailedSaveAsKeepsTheNewNameAndConfirmsNothing) {
  start();
  openPhotos({"a.jpg"});
  saveAs(base());
  const std::string settings = readText(settingsPath());
  finishFade();
  const QString caption = f().Label1->text();
  // A directory named other.333 makes the first write of the new save fail.
  ASSERT_EQ(mkdir((photos / "other.333").c_str(), 0755), 0);
  prompts.clear();

  saveAs(photos / "other");

  EXPECT_EQ(prompts.errors(),
            QStringList{u(
                ("Unable to open file \"" + photos / "other.333" + "\": Access denied").c_str())});
  EXPECT_TRUE(prompts.informations().isEmpty());
  // The new base name stays in FILNAME even though nothing under it was written. The settings file
  // keeps the old name.
  EXPECT_EQ(f().FILNAME, photos / "other");
  EXPECT_EQ(f().labelColor(), kTeal);
  EXPECT_EQ(f().Label1->text(), caption);
  EXPECT_EQ(readText(settingsPath()), settings);
}

// A restart reads the settings file and the files at the saved base name. The grid rows, the
// cursor, the info text, the names, the preview of row 3 (b.jpg) and the checkbox all come back.
TEST_F(Saving, RestartResumesTheSavedGridCursorAndInfoText) {
  start();
  openPhotos({"a.jpg", "b.jpg", "c.jpg"});
  f().CheckBox1->setChecked(true);
  grid().setCell(1, 2, "Москва");
  grid().setCell(2, 3, "Сад");
  grid().setCell(2, 1, "Архив 1985");
  f().Memo1->setText("Архив 1985");
  grid().setCol(2);
  grid().setRow(3);
  saveAs(base());
  const core::Grid saved = grid().data();

  // Destroys the window so that start() builds a new one from what is on disk.
  form.reset();
  prompts.clear();
  start();

  EXPECT_TRUE(prompts.informations().isEmpty());
  EXPECT_TRUE(prompts.errors().isEmpty());
  EXPECT_EQ(grid().data().rows(), saved.rows());
  EXPECT_EQ(std::make_pair(grid().col(), grid().row()), std::make_pair(2, 3));
  EXPECT_EQ(f().Memo1->text(), "Архив 1985");
  EXPECT_EQ(f().FILNAME, base());
  EXPECT_EQ(f().DIRNAME, photos.path());
  EXPECT_EQ(f().Edit3->text(), u("b.jpg"));
  EXPECT_TRUE(f().CheckBox1->isChecked());
}

}  // namespace
