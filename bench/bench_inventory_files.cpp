// SAVESCV and LOADSCV of a 100,000-row inventory against plain writes and reads of the same
// bytes, with the ratio printed at the end (each must stay within 3x its baseline).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/grid.h"
#include "core/inventory_files.h"

namespace {

constexpr int kDataRows = 100000;

std::string cyrillicText(const char* phrase, size_t bytes, int variant) {
  std::string text = std::to_string(variant) + " ";
  while (text.size() < bytes) text += phrase;
  // Cut at a character start so the text stays valid UTF-8.
  size_t cut = bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text;
}

core::Grid makeGrid() {
  core::Grid grid(kDataRows + 2);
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
  return grid;
}

struct Fixture {
  Fixture() : grid(makeGrid()) {
    char tmpl[] = "/tmp/bench-inventory-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    folder = tmpl;
    base = folder + "/inventory";
    bytes333 = core::format333(grid);
    bytesCsv = core::formatCsv(grid);
    core::saveInventory(grid, base);
  }
  ~Fixture() { std::system(("rm -rf '" + folder + "'").c_str()); }
  core::Grid grid;
  std::string folder, base, bytes333, bytesCsv;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void writeOnce(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
    throw std::runtime_error("write failed: " + path);
}

void BM_Save(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string base = f.folder + "/saved";
  for (auto _ : state) core::saveInventory(f.grid, base);
  state.SetBytesProcessed(state.iterations() * (f.bytes333.size() + f.bytesCsv.size()));
}

void BM_SaveBaseline(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string base = f.folder + "/plain";
  for (auto _ : state) {
    writeOnce(base + ".333", f.bytes333);
    writeOnce(base + ".csv", f.bytesCsv);
  }
  state.SetBytesProcessed(state.iterations() * (f.bytes333.size() + f.bytesCsv.size()));
}

// Into the grid of the previous load, as when another inventory is opened for viewing.
void BM_Load(benchmark::State& state) {
  Fixture& f = fixture();
  core::Grid grid;
  for (auto _ : state) {
    core::loadInventory(grid, f.base);
    benchmark::DoNotOptimize(grid.rows().data());
  }
  state.SetBytesProcessed(state.iterations() * f.bytes333.size());
}

// Into a fresh two-row grid, as at start-up: every cell's storage is allocated anew. The
// teardown of the previous grid is not timed.
void BM_LoadFresh(benchmark::State& state) {
  Fixture& f = fixture();
  std::optional<core::Grid> grid;
  for (auto _ : state) {
    state.PauseTiming();
    grid.emplace();
    state.ResumeTiming();
    core::loadInventory(*grid, f.base);
    benchmark::DoNotOptimize(grid->rows().data());
  }
  state.SetBytesProcessed(state.iterations() * f.bytes333.size());
}

void BM_LoadBaseline(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string path = f.base + ".333";
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) throw std::runtime_error("open failed");
    const size_t size = static_cast<size_t>(st.st_size);
    std::unique_ptr<char[]> buf(new char[size]);
    if (::read(fd, buf.get(), size) != static_cast<ssize_t>(size)) throw std::runtime_error("read");
    ::close(fd);
    size_t lines = 0;
    for (const char *p = buf.get(), *end = p + size; p < end; ++lines) {
      const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
      p = lf ? static_cast<const char*>(lf) + 1 : end;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * f.bytes333.size());
}

BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_SaveBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_LoadFresh)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_LoadBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// Keeps each benchmark's median so the ratios can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }

  // 0 when every ratio is within the bound.
  int summary() const {
    int failures = 0;
    const std::pair<const char*, const char*> pairs[] = {{"BM_Save", "BM_SaveBaseline"},
                                                         {"BM_Load", "BM_LoadBaseline"},
                                                         {"BM_LoadFresh", "BM_LoadBaseline"}};
    for (const auto& [op, baseline] : pairs) {
      const auto it = medians_.find(op);
      const auto base = medians_.find(baseline);
      if (it == medians_.end() || base == medians_.end()) continue;
      const double ratio = it->second / base->second;
      std::printf("%s: %.2f ms, baseline %.2f ms, ratio %.2f (%s)\n", op, it->second, base->second,
                  ratio, ratio <= 3.0 ? "within 3x" : "EXCEEDS 3x");
      if (ratio > 3.0) ++failures;
    }
    return failures;
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  // Interleaved repetitions spread a busy machine's noise over a benchmark and its baseline
  // alike; a flag given on the command line still wins.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  fixture();  // build the grid and the files before any timing
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const int failures = reporter.summary();
  benchmark::Shutdown();
  return failures == 0 ? 0 : 2;
}
