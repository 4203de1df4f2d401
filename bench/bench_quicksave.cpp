// QUICKSAVE of a 100,000-row inventory (all five files) against plain buffered writes of the
// same bytes. The save must stay within 4x the plain writes.
#include <QtWidgets/qtestsupport_widgets.h>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../tests/ui/ui_test_support.h"
#include "core/grid.h"
#include "ui/string_grid.h"
#include "ui/tform1.h"

namespace {

constexpr int kDataRows = 100000;
constexpr double kLimitRatio = 4.0;
const char* const kExtensions[] = {".bkp", ".333", ".csv", ".xml"};

std::string cyrillicText(const char* phrase, size_t bytes, int variant) {
  std::string text = std::to_string(variant) + " ";
  while (text.size() < bytes) text += phrase;
  // Cut at a character start so the text stays valid UTF-8.
  size_t cut = bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text;
}

std::string makeTempFolder(const char* prefix) {
  std::string tmpl = std::string("/tmp/") + prefix + "-XXXXXX";
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  return tmpl + "/";
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Fixture {
  Fixture() {
    program = makeTempFolder("bench-save-program");
    folder = makeTempFolder("bench-save-data");
    env = std::make_unique<TestEnvironment>(program);
    form = std::make_unique<TForm1>(prompts, *env);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) throw std::runtime_error("window not shown");
    form->StringGrid1->modify([](core::Grid& grid) {
      grid.setRowCount(kDataRows + 2);
      grid.setCell(0, 0, "Имя файла");
      grid.setCell(1, 0, "Место съемки");
      grid.setCell(2, 0, "Описание фотографии");
      grid.setCell(1, 1, "Информация:");
      grid.setCell(2, 1, "Архив семьи, 1950-1990");
      for (int i = 0; i < kDataRows; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%05d-%05d.jpg", i / 1000, i);
        grid.setCell(0, i + 2, name);
        grid.setCell(1, i + 2, cyrillicText("Москва, ", 20, i % 50));
        grid.setCell(2, i + 2, cyrillicText("Семья на даче под Москвой летом, ", 120, i));
      }
    });
    form->DIRNAME = folder;
    form->FILNAME = folder + "inventory";
    // Twice, so that the ".bkp" and every other file exist as in a save during the work.
    if (!form->QUICKSAVE() || !form->QUICKSAVE()) throw std::runtime_error("save refused");
    for (const char* ext : kExtensions) files.push_back(readAll(form->FILNAME + ext));
    files.push_back(readAll(form->settingsPath()));
    for (const auto& f : files) bytes += f.size();
  }
  ~Fixture() {
    form.reset();
    std::system(("rm -rf '" + program + "' '" + folder + "'").c_str());
  }
  std::string program, folder;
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
      const std::string path = f.folder + "plain" + std::to_string(i);
      FILE* out = std::fopen(path.c_str(), "wb");
      const std::string& data = f.files[i];
      if (!out || std::fwrite(data.data(), 1, data.size(), out) != data.size() ||
          std::fclose(out) != 0)
        throw std::runtime_error("write failed: " + path);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

BENCHMARK(BM_QuickSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_QuickSaveBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// Keeps each benchmark's median so the ratio can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }

  // 0 when the ratio is within the limit.
  int summary(size_t bytes) const {
    const auto it = medians_.find("BM_QuickSave");
    const auto base = medians_.find("BM_QuickSaveBaseline");
    if (it == medians_.end() || base == medians_.end()) return 0;
    const double ratio = it->second / base->second;
    const bool within = ratio <= kLimitRatio;
    std::printf(
        "QUICKSAVE of %d rows (%.1f MB in five files): %.2f ms, plain writes %.2f ms, ratio %.2f "
        "(%s %.0fx)\n",
        kDataRows, static_cast<double>(bytes) / 1e6, it->second, base->second, ratio,
        within ? "within" : "EXCEEDS", kLimitRatio);
    return within ? 0 : 1;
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
  theFixture = std::make_unique<Fixture>();  // the grid and a first save before any timing
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const int failures = reporter.summary(fixture().bytes);
  benchmark::Shutdown();
  theFixture.reset();
  return failures == 0 ? 0 : 2;
}
