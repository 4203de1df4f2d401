/*
 * Tests the photo preview in pieces: the rectangle a picture is scaled into, how the PreviewImage
 * widget loads, rejects, turns and clicks, the stoppable decodePicture, and PreviewPrefetch's
 * workers and its store of pictures decoded ahead. Test pictures are made in memory. twoColours
 * paints a red left half and a blue right half, so placement and rotation can be read back from
 * pixels. encode turns an image into file bytes, and jpegWithOrientation adds an Exif segment to
 * them. Loaded pairs a temporary folder with a preview sized to the 190 by 144 box. CaughtMessages
 * collects, while it lives, only the Qt messages that get past the filter for stopped decodes.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTest>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "../core/test_support.h"
#include "core/errors.h"
#include "ui/widgets/preview_decode.h"
#include "ui/widgets/preview_image.h"
#include "ui/widgets/preview_prefetch.h"
#include "ui/widgets/stopped_decode_messages.h"
#include "ui_test_support.h"

using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// Loose thresholds absorb JPEG colour drift: red needs more than 200 in red and less than 70 in
// each other channel.
bool isRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 70 && qBlue(c) < 70; }
bool isBlue(QRgb c) { return qBlue(c) > 200 && qRed(c) < 70 && qGreen(c) < 70; }

// Left half red, right half blue.
QImage twoColours(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::blue);
  // w / 2 rounds down, so for an odd width the red half is one column narrower; at 60 wide columns
  // 0 to 29 are red.
  QPainter(&image).fillRect(0, 0, w / 2, h, Qt::red);
  return image;
}

std::string encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Encodes into memory at quality 95, which keeps colours within the isRed and isBlue thresholds;
  // the format string picks the writer.
  image.save(&buffer, format, 95);
  return bytes.toStdString();
}

// A JPEG with an Exif orientation tag (6: the stored picture is shown turned 90° clockwise).
std::string jpegWithOrientation(const QImage& image, int orientation) {
  std::string jpeg = encode(image, "JPG");
  std::string app1 = std::string(
                         "\xFF\xE1\x00\x22"
                         "Exif\0\0"
                         "MM\x00\x2A\x00\x00\x00\x08",
                         18) +
                     std::string("\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00", 11) +
                     static_cast<char>(orientation) + std::string(6, '\0');
  // Inserted after the two-byte JPEG start-of-image marker, so the Exif segment comes before every
  // segment the encoder wrote.
  return jpeg.insert(2, app1);
}

// load writes the bytes and then calls loadFromFile, letting any core::Error reach the test.
struct Loaded {
  TempDir dir;
  PreviewImage preview;
  Loaded() { preview.resize(190, 144); }
  void load(const std::string& name, const std::string& bytes) {
    writeFile(dir / name, bytes);
    preview.loadFromFile(dir / name);
  }
};

// The messages that pass the filter of stopped decodes, while this lives.
class CaughtMessages {
 public:
  CaughtMessages() {
    dropMessagesOfStoppedDecodes();
    caught().clear();
    // QtMessageHandler is a plain function pointer, so the lambda cannot capture; it reaches the
    // list through the function-local static in caught(). The previous handler is kept and put
    // back by the destructor.
    before_ = setHandlerBehindStoppedDecodeFilter(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { caught() << message; });
  }
  ~CaughtMessages() { setHandlerBehindStoppedDecodeFilter(before_); }
  static QStringList& caught() {
    static QStringList messages;
    return messages;
  }

 private:
  QtMessageHandler before_;
};

// What the scheduler gives the calling thread: its nice value, policy and I/O priority.
struct SchedulingOfThisThread {
  // Members are filled in the thread that constructs the object, so an emplace_back inside a
  // worker records that worker's values; who 0 asks about the calling thread.
  int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  int policy = sched_getscheduler(0);
  long io = syscall(SYS_ioprio_get, 1 /* IOPRIO_WHO_PROCESS */, 0);
};

}  // namespace

// The picture keeps its proportions and fills whichever side limits it, truncating the other. For
// 400 by 100 in 190 by 144, the height is 100 × 190 / 400 = 47.5, giving 47. For 16 by 12 it is
// 142.5, giving 142. The last case multiplies 2500000 by 1000, past a 32-bit int.
TEST(PreviewDecode, FitRectFillsTheWidthOrTheHeight) {
  struct Case {
    QSize picture, box;
    QRect expected;
  };
  const Case cases[] = {
      {{400, 100}, {190, 144}, {0, 0, 190, 47}},              // wide: full width
      {{100, 400}, {190, 144}, {0, 0, 36, 144}},              // tall: full height
      {{16, 12}, {190, 144}, {0, 0, 190, 142}},               // small: enlarged, height truncated
      {{190, 144}, {190, 144}, {0, 0, 190, 144}},             // exact fit
      {{6000, 4000}, {777, 777}, {0, 0, 777, 518}},           // the enlarged box
      {{3000000, 2500000}, {1000, 1000}, {0, 0, 1000, 833}},  // products beyond 32 bits
  };
  for (const Case& c : cases)
    EXPECT_EQ(fitRect(c.picture, c.box), c.expected)
        << c.picture.width() << "x" << c.picture.height();
}

// The 128 by 96 placeholder fits like any picture: 96 × 190 / 128 = 142.5, drawn 142 high.
TEST(PreviewImage, ShowsThePlaceholderUntilTheFirstLoad) {
  PreviewImage preview;
  preview.resize(190, 144);
  EXPECT_TRUE(QFile::exists(QStringLiteral(":/placeholder.png")));
  EXPECT_EQ(preview.picture().size(), QSize(128, 96));
  EXPECT_FALSE(preview.picture().hasAlphaChannel());
  EXPECT_EQ(preview.pictureRect(), QRect(0, 0, 190, 142));
}

// 60 by 20 fits to 190 by 63, since 20 × 190 / 60 = 63.3.
TEST(PreviewImage, ChoosesTheFormatByTheExtensionInAnyCase) {
  struct Case {
    const char* name;
    const char* format;
  };
  const Case cases[] = {{"a.jpg", "JPG"}, {"b.JPG", "JPG"}, {"c.Jpeg", "JPG"}, {"d.PNG", "PNG"}};
  for (const Case& c : cases) {
    Loaded t;
    ASSERT_NO_THROW(t.load(c.name, encode(twoColours(60, 20), c.format))) << c.name;
    EXPECT_EQ(t.preview.picture().size(), QSize(60, 20)) << c.name;
    EXPECT_EQ(t.preview.pictureRect(), QRect(0, 0, 190, 63)) << c.name;
  }
}

TEST(PreviewImage, DrawsAtTheTopLeftCorner) {
  Loaded t;
  QImage red(20, 60, QImage::Format_RGB32);
  red.fill(Qt::red);
  t.load("tall.png", encode(red, "PNG"));
  // A 20 by 60 picture is height-limited: 20 × 144 / 60 = 48 wide.
  ASSERT_EQ(t.preview.pictureRect(), QRect(0, 0, 48, 144));
  QImage shot = t.preview.grab().toImage();
  // Pixels inside the picture's corners must be red; (60, 72) and (189, 1) lie right of the
  // 48-pixel width.
  EXPECT_TRUE(isRed(shot.pixel(1, 1)));
  EXPECT_TRUE(isRed(shot.pixel(46, 142)));
  EXPECT_FALSE(isRed(shot.pixel(60, 72)));
  EXPECT_FALSE(isRed(shot.pixel(189, 1)));
}

// Each case loads good.jpg first, then a failing path, which must throw core::Error with the exact
// message and leave the 60 by 20 picture and its rectangle in place. A missing path, a folder or a
// FIFO fails on opening. An unknown or empty extension fails before reading. Bytes the chosen
// decoder cannot read fail to decode, including a PNG named .jpg.
TEST(PreviewImage, FailedLoadsThrowAndKeepThePicture) {
  enum Kind { Missing, Text, Png, Folder, Fifo };
  struct Case {
    const char* name;
    Kind kind;
    const char* message;  // %s stands for the path
  };
  const Case cases[] = {
      {"missing.jpg", Missing, "Unable to open file \"%s\""},
      {"folder.jpg", Folder, "Unable to open file \"%s\""},
      {"pipe.jpg", Fifo, "Unable to open file \"%s\""},  // and does not wait for a writer
      {"x.txt", Text, "Unknown picture extension \".txt\""},
      {"noext", Text, "Unknown picture extension \"\""},
      {"corrupt.jpg", Text, "Cannot decode picture \"%s\""},
      {"png-inside.jpg", Png, "Cannot decode picture \"%s\""},  // the extension decides
  };
  for (const Case& c : cases) {
    Loaded t;
    t.load("good.jpg", encode(twoColours(60, 20), "JPG"));
    std::string path = t.dir / c.name;
    if (c.kind == Text) writeFile(path, kCorruptJpeg);
    if (c.kind == Png) writeFile(path, encode(twoColours(20, 60), "PNG"));
    if (c.kind == Folder) {
      ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    }
    if (c.kind == Fifo) {
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    }
    std::string expected = c.message;
    // The path replaces %s; messages without it are used as written.
    if (auto at = expected.find("%s"); at != std::string::npos) expected.replace(at, 2, path);
    try {
      t.preview.loadFromFile(path);
      // Reached only when no exception was thrown.
      ADD_FAILURE() << c.name << " loaded";
    } catch (const core::Error& e) {
      EXPECT_EQ(std::string(e.what()), expected);
    }
    EXPECT_EQ(t.preview.picture().size(), QSize(60, 20)) << c.name;
    EXPECT_EQ(t.preview.pictureRect(), QRect(0, 0, 190, 63)) << c.name;
  }
}

TEST(PreviewImage, LoadsANameThatIsNotUtf8) {
  Loaded t;
  // Part of the file name is not valid UTF-8, yet the file must load.
  ASSERT_NO_THROW(t.load("\xFF\xFE photo.jpg", encode(twoColours(60, 20), "JPG")));
  EXPECT_EQ(t.preview.picture().size(), QSize(60, 20));
}

TEST(PreviewImage, ShowsARotatedPhotoUpright) {
  Loaded t;
  t.load("portrait.jpg", jpegWithOrientation(twoColours(40, 20), 6));
  const QImage& shown = t.preview.picture();
  ASSERT_EQ(shown.size(), QSize(20, 40));
  // Turned clockwise, the stored left half (red) is now on top.
  EXPECT_TRUE(isRed(shown.pixel(10, 3)));
  EXPECT_TRUE(isBlue(shown.pixel(10, 36)));
  // Shown 20 by 40, the picture is height-limited in the box: 20 × 144 / 40 = 72.
  EXPECT_EQ(t.preview.pictureRect(), QRect(0, 0, 72, 144));
}

// Decoding limits the picture to the 777 box, measured on the shown size. 1600 by 1200 decodes to
// 777 by 582 (1200 × 777 / 1600 = 582.7). Tagged 6, 1600 by 800 is shown 800 by 1600, so it
// decodes to 388 by 777. A picture already smaller keeps its own size.
TEST(PreviewImage, DecodesAtTheSizeOfTheLargestBox) {
  struct Case {
    QSize stored;
    int orientation;  // 0: no tag
    QSize decoded;
    QRect drawn;  // in the 190 by 144 box, from the size as shown
  };
  const Case cases[] = {
      {{1600, 1200}, 0, {777, 582}, {0, 0, 190, 142}},
      {{1600, 800}, 6, {388, 777}, {0, 0, 72, 144}},  // shown 800 by 1600
      {{300, 100}, 0, {300, 100}, {0, 0, 190, 63}},   // small: not enlarged by the decoder
  };
  for (const Case& c : cases) {
    Loaded t;
    QImage stored = twoColours(c.stored.width(), c.stored.height());
    t.load("big.jpg",
           c.orientation ? jpegWithOrientation(stored, c.orientation) : encode(stored, "JPG"));
    EXPECT_EQ(t.preview.picture().size(), c.decoded) << c.stored.width();
    EXPECT_EQ(t.preview.pictureRect(), c.drawn) << c.stored.width();
  }
}

// The noise JPEG spans more than three 64 KiB chunks, and a whole decode must ask more than four
// questions per chunk. Each case stops at a chosen question. It must then throw DecodeStopped, ask
// nothing further, and leave a later whole decode giving the same image.
TEST(PreviewDecode, AStopEndsTheDecodeAtOnceWithoutAPicture) {
  TempDir dir;
  const std::string jpeg = encode(noiseImage({600, 400}), "JPG");
  writeFile(dir / "p.jpg", jpeg);
  ASSERT_GT(jpeg.size(), 3u * 65536);
  const int chunks = static_cast<int>(jpeg.size() / 65536);
  // The questions a whole decode asks: a few as the file is read, most as the decoder takes it.
  int questions = 0;
  // The comma operator counts the question and answers false, so the decode runs to the end.
  const DecodedPicture whole = decodePicture(dir / "p.jpg", [&] { return ++questions, false; });
  ASSERT_GT(questions, 4 * chunks);
  const struct {
    const char* what;
    int stopAt;
  } cases[] = {
      {"before the file is read", 1},
      {"while the file is read", 2},
      {"while the decoder takes the data", questions / 2},
      {"at the last question", questions},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int asked = 0;
    EXPECT_THROW(decodePicture(dir / "p.jpg", [&] { return ++asked >= c.stopAt; }), DecodeStopped);
    EXPECT_EQ(asked, c.stopAt);  // nothing asked after the stop
    // Nothing of the stopped decode stays behind.
    EXPECT_EQ(decodePicture(dir / "p.jpg").image, whole.image);
  }
}

TEST(PreviewDecode, AStopAtAnyPointWritesNothing) {
  TempDir dir;
  writeFile(dir / "p.jpg", encode(noiseImage({600, 400}), "JPG"));
  int questions = 0;
  decodePicture(dir / "p.jpg", [&] { return ++questions, false; });
  CaughtMessages messages;
  // In the file's read, at the decoder's first look at the data, in its header, in the middle of
  // the picture, at its end.
  for (int stopAt = 1; stopAt <= questions; ++stopAt) {
    int asked = 0;
    EXPECT_THROW(decodePicture(dir / "p.jpg", [&] { return ++asked >= stopAt; }), DecodeStopped);
    EXPECT_EQ(CaughtMessages::caught().join('\n').toStdString(), "") << "stopped at " << stopAt;
    CaughtMessages::caught().clear();
  }
}

// Warnings from decoding the file cut in half must still get past the filter. This holds with no
// stop, with one never used, and right after a decode stopped on the same thread at its 21st
// question. So a stopped decode does not silence the next.
TEST(PreviewDecode, ATruncatedPhotoDecodedWholeStillWarns) {
  TempDir dir;
  const std::string jpeg = encode(noiseImage({600, 400}), "JPG");
  writeFile(dir / "whole.jpg", jpeg);
  writeFile(dir / "cut.jpg", jpeg.substr(0, jpeg.size() / 2));
  CaughtMessages messages;
  const struct {
    const char* what;
    std::function<void()> before;
    StopRequest stop;
  } cases[] = {
      {"without a stop", [] {}, {}},
      {"with a stop never requested", [] {}, [] { return false; }},
      {"right after a stopped decode on this thread",
       [&] {
         int asked = 0;
         EXPECT_THROW(decodePicture(dir / "whole.jpg", [&] { return ++asked > 20; }),
                      DecodeStopped);
       },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    CaughtMessages::caught().clear();
    try {
      decodePicture(dir / "cut.jpg", c.stop);
    } catch (const core::Error&) {
    }
    EXPECT_FALSE(CaughtMessages::caught().isEmpty());
  }
}

TEST(PreviewPrefetch, RunsADecodePerCoreButTheWindowsUpToTheMemoryCap) {
  const int cases[][2] = {{0, 1}, {1, 1},   {2, 1},   {3, 2},  {5, 4},
                          {8, 7}, {16, 15}, {17, 16}, {64, 16}};
  // The table gives one worker fewer than the count given, but never fewer than one nor more than
  // sixteen: 3 gives 2, 17 and 64 give 16.
  for (const auto& c : cases) EXPECT_EQ(PreviewPrefetch::workersFor(c[0]), c[1]) << c[0];
}

// A held key waits for the decode of its next photo: at a lower priority than the window's it
// would crawl whenever other programs keep the cores busy.
TEST(PreviewPrefetch, DecodesAtThePriorityOfTheThreadThatMadeIt) {
  TempDir dir;
  PreviewPrefetch prefetch;
  std::vector<std::string> paths;
  // One file per worker, so the decodes can run across all of them.
  for (int i = 0; i < prefetch.workers(); ++i) {
    paths.push_back(dir / ("p" + std::to_string(i) + ".jpg"));
    writeFile(paths.back(), encode(noiseImage({300, 200}), "JPG"));
  }
  std::mutex mutex;
  std::vector<SchedulingOfThisThread> seen;
  // The wrapper records the scheduling of whichever thread runs the decode; the mutex guards seen,
  // since workers may finish at once.
  prefetch.decode = [&](const std::string& path, const StopRequest& stop) {
    DecodedPicture picture = decodePicture(path, stop);
    std::lock_guard lock(mutex);
    seen.emplace_back();
    return picture;
  };
  // waitForIdle returns once the requested decodes are done; window then records the test thread's
  // values to compare.
  prefetch.request(paths, {}, {});
  prefetch.waitForIdle();
  const SchedulingOfThisThread window;
  ASSERT_EQ(seen.size(), paths.size());
  for (const SchedulingOfThisThread& decode : seen) {
    EXPECT_EQ(decode.nice, window.nice);
    EXPECT_EQ(decode.policy, window.policy);
    EXPECT_EQ(decode.io, window.io);
  }
}

// Only a left-button release inside the widget counts; a right release, or a left one at x = 300
// beyond the 190-pixel width, does not.
TEST(PreviewImage, LeftReleaseInsideClicks) {
  PreviewImage preview;
  preview.resize(190, 144);
  int clicks = 0;
  preview.onClick = [&] { ++clicks; };
  QTest::mouseRelease(&preview, Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_EQ(clicks, 1);
  QTest::mouseRelease(&preview, Qt::RightButton, {}, QPoint(100, 100));
  QTest::mouseRelease(&preview, Qt::LeftButton, {}, QPoint(300, 100));
  EXPECT_EQ(clicks, 1);
}

// The prefetcher keeps only the shown picture and the ones last asked for. After asking for b and
// c, then d alone, two are kept (a shown, d asked), and b and c are gone. Loading d takes its kept
// decode, 20 + 10 × 3 = 50 wide. Asking for e and c then keeps d, e and c, and drops a.
TEST(PreviewImage, KeepsDecodedAheadOnlyTheShownAndTheRequestedPictures) {
  Loaded t;
  const char* names[] = {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"};
  for (int i = 0; i < 5; ++i)
    writeFile(t.dir / names[i], encode(twoColours(20 + 10 * i, 20), "JPG"));
  PreviewPrefetch& prefetch = t.preview.prefetcher();
  t.preview.loadFromFile(t.dir / "a.jpg");

  // Work for files no longer asked for is dropped, whether it has run or not.
  t.preview.prefetch({t.dir / "b.jpg", t.dir / "c.jpg"});
  t.preview.prefetch({t.dir / "d.jpg"});
  prefetch.waitForIdle();
  EXPECT_EQ(prefetch.keptCount(), 2u);
  EXPECT_FALSE(prefetch.take(t.dir / "b.jpg"));
  EXPECT_FALSE(prefetch.take(t.dir / "c.jpg"));

  t.preview.loadFromFile(t.dir / "d.jpg");
  EXPECT_EQ(prefetch.picturesTaken(), 1);
  EXPECT_EQ(t.preview.picture().size(), QSize(50, 20));
  t.preview.prefetch({t.dir / "e.jpg", t.dir / "c.jpg"});
  prefetch.waitForIdle();
  EXPECT_EQ(prefetch.keptCount(), 3u);  // the shown picture and the two asked for
  EXPECT_FALSE(prefetch.take(t.dir / "a.jpg"));
  for (const char* name : {"c.jpg", "d.jpg", "e.jpg"}) {
    std::optional<DecodedPicture> kept = prefetch.take(t.dir / name);
    ASSERT_TRUE(kept) << name;
    EXPECT_EQ(kept->image, decodePicture(t.dir / name).image) << name;
  }
}
