// The neighbours' photos decoded in the background while the grid's cursor rests, through the
// real window: what a step then shows, and that every failure still reaches the error box at
// the step, as a load without the background work gives it.
#include <fcntl.h>
#include <sys/stat.h>

#include <QTest>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <set>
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

// Photos p01.jpg, p02.jpg, ... of sizes that tell them apart.
std::vector<Photo> numberedPhotos(int count) {
  std::vector<Photo> photos;
  for (int i = 1; i <= count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%02d.jpg", i);
    photos.push_back({name, {20 + i, 10}, Qt::gray, "", ""});
  }
  return photos;
}

// Noise at a camera's finest quality: several of the reader's chunks of the file.
void writeNoisyJpeg(const std::string& path, QSize size) {
  ASSERT_TRUE(noiseImage(size).save(qs(path), "JPG", 95));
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

  // The names of the files whose pictures are kept.
  std::set<std::string> kept() {
    std::set<std::string> names;
    for (const std::string& path : prefetch().keptFiles())
      names.insert(path.substr(photos.path().size()));
    return names;
  }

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
    // b, the row below, and with a second worker c below it.
    ASSERT_EQ(prefetch().backgroundDecodes(), std::min(prefetch().workers(), 2));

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
    if (kind == Corrupt) writeText(path, kCorruptJpeg);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form.reset();
    makeInventory(kPhotos, true, "");
    if (c.when == BeforeTheRest) spoil(c.kind);
    startShown();
    rest();
    EXPECT_EQ(prefetch().backgroundDecodes(), std::min(prefetch().workers(), 2));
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

TEST_F(PreviewPrefetching, DecodesAheadInTheWayTheCursorGoesAndTheRowBehind) {
  const std::vector<Photo> rows = numberedPhotos(12);  // grid rows 2 to 13
  makeInventory(rows, true, "");
  startShown();
  prefetch().setWorkers(3);
  // What the start asked for ahead, for the pool the machine's cores give, goes: the rows ahead
  // are asked for again.
  rest();
  f().StringGrid1Click();
  auto name = [&](int row) { return rows[row - 2].name; };
  struct Step {
    const char* what;
    std::function<void()> move;
    int row;
    bool decodedAhead;
    std::vector<int> kept;  // the rows ahead, nearest first, then the row behind
  } steps[] = {
      {"down", [&] { key(Qt::Key_Down); }, 3, true, {4, 5, 6, 2}},
      {"down", [&] { key(Qt::Key_Down); }, 4, true, {5, 6, 7, 3}},
      {"up: back the other way", [&] { key(Qt::Key_Up); }, 3, true, {2, 4}},
      {"up to the first photo", [&] { key(Qt::Key_Up); }, 2, true, {3}},
      {"a jump down", [&] { clickCell(1, 10); }, 10, false, {11, 12, 13, 9}},
      {"down near the end", [&] { key(Qt::Key_Down); }, 11, true, {12, 13, 10}},
      {"a jump up", [&] { clickCell(2, 5); }, 5, false, {4, 3, 2, 6}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    rest();
    const int taken = prefetch().picturesTaken();
    s.move();
    ASSERT_EQ(grid().row(), s.row);
    EXPECT_EQ(prefetch().picturesTaken(), taken + (s.decodedAhead ? 1 : 0));
    EXPECT_EQ(picture(), rows[s.row - 2].size);
    rest();
    // Work and pictures for rows no longer ahead or behind are gone.
    std::set<std::string> expected{name(s.row)};
    for (int r : s.kept) expected.insert(name(r));
    EXPECT_EQ(kept(), expected);
  }
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(PreviewPrefetching, HeldKeyShowsEachRowsOwnPhotoAndAFailureAtItsOwnStep) {
  const std::vector<Photo> rows = numberedPhotos(8);
  makeInventory(rows, true, "");
  const std::string corrupt = photos / rows[4].name;  // grid row 6
  writeText(corrupt, kCorruptJpeg);
  startShown();
  // No rest anywhere: each step finds the decodes of the steps before it under way.
  holdKey(Qt::Key_Down, 6, [&](int i) {
    const int row = 3 + i;
    SCOPED_TRACE(row);
    ASSERT_EQ(grid().row(), row);
    const QStringList boxes =
        row < 6 ? QStringList{} : QStringList{qs("Cannot decode picture \"" + corrupt + "\"")};
    EXPECT_EQ(prompts.errors(), boxes);
    // The failed step keeps the picture of the row before.
    EXPECT_EQ(picture(), rows[row == 6 ? row - 3 : row - 2].size);
  });
  EXPECT_EQ(grid().row(), 9);
}

TEST_F(PreviewPrefetching, ADecodeStoppedPartWayShowsNothingAndTheLoadAfterSucceeds) {
  std::vector<Photo> rows = numberedPhotos(6);  // grid rows 2 to 7
  const std::string held = photos / rows[2].name, corrupt = photos / rows[5].name;
  struct Case {
    const char* what;
    std::function<void()> move;  // from row 3, where row 4's photo is the one ahead
    int row;
    QStringList boxes;
  } cases[] = {
      {"back the other way", [&] { key(Qt::Key_Up); }, 2, {}},
      // The click behaviour ends at the failed load, before it asks for the rows around.
      {"a jump to a photo that cannot be decoded",
       [&] { clickCell(1, 7); },
       7,
       {qs("Cannot decode picture \"" + corrupt + "\"")}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    form.reset();
    makeInventory(rows, true, "");
    writeNoisyJpeg(held, {800, 600});
    writeText(corrupt, kCorruptJpeg);
    startShown();
    rest();
    prefetch().stop();
    // The decode of row 4's photo holds at its second question, its first chunk read, until it
    // is to stop.
    std::atomic<bool> holding{false}, heldStopped{false};
    prefetch().decode = [&](const std::string& path, const StopRequest& stop) {
      if (path != held) return decodePicture(path, stop);
      int asked = 0;
      try {
        return decodePicture(path, [&] {
          if (++asked == 2) {
            holding = true;
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!stop() && std::chrono::steady_clock::now() < giveUp) QThread::msleep(1);
          }
          return stop();
        });
      } catch (const DecodeStopped&) {
        heldStopped = true;
        throw;
      }
    };
    key(Qt::Key_Down);
    for (int i = 0; i < 20000 && !holding; ++i) QThread::msleep(1);
    ASSERT_TRUE(holding);
    k.move();
    ASSERT_EQ(grid().row(), k.row);
    prefetch().decode = decodePicture;
    rest();
    EXPECT_TRUE(heldStopped);
    // The decodes of the rows beyond it may have been stopped too, had they not finished.
    EXPECT_GE(prefetch().decodesStopped(), 1);
    EXPECT_EQ(kept().count(rows[2].name), 0u);
    EXPECT_EQ(prompts.errors(), k.boxes);
    EXPECT_EQ(prompts.shown.size(), static_cast<size_t>(k.boxes.size()));

    clickCell(1, 4);
    ASSERT_EQ(grid().row(), 4);
    EXPECT_EQ(picture(), QSize(777, 582));
    expectShownAsLoaded(rows[2].name);
    EXPECT_EQ(edit3(), rows[2].name);
    EXPECT_EQ(prompts.errors(), k.boxes);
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
