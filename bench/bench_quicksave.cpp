// QUICKSAVE of a 100,000-row inventory (all five files) against plain buffered writes of the
// same bytes into the same two folders, flushed as the save flushes them: each file, then each
// folder once. The save must stay within 4x the plain writes.
#include <QtWidgets/qtestsupport_widgets.h>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../tests/ui/ui_test_support.h"
#include "bench_support.h"
#include "core/grid.h"
#include "ui/widgets/string_grid.h"
#include "ui/window/tform1.h"

namespace {

constexpr int kDataRows = 100000;
constexpr double kLimitRatio = 4.0;
const char* const kExtensions[] = {".bkp", ".333", ".csv", ".xml"};

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Fixture {
  Fixture() {
    env = std::make_unique<TestEnvironment>(program.path());
    form = std::make_unique<TForm1>(prompts, *env);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) throw std::runtime_error("window not shown");
    form->StringGrid1->modify(
        [](core::Grid& grid) { bench::fillSampleInventory(grid, kDataRows); });
    form->DIRNAME = folder.path();
    form->FILNAME = folder / "inventory";
    // Twice, so that the ".bkp" and every other file exist as in a save during the work.
    if (!form->QUICKSAVE() || !form->QUICKSAVE()) throw std::runtime_error("save refused");
    for (const char* ext : kExtensions) files.push_back(readAll(form->FILNAME + ext));
    files.push_back(readAll(form->settingsPath()));
    for (const auto& f : files) bytes += f.size();
  }
  // The folders first, so the window is gone before they are.
  bench::TempFolder program{"bench-save-program"}, folder{"bench-save-data"};
  ScriptedPrompts prompts;
  std::unique_ptr<TestEnvironment> env;
  std::unique_ptr<TForm1> form;
  std::vector<std::string> files;  // the five files of one save
  size_t bytes = 0;
};

// Made in main and gone before the QApplication is: the window must not outlive it.
std::unique_ptr<Fixture> theFixture;

Fixture& fixture() { return *theFixture; }

void BM_QuickSave(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    if (!f.form->QUICKSAVE()) state.SkipWithError("save refused");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

void BM_QuickSaveBaseline(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    for (size_t i = 0; i < f.files.size(); ++i) {
      // The last is the settings file, which the save writes beside the program.
      const bench::TempFolder& into = i < std::size(kExtensions) ? f.folder : f.program;
      bench::writeFlushed(into / ("plain" + std::to_string(i)), f.files[i]);
    }
    bench::flushFolder(f.folder.path());
    bench::flushFolder(f.program.path());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

BENCHMARK(BM_QuickSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_QuickSaveBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// Prints the figures; 0 when the ratio is within the limit.
int summary(const bench::TimesReporter& times, size_t bytes) {
  const double ms = times.median("BM_QuickSave"), base = times.median("BM_QuickSaveBaseline");
  if (ms <= 0 || base <= 0) return 0;  // the missing figure fails the run
  const double ratio = ms / base;
  const bool within = ratio <= kLimitRatio;
  std::printf(
      "QUICKSAVE of %d rows (%.1f MB in five files): %.2f ms, plain writes %.2f ms, ratio %.2f "
      "(%s %.0fx)\n",
      kDataRows, static_cast<double>(bytes) / 1e6, ms, base, ratio, within ? "within" : "EXCEEDS",
      kLimitRatio);
  return within ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  bench::offscreenByDefault();
  bench::utf8LocaleByDefault();
  QApplication app(argc, argv);
  std::setlocale(LC_ALL, "");
  if (!bench::initialize(argc, argv)) return 1;
  theFixture = std::make_unique<Fixture>();  // the grid and a first save before any timing
  bench::TimesReporter reporter;
  bench::runAll(reporter);
  const int failures = summary(reporter, fixture().bytes);
  theFixture.reset();
  return reporter.exitStatus(failures);
}
