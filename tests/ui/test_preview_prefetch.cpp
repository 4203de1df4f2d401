// The neighbours' photos decoded in the background while the grid's cursor rests, through the
// real window: what a step then shows, and that every failure still reaches the error box at
// the step, as a load without the background work gives it.
#include <fcntl.h>
#include <sys/stat.h>

#include <QTest>
#include <cstdio>
#include <string>
#include <vector>

#include "editing_fixture.h"
#include "ui/widgets/preview_decode.h"
#include "ui/widgets/preview_prefetch.h"

namespace {

// Larger than the enlarged box, so the decode's size shows that it was made for that box.
const std::vector<Photo> kLargePhotos = {
    {"a.jpg", {1600, 1200}, Qt::red, "Москва", "Дом"},
    {"b.JPG", {1200, 1600}, Qt::green, "Тула", "Сад"},
    {"c.jpg", {2000, 800}, Qt::blue, "Орёл", ""},
};

std::string jpegBytes(QSize size, QColor color) {
  TempFolder folder;
  writeJpeg(folder / "p.jpg", size.width(), size.height(), color);
  return readText(folder / "p.jpg");
}

// Far in the past, so that a rewrite now gives the file another modification time.
void backdate(const std::string& path) {
  const timespec times[2] = {{978307200, 0}, {978307200, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class PreviewPrefetching : public Editing {
 protected:
  PreviewPrefetch& prefetch() { return f().Image1->prefetcher(); }
  // The cursor rests: the background work finishes and its results arrive.
  void rest() { prefetch().waitForIdle(); }

  // The preview shows what a synchronous load of the photo shows.
  void expectShownAsLoaded(const std::string& name) {
    PreviewImage loaded;
    loaded.resize(f().Image1->size());
    loaded.loadFromFile(photos / name);
    EXPECT_EQ(f().Image1->picture(), loaded.picture()) << name;
    EXPECT_EQ(f().Image1->pictureRect(), loaded.pictureRect()) << name;
  }
};

TEST_F(PreviewPrefetching, StepShowsThePictureDecodedWhileTheCursorRested) {
  makeInventory(kLargePhotos, true, "", 1, 3);
  startShown();
  rest();
  EXPECT_EQ(prefetch().backgroundDecodes(), 2);  // the rows above and below
  struct Step {
    Qt::Key key;
    int row;
    const char* name;
    QSize decoded;  // for the enlarged box, which then draws it without a reload
  } steps[] = {
      {Qt::Key_Down, 4, "c.jpg", {777, 310}},
      {Qt::Key_Up, 3, "b.JPG", {582, 777}},
      {Qt::Key_Up, 2, "a.jpg", {777, 582}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    rest();
    const int taken = prefetch().picturesTaken();
    key(s.key);
    ASSERT_EQ(grid().row(), s.row);
    EXPECT_EQ(prefetch().picturesTaken(), taken + 1);
    EXPECT_EQ(picture(), s.decoded);
    expectShownAsLoaded(s.name);
    EXPECT_EQ(edit3(), s.name);
  }
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(PreviewPrefetching, PhotoChangedWhileTheCursorRestedIsDecodedAgain) {
  enum Change { RenamedOver, RewrittenInPlace, RewrittenAtTheSameSize };
  struct Case {
    const char* what;
    Change change;
    QSize size;
    QColor color;
  } cases[] = {
      {"a new file renamed over it", RenamedOver, {60, 20}, Qt::blue},
      {"rewritten in place", RewrittenInPlace, {60, 20}, Qt::blue},
      {"rewritten in place at the same size", RewrittenAtTheSameSize, {30, 40}, Qt::blue},
  };
  const std::string path = photos / "b.JPG";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form.reset();
    makeInventory(kPhotos, true, "");
    std::string bytes = jpegBytes(c.size, c.color);
    if (c.change == RewrittenAtTheSameSize) {
      // Bytes after the picture's end are not read by the decoder.
      const std::string old = readText(path) + std::string(4096, '\0');
      ASSERT_LT(bytes.size(), old.size());
      bytes.resize(old.size(), '\0');
      writeText(path, old);
    }
    backdate(path);
    startShown();
    rest();
    ASSERT_EQ(prefetch().backgroundDecodes(), 1);  // b, the row below

    if (c.change == RenamedOver) {
      writeText(photos / "new.tmp", bytes);
      ASSERT_EQ(std::rename((photos / "new.tmp").c_str(), path.c_str()), 0);
    } else {
      writeText(path, bytes);
    }
    key(Qt::Key_Down);
    ASSERT_EQ(grid().row(), 3);
    EXPECT_EQ(picture(), c.size);
    EXPECT_TRUE(looksLike(f().Image1->picture().pixelColor(5, 5), c.color));
    expectShownAsLoaded("b.JPG");
    EXPECT_TRUE(prompts.shown.empty());
  }
}

TEST_F(PreviewPrefetching, FailuresShowTheErrorBoxAtTheStepAsWithoutTheBackground) {
  enum When { BeforeTheRest, WhileTheCursorRested };
  enum Kind { Deleted, Corrupt };
  struct Case {
    const char* what;
    When when;
    Kind kind;
    const char* message;
  } cases[] = {
      {"deleted while the cursor rested", WhileTheCursorRested, Deleted, "Unable to open file"},
      {"corrupt already: the background decode failed", BeforeTheRest, Corrupt,
       "Cannot decode picture"},
      {"made corrupt while the cursor rested", WhileTheCursorRested, Corrupt,
       "Cannot decode picture"},
  };
  const std::string path = photos / "b.JPG";
  auto spoil = [&](Kind kind) {
    if (kind == Deleted) removePhoto("b.JPG");
    if (kind == Corrupt) writeText(path, "\xFF\xD8\xFF\xE0 not a picture");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form.reset();
    makeInventory(kPhotos, true, "");
    if (c.when == BeforeTheRest) spoil(c.kind);
    startShown();
    rest();
    EXPECT_EQ(prefetch().backgroundDecodes(), 1);
    // A failure in the background is never shown by itself.
    EXPECT_TRUE(prompts.shown.empty());
    if (c.when == WhileTheCursorRested) spoil(c.kind);

    key(Qt::Key_Down);
    EXPECT_EQ(prompts.errors(), QStringList{qs(std::string(c.message) + " \"" + path + "\"")});
    EXPECT_EQ(grid().row(), 3);
    EXPECT_EQ(grid().hint(), "Сад");
    EXPECT_EQ(picture(), QSize(40, 30));
    EXPECT_EQ(edit3(), "a.jpg");
  }
}

TEST_F(PreviewPrefetching, UntickingTheDisplayStopsTheBackgroundWork) {
  open(true);  // the decode of the row below has just been asked for
  QTest::mouseClick(f().CheckBox1, Qt::LeftButton);
  ASSERT_FALSE(f().CheckBox1->isChecked());
  rest();
  EXPECT_EQ(prefetch().keptCount(), 0u);

  const int decodes = prefetch().backgroundDecodes();
  for (int row : {3, 4, 3}) clickCell(1, row);
  rest();
  EXPECT_EQ(prefetch().backgroundDecodes(), decodes);
  EXPECT_EQ(prefetch().keptCount(), 0u);
  EXPECT_EQ(picture(), QSize(40, 30));

  // Ticked again, the next step has its neighbours decoded again.
  QTest::mouseClick(f().CheckBox1, Qt::LeftButton);
  clickCell(1, 4);
  EXPECT_EQ(picture(), QSize(50, 20));
  rest();
  EXPECT_EQ(prefetch().backgroundDecodes(), decodes + 1);
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(PreviewPrefetching, WindowClosedWhileDecodingInTheBackground) {
  makeInventory(kLargePhotos, true, "");
  startShown();
  key(Qt::Key_Down);  // asks for the rows above and below
  form.reset();       // the decodes under way touch nothing that has gone
  EXPECT_TRUE(prompts.shown.empty());
}

}  // namespace
