// Loading the preview of a camera's finest photo (6000 by 4000, about 13 MB), next to the
// decoder's own floor; and stepping through a folder of such photos in the window: after a
// rest, with a held key, and a jump to a far row right after a step. The load must take at most
// 1.5 of the decoder alone (Qt's JPEG reader on the photo's bytes already in memory, scaled to
// the size the load decodes at), timed in alternation with it so that a shared machine's drift
// falls on both alike; no scaled decode skips the entropy decoding, which sets that floor, so
// the limit holds on any machine and still catches a second decode or a copy of a larger
// picture than the box needs. A full decode with a smooth scale and the decode at 1/8 scale,
// whose costs differ between machines, are only shown. A step after a rest takes at most 0.1
// of the load, a jump
// at most 1.1 of the load (also on one core: the decodes no longer wanted stop), and a step of
// a held key at most 0.25 of a step that loads synchronously, with nothing decoded ahead and
// no decode under way, where eight or more cores are available (0.4 from five cores, 1.1 with
// fewer). A synchronous step while as many decodes run as the pool runs at once costs at most
// 1.25 of one while none run, where the window has a core of its own (two cores or more): the
// decodes' smooth scaling shares Qt's global pool with the window's own. A key held down for
// 100 presses, 30 ms apart as a desktop's auto-repeat delivers them: the window's peak memory
// over them stays within 250 MB, and how long after the last press the window has answered is
// printed, with the photo display on and off.
// The same again while every core is busy, as when a build or an export runs beside the
// program: one thread spinning per core the process may use, at the window's priority. From
// eight cores, a held key's step takes at most 0.4 of a synchronous step under the same load,
// and after the 100 presses the window answers at most 4 s later with the display on than off.
#include <QtWidgets/qtestsupport_widgets.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../tests/ui/ui_test_support.h"
#include "bench_support.h"
#include "ui/widgets/preview_image.h"
#include "ui/widgets/string_grid.h"
#include "ui/window/tform1.h"

namespace {

constexpr double kLimitLoadAgainstDecoder = 1.5;
constexpr double kLimitAfterRest = 0.1;
constexpr double kLimitJump = 1.1;
// A held key's step by the cores the pool may decode on.
double limitHeldKey(int cores) { return cores >= 8 ? 0.25 : cores >= 5 ? 0.4 : 1.1; }
constexpr double kLimitPeakMegabytes = 250;
constexpr double kLimitStepWhileDecoding = 1.25;
// Where every core is busy, from eight cores.
constexpr int kBusyLimitsFromCores = 8;
constexpr double kBusyLimitHeldKey = 0.4;
constexpr auto kBusyLimitPressesDisplayCost = std::chrono::milliseconds(4000);
// Presses of a held key, this far apart, as GNOME and Windows repeat a key.
constexpr int kPresses = 100;
constexpr auto kRepeatInterval = std::chrono::milliseconds(30);
// Names of the photo in the window's folder: the rows a held key runs through, enough for the
// decodes ahead to keep pace after the first steps, and for every press from the first row.
constexpr int kRows = kPresses + 1;

constexpr QSize kPhotoSize(6000, 4000);
std::optional<bench::TempFolder> photoFolder;
std::string photoPath;

// Smooth gradients with noise at a camera's finest quality: about 12 MB, as hard to decode as
// such a photo.
void makePhoto() {
  photoFolder.emplace("bench-preview");
  photoPath = *photoFolder / "photo.jpg";
  const int w = kPhotoSize.width(), h = kPhotoSize.height();
  QImage image(w, h, QImage::Format_RGB32);
  std::minstd_rand random(11);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      unsigned bits = static_cast<unsigned>(random());
      auto level = [&](int base, int shift) {
        int v = base + static_cast<int>((bits >> shift) % 41) - 20;
        return v < 0 ? 0 : v > 255 ? 255 : v;
      };
      line[x] =
          qRgb(level(x * 255 / w, 0), level(y * 255 / h, 5), level((x + y) * 255 / (w + h), 10));
    }
  }
  QImageWriter writer(QString::fromStdString(photoPath), "jpeg");
  writer.setQuality(95);
  if (!writer.write(image)) std::abort();
}

// The decodes the window's pool runs at once, and the cores it was sized for.
int poolWorkers = 0;
const int cores = QThread::idealThreadCount();

// One thread spinning per core the process may use, started from the window's thread and so at
// its priority, as other work beside the program keeps every core busy; they stop when this goes.
class EveryCoreBusy {
 public:
  EveryCoreBusy() {
    for (int i = 0; i < cores; ++i)
      spinners_.emplace_back([this] {
        while (!stop_.load(std::memory_order_relaxed)) {
        }
      });
  }
  ~EveryCoreBusy() {
    stop_ = true;
    for (std::thread& spinner : spinners_) spinner.join();
  }
  EveryCoreBusy(const EveryCoreBusy&) = delete;
  EveryCoreBusy& operator=(const EveryCoreBusy&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> spinners_;
};

// The preview's decoded size: its picture's size after a load.
QSize previewSize;

// The process's peak resident memory in MB, from the kernel's count; 0 where it has none.
double peakMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  double kilobytes;
  while (status >> key)
    if (key == "VmHWM:" && status >> kilobytes) return kilobytes / 1024;
  return 0;
}

// From here on the peak counts anew, from the memory in use now.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

QByteArray photoBytes() {
  QFile file(QString::fromStdString(photoPath));
  if (!file.open(QIODevice::ReadOnly)) std::abort();
  return file.readAll();
}

// Qt's JPEG reader on bytes in memory, which it maps directly; scaled in the decoder to `size`
// where one is given.
QImage decodeFromMemory(const QByteArray& bytes, std::optional<QSize> size) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "jpeg");
  reader.setAutoTransform(true);
  if (size) reader.setScaledSize(*size);
  return reader.read();
}

// The synchronous load that the steps are measured against.
void BM_PreviewLoad(benchmark::State& state) {
  PreviewImage preview;
  for (auto _ : state) {
    preview.loadFromFile(photoPath);
    benchmark::DoNotOptimize(preview.picture().constBits());
  }
}

// Waits until the decodes that the window started ahead in an earlier benchmark have ended, so
// that they do not share the machine with a comparison of the decoder's own costs.
void windowAtRest();

// One load, then the decoder alone at the size the load decoded at, each iteration; the
// counters hold each one's mean time in milliseconds.
void BM_PreviewLoadAndDecoderAlone(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  windowAtRest();
  PreviewImage preview;
  preview.loadFromFile(photoPath);
  previewSize = preview.picture().size();
  const QByteArray bytes = photoBytes();
  Clock::duration load{}, decoder{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    preview.loadFromFile(photoPath);
    benchmark::DoNotOptimize(preview.picture().constBits());
    const Clock::time_point loaded = Clock::now();
    const QImage floor = decodeFromMemory(bytes, previewSize);
    benchmark::DoNotOptimize(floor.constBits());
    decoder += Clock::now() - loaded;
    load += loaded - start;
    if (floor.size() != previewSize) return state.SkipWithError("the decoder made another size");
  }
  const auto meanMs = [&](Clock::duration total) {
    return std::chrono::duration<double, std::milli>(total).count() /
           static_cast<double>(state.iterations());
  };
  state.counters["load"] = meanMs(load);
  state.counters["decoder"] = meanMs(decoder);
}

// The least that any scaled decode of the photo costs.
void BM_DecoderAtOneEighth(benchmark::State& state) {
  windowAtRest();
  const QByteArray bytes = photoBytes();
  const QSize eighth((kPhotoSize.width() + 7) / 8, (kPhotoSize.height() + 7) / 8);
  for (auto _ : state) benchmark::DoNotOptimize(decodeFromMemory(bytes, eighth).constBits());
}

void BM_FullDecodeThenScale(benchmark::State& state) {
  windowAtRest();
  const QSize target = fitRect(kPhotoSize, kLargestPreviewBox).size();
  for (auto _ : state) {
    const QImage full = decodeFromMemory(photoBytes(), std::nullopt);
    QImage scaled = full.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    benchmark::DoNotOptimize(scaled.constBits());
  }
}

// The name of row i's photo in the window's folder.
std::string photoName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "00000-%05d.jpg", i + 1);
  return name;
}

// The window over a folder of copies of the photo, the display on, the cursor on the first.
struct Window {
  Window() {
    for (int i = 0; i < kRows; ++i) {
      // Another name of the same file is another row's photo all the same.
      const std::string name = photos / photoName(i);
      if (::link(photoPath.c_str(), name.c_str()) != 0) std::filesystem::copy_file(photoPath, name);
    }
    env = std::make_unique<TestEnvironment>(program.path());
    form = std::make_unique<TForm1>(prompts, *env);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) throw std::runtime_error("window not shown");
    form->CheckBox1->setChecked(true);
    prompts.dialogAnswers.push_back(QString::fromStdString(photos.path()));
    form->Button1Click();
    if (grid().rowCount() != kRows + 2 || grid().row() != 2 || !prompts.errors().isEmpty())
      throw std::runtime_error("folder not opened");
    poolWorkers = prefetch().workers();
  }
  StringGrid& grid() { return *form->StringGrid1; }
  PreviewPrefetch& prefetch() { return form->Image1->prefetcher(); }
  bool atLastRow() { return grid().row() + 1 >= grid().rowCount(); }
  // Back to the first photo with nothing decoded ahead, untimed.
  void restartAtTop() {
    grid().setRow(2);
    prefetch().waitForIdle();
    prefetch().stop();
  }
  // One step down, as the Down key makes it, and the window drawn.
  void stepDown() {
    grid().setRow(grid().row() + 1);
    QCoreApplication::processEvents();
  }
  void display(bool on) {
    if (form->CheckBox1->isChecked() != on) form->CheckBox1->click();
  }

  // The folders first, so the window is gone before they are.
  bench::TempFolder program{"bench-preview-program"}, photos{"bench-preview-photos"};
  ScriptedPrompts prompts;
  std::unique_ptr<TestEnvironment> env;
  std::unique_ptr<TForm1> form;
};

// Made in main and gone before the QApplication is.
std::unique_ptr<Window> theWindow;

void windowAtRest() { theWindow->prefetch().waitForIdle(); }

// Steps down, each after an untimed rest in which the background work finishes; with
// `dropAhead`, what it decoded is dropped before the step. Returns the pictures the steps took
// from the background work.
int stepsAfterRest(benchmark::State& state, bool dropAhead) {
  Window& w = *theWindow;
  const int taken = w.prefetch().picturesTaken();
  for (auto _ : state) {
    state.PauseTiming();
    if (w.atLastRow()) w.grid().setRow(2);
    w.prefetch().waitForIdle();
    if (dropAhead) w.prefetch().stop();
    state.ResumeTiming();
    w.stepDown();
  }
  if (!w.prompts.errors().isEmpty()) state.SkipWithError("error box");
  return w.prefetch().picturesTaken() - taken;
}

void BM_StepAfterRest(benchmark::State& state) {
  if (stepsAfterRest(state, false) != static_cast<int>(state.iterations()))
    state.SkipWithError("a step did not show the picture decoded ahead");
}

// The synchronous step: nothing decoded ahead, nothing decoding meanwhile. The same window work
// as a held key's step (the click behaviour, the painting), so the two compare like for like.
void synchronousSteps(benchmark::State& state) {
  if (stepsAfterRest(state, true) != 0) state.SkipWithError("a step used a picture decoded ahead");
}
void BM_SynchronousStep(benchmark::State& state) { synchronousSteps(state); }
void BM_SynchronousStepEveryCoreBusy(benchmark::State& state) {
  EveryCoreBusy busy;
  synchronousSteps(state);
}

// The same while a pool like the window's decodes the photo without a pause, as many at once as
// it runs: what the decodes ahead take from the window's own core.
void BM_SynchronousStepWhileDecoding(benchmark::State& state) {
  PreviewPrefetch decodes;
  decodes.decode = [](const std::string& path, const StopRequest& stop) -> DecodedPicture {
    for (;;) decodePicture(path, stop);
  };
  std::vector<std::string> paths;
  for (int i = 0; i < decodes.workers(); ++i) paths.push_back(theWindow->photos / photoName(i));
  decodes.request(paths, {}, {});
  if (stepsAfterRest(state, true) != 0) state.SkipWithError("a step used a picture decoded ahead");
  decodes.stop();
  decodes.waitForIdle();
}

// Steps back to back with only the event loop between them, as under auto-repeat.
void heldKeySteps(benchmark::State& state) {
  Window& w = *theWindow;
  for (auto _ : state) {
    if (w.atLastRow()) {
      // The key is pressed there without a rest.
      state.PauseTiming();
      w.restartAtTop();
      state.ResumeTiming();
    }
    w.stepDown();
  }
  if (!w.prompts.errors().isEmpty()) state.SkipWithError("error box");
}
void BM_HeldKeyStep(benchmark::State& state) { heldKeySteps(state); }
void BM_HeldKeyStepEveryCoreBusy(benchmark::State& state) {
  EveryCoreBusy busy;
  heldKeySteps(state);
}

// A step, and while the rows ahead of it decode, a jump to the last row, which none of them is.
void BM_JumpAfterStep(benchmark::State& state) {
  Window& w = *theWindow;
  const int stopped = w.prefetch().decodesStopped();
  for (auto _ : state) {
    state.PauseTiming();
    w.restartAtTop();
    w.stepDown();
    // The decodes ahead are under way, part of their files read.
    QThread::msleep(20);
    state.ResumeTiming();
    w.grid().setRow(w.grid().rowCount() - 1);
  }
  if (!w.prompts.errors().isEmpty()) state.SkipWithError("error box");
  if (w.prefetch().decodesStopped() == stopped) state.SkipWithError("no decode under way was stopped");
}

// The load and the steps that are compared closely take a second each time.
void aSecondEachTime(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);
}
BENCHMARK(BM_PreviewLoad)->Apply(aSecondEachTime);
BENCHMARK(BM_PreviewLoadAndDecoderAlone)->Apply(aSecondEachTime);
BENCHMARK(BM_DecoderAtOneEighth)->Apply(aSecondEachTime);
BENCHMARK(BM_FullDecodeThenScale)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
// Each step waits untimed for the rest before it: a few suffice.
BENCHMARK(BM_StepAfterRest)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)
    ->Repetitions(5);
BENCHMARK(BM_HeldKeyStep)->Apply(aSecondEachTime);
BENCHMARK(BM_SynchronousStep)->Apply(aSecondEachTime);
BENCHMARK(BM_HeldKeyStepEveryCoreBusy)->Apply(aSecondEachTime);
BENCHMARK(BM_SynchronousStepEveryCoreBusy)->Apply(aSecondEachTime);
BENCHMARK(BM_SynchronousStepWhileDecoding)->Apply(aSecondEachTime);
// Each jump comes after two untimed loads: a few suffice.
BENCHMARK(BM_JumpAfterStep)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(6)
    ->Repetitions(5);

// Down pressed kPresses times from the first row, kRepeatInterval apart, from another thread as
// a desktop delivers a held key: the presses queue up while the window is busy. Returns the
// seconds from the last press until the window has moved to its row and drawn it; none when
// it went wrong.
std::optional<double> answerAfterHeldKey(bool display) {
  Window& w = *theWindow;
  w.display(display);
  w.restartAtTop();
  w.form->activateWindow();
  if (!QTest::qWaitForWindowActive(w.form.get())) return std::nullopt;
  w.grid().openEditor();
  QWindow* window = w.form->windowHandle();
  const int lastRow = w.grid().row() + kPresses;
  // Every repeat comes as a release and a press, both marked as repeated, then the real
  // release. Made here, as a key event belongs to the window's thread.
  std::vector<std::vector<QKeyEvent*>> presses(kPresses);
  for (int i = 0; i < kPresses; ++i) {
    if (i > 0)
      presses[i].push_back(
          new QKeyEvent(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, {}, true));
    presses[i].push_back(new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, {}, i > 0));
  }
  presses.back().push_back(new QKeyEvent(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier));
  using Clock = std::chrono::steady_clock;
  Clock::time_point lastPress;
  std::thread presser([&] {
    Clock::time_point next = Clock::now();
    for (const std::vector<QKeyEvent*>& events : presses) {
      std::this_thread::sleep_until(next);
      lastPress = Clock::now();
      for (QKeyEvent* event : events) QCoreApplication::postEvent(window, event);
      next += kRepeatInterval;
    }
  });
  // The wait wakes now and then, so a press that went astray ends it.
  QTimer wake;
  wake.start(50);
  const Clock::time_point giveUp =
      Clock::now() + kPresses * kRepeatInterval + std::chrono::seconds(30);
  while (w.grid().row() != lastRow && w.prompts.errors().isEmpty() && Clock::now() < giveUp)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QCoreApplication::processEvents();
  const Clock::time_point answered = Clock::now();
  presser.join();
  w.display(true);
  if (w.grid().row() != lastRow || !w.prompts.errors().isEmpty()) return std::nullopt;
  return std::chrono::duration<double>(answered - lastPress).count();
}

// The held key's presses and the window's peak memory over them, first, as a fresh window's:
// the benchmarks' own memory would count in it after them.
// Then the same while every core is busy.
std::optional<double> answerWithDisplay, answerWithoutDisplay;
std::optional<double> busyAnswerWithDisplay, busyAnswerWithoutDisplay;
double heldKeyPeak = 0;
void holdKeyInAFreshWindow() {
  resetPeak();
  answerWithDisplay = answerAfterHeldKey(true);
  heldKeyPeak = peakMegabytes();
  answerWithoutDisplay = answerAfterHeldKey(false);
  EveryCoreBusy busy;
  busyAnswerWithDisplay = answerAfterHeldKey(true);
  busyAnswerWithoutDisplay = answerAfterHeldKey(false);
}

// Prints the figures; 0 when every limit holds.
int summary(const bench::TimesReporter& times) {
  const double load = times.median("BM_PreviewLoad");
  const double pairedLoad = times.medianCounter("BM_PreviewLoadAndDecoderAlone", "load");
  const double decoder = times.medianCounter("BM_PreviewLoadAndDecoderAlone", "decoder");
  const double full = times.median("BM_FullDecodeThenScale");
  const double eighth = times.median("BM_DecoderAtOneEighth");
  const double rest = times.median("BM_StepAfterRest"), held = times.median("BM_HeldKeyStep");
  const double synchronous = times.median("BM_SynchronousStep");
  const double whileDecoding = times.median("BM_SynchronousStepWhileDecoding");
  const double jump = times.median("BM_JumpAfterStep");
  int failures = 0;
  std::printf("photo %.1f MB; %d cores available, the pool decodes %d at once\n",
              static_cast<double>(std::filesystem::file_size(photoPath)) / 1e6, cores, poolWorkers);
  if (pairedLoad > 0 && decoder > 0) {
    const bool ok = pairedLoad / decoder <= kLimitLoadAgainstDecoder;
    std::printf(
        "preview %.1f ms (decoded %dx%d), the decoder alone from memory at that size %.1f ms, "
        "ratio %.2f (%s %.2f)\n",
        pairedLoad, previewSize.width(), previewSize.height(), decoder, pairedLoad / decoder,
        ok ? "within" : "EXCEEDS", kLimitLoadAgainstDecoder);
    failures += !ok;
  }
  if (pairedLoad > 0 && full > 0 && eighth > 0)
    std::printf(
        "shown only: full decode + smooth scale %.1f ms, the load's share of it %.2f; the decoder "
        "at 1/8 scale from memory %.1f ms, the load's ratio to it %.2f\n",
        full, pairedLoad / full, eighth, pairedLoad / eighth);
  // A ratio without a limit is only shown.
  auto step = [&](const char* what, double ms, const char* baseline, double base,
                  std::optional<double> limit) {
    if (ms <= 0 || base <= 0) return;
    const bool ok = !limit || ms / base <= *limit;
    char verdict[32] = "no limit";
    if (limit) std::snprintf(verdict, sizeof verdict, "%s %.2f", ok ? "within" : "EXCEEDS", *limit);
    std::printf("%s %.2f ms, %s %.1f ms, ratio %.3f (%s)\n", what, ms, baseline, base, ms / base,
                verdict);
    failures += !ok;
  };
  step("step after a rest", rest, "synchronous load", load, kLimitAfterRest);
  step("jump right after a step", jump, "synchronous load", load, kLimitJump);
  step("step of a held key", held, "synchronous step", synchronous, limitHeldKey(cores));
  // On one core the decode shares the window's core by design: there it is only shown.
  step("synchronous step while the pool's count of decodes run", whileDecoding, "synchronous step",
       synchronous, cores > poolWorkers ? std::optional(kLimitStepWhileDecoding) : std::nullopt);
  // The limit, where there is one, is on how much later the window answers with the display on.
  auto presses = [&](const char* prefix, std::optional<double> on, std::optional<double> off,
                     std::optional<std::chrono::milliseconds> displayCost) {
    if (!on || !off) {
      ++failures, std::printf("%s%d presses of a held key went wrong\n", prefix, kPresses);
      return;
    }
    char verdict[64] = "";
    if (displayCost) {
      const bool ok = *on * 1e3 <= *off * 1e3 + static_cast<double>(displayCost->count());
      std::snprintf(verdict, sizeof verdict, " (%s %lld ms more than with it off)",
                    ok ? "within" : "EXCEEDS", static_cast<long long>(displayCost->count()));
      failures += !ok;
    }
    std::printf(
        "%s%d presses %lld ms apart: the window answered %.0f ms after the last with the "
        "photo display on, %.0f ms with it off%s\n",
        prefix, kPresses, static_cast<long long>(kRepeatInterval.count()), *on * 1e3, *off * 1e3,
        verdict);
  };
  presses("", answerWithDisplay, answerWithoutDisplay, std::nullopt);
  if (heldKeyPeak > 0) {
    const bool ok = heldKeyPeak <= kLimitPeakMegabytes;
    std::printf("the window's peak memory over them %.0f MB (%s %.0f MB)\n", heldKeyPeak,
                ok ? "within" : "EXCEEDS", kLimitPeakMegabytes);
    failures += !ok;
  }
  const bool busyLimits = cores >= kBusyLimitsFromCores;
  step("every core busy: step of a held key", times.median("BM_HeldKeyStepEveryCoreBusy"),
       "synchronous step", times.median("BM_SynchronousStepEveryCoreBusy"),
       busyLimits ? std::optional(kBusyLimitHeldKey) : std::nullopt);
  presses("every core busy: ", busyAnswerWithDisplay, busyAnswerWithoutDisplay,
          busyLimits ? std::optional(kBusyLimitPressesDisplayCost) : std::nullopt);
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  bench::offscreenByDefault();
  bench::utf8LocaleByDefault();
  QApplication app(argc, argv);
  if (!bench::initialize(argc, argv, bench::Order::kInterleaved)) return 1;
  makePhoto();
  theWindow = std::make_unique<Window>();
  bench::TimesReporter reporter;
  holdKeyInAFreshWindow();
  bench::runAll(reporter);
  const int failures = summary(reporter);
  theWindow.reset();
  photoFolder.reset();
  return reporter.exitStatus(failures);
}
