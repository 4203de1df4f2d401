// Opening a folder of 20,000 photos through the window's Button1 handler, against a bare
// readdir of the same folder. The handler must stay under 300 ms and within 5x the readdir.
#include <QtWidgets/qtestsupport_widgets.h>
#include <benchmark/benchmark.h>
#include <dirent.h>

#include <QApplication>
#include <clocale>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "../tests/ui/ui_test_support.h"
#include "bench_support.h"
#include "ui/widgets/file_list_box.h"
#include "ui/widgets/string_grid.h"
#include "ui/window/tform1.h"

namespace {

constexpr int kPhotos = 20000;
constexpr double kLimitMs = 300.0;
constexpr double kLimitRatio = 5.0;

struct Fixture {
  Fixture() {
    // Names in no particular order and letter case, so the sort has work to do.
    std::mt19937 rng(42);
    const char* exts[] = {".jpg", ".JPG", ".Jpg"};
    for (int i = 0; i < kPhotos; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "%s_%08x_%05d%s", (i % 2) ? "dsc" : "IMG",
                    static_cast<unsigned>(rng()), i, exts[i % 3]);
      bench::writeFile(photos / name, "x");
    }
    env = std::make_unique<TestEnvironment>(program.path());
    form = std::make_unique<TForm1>(prompts, *env);  // first run: the no-inventory state
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) throw std::runtime_error("window not shown");
  }
  // The folders first, so the window is gone before they are.
  bench::TempFolder program{"bench-open-program"}, photos{"bench-open-photos"};
  ScriptedPrompts prompts;
  std::unique_ptr<TestEnvironment> env;
  std::unique_ptr<TForm1> form;
};

// Made in main and gone before the QApplication is: the window must not outlive it.
std::unique_ptr<Fixture> theFixture;

Fixture& fixture() { return *theFixture; }

void BM_OpenFolder(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    // The same folder each time: the handler reads it again all the same.
    f.prompts.dialogAnswers.push_back(QString::fromStdString(f.photos.path()));
    f.form->Button1Click();
    QCoreApplication::processEvents();  // the grid's repaint
    if (f.form->StringGrid1->rowCount() != kPhotos + 2) state.SkipWithError("rows missing");
    f.prompts.clear();
  }
}

void BM_OpenFolderBaseline(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    std::vector<std::string> names;
    DIR* dir = opendir(f.photos.path().c_str());
    if (!dir) throw std::runtime_error("opendir failed");
    while (const dirent* e = readdir(dir)) names.emplace_back(e->d_name);
    closedir(dir);
    benchmark::DoNotOptimize(names.data());
  }
}

BENCHMARK(BM_OpenFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_OpenFolderBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// Prints the figures; 0 when both limits hold.
int summary(const bench::TimesReporter& times) {
  const double ms = times.median("BM_OpenFolder"), base = times.median("BM_OpenFolderBaseline");
  if (ms <= 0 || base <= 0) return 0;
  const double ratio = ms / base;
  const bool fast = ms < kLimitMs, close = ratio <= kLimitRatio;
  std::printf(
      "Open folder of %d photos: %.2f ms (%s %.0f ms), bare readdir %.2f ms, ratio %.2f (%s "
      "%.0fx)\n",
      kPhotos, ms, fast ? "under" : "OVER", kLimitMs, base, ratio, close ? "within" : "EXCEEDS",
      kLimitRatio);
  return fast && close ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  bench::offscreenByDefault();
  bench::utf8LocaleByDefault();
  QApplication app(argc, argv);
  std::setlocale(LC_ALL, "");
  if (!bench::initialize(argc, argv)) return 1;
  theFixture = std::make_unique<Fixture>();  // the photos and the window before any timing
  bench::TimesReporter reporter;
  bench::runAll(reporter);
  const int failures = summary(reporter);
  theFixture.reset();
  return reporter.exitStatus(failures);
}
