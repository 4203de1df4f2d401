// Opening a folder of 20,000 photos through the window's Button1 handler, against a bare
// readdir of the same folder. The handler must stay under 300 ms and within 5x the readdir.
#include <QtWidgets/qtestsupport_widgets.h>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "../tests/ui/ui_test_support.h"
#include "ui/file_list_box.h"
#include "ui/string_grid.h"
#include "ui/tform1.h"

namespace {

constexpr int kPhotos = 20000;
constexpr double kLimitMs = 300.0;
constexpr double kLimitRatio = 5.0;

std::string makeTempFolder(const char* prefix) {
  std::string tmpl = std::string("/tmp/") + prefix + "-XXXXXX";
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  return tmpl + "/";
}

struct Fixture {
  Fixture() {
    program = makeTempFolder("bench-open-program");
    photos = makeTempFolder("bench-open-photos");
    // Names in no particular order and letter case, so the sort has work to do.
    std::mt19937 rng(42);
    const char* exts[] = {".jpg", ".JPG", ".Jpg"};
    for (int i = 0; i < kPhotos; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "%s_%08x_%05d%s", (i % 2) ? "dsc" : "IMG",
                    static_cast<unsigned>(rng()), i, exts[i % 3]);
      const int fd = ::open((photos + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::write(fd, "x", 1) != 1 || ::close(fd) != 0)
        throw std::runtime_error("cannot make the photos");
    }
    env = std::make_unique<TestEnvironment>(program);
    form = std::make_unique<TForm1>(prompts, *env);  // first run: the no-inventory state
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) throw std::runtime_error("window not shown");
  }
  ~Fixture() {
    form.reset();
    std::system(("rm -rf '" + program + "' '" + photos + "'").c_str());
  }
  std::string program, photos;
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
    f.prompts.dialogAnswers.push_back(QString::fromStdString(f.photos));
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
    DIR* dir = opendir(f.photos.c_str());
    if (!dir) throw std::runtime_error("opendir failed");
    while (const dirent* e = readdir(dir)) names.emplace_back(e->d_name);
    closedir(dir);
    benchmark::DoNotOptimize(names.data());
  }
}

BENCHMARK(BM_OpenFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_OpenFolderBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// Keeps each benchmark's median so the ratio can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }

  // 0 when both limits hold.
  int summary() const {
    const auto it = medians_.find("BM_OpenFolder");
    const auto base = medians_.find("BM_OpenFolderBaseline");
    if (it == medians_.end() || base == medians_.end()) return 0;
    const double ratio = it->second / base->second;
    const bool fast = it->second < kLimitMs, close = ratio <= kLimitRatio;
    std::printf(
        "Open folder of %d photos: %.2f ms (%s %.0f ms), bare readdir %.2f ms, ratio %.2f (%s "
        "%.0fx)\n",
        kPhotos, it->second, fast ? "under" : "OVER", kLimitMs, base->second, ratio,
        close ? "within" : "EXCEEDS", kLimitRatio);
    return fast && close ? 0 : 1;
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("LC_ALL") && qEnvironmentVariableIsEmpty("LANG"))
    qputenv("LC_ALL", "C.UTF-8");
  QApplication app(argc, argv);
  std::setlocale(LC_ALL, "");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  theFixture = std::make_unique<Fixture>();  // the photos and the window before any timing
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const int failures = reporter.summary();
  benchmark::Shutdown();
  theFixture.reset();
  return failures == 0 ? 0 : 2;
}
