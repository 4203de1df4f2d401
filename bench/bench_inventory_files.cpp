// SAVESCV and LOADSCV of a 100,000-row inventory against plain writes and reads of the same
// bytes, the writes flushed as a save flushes them, with the ratio printed at the end (each must
// stay within 3x its baseline).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "bench_support.h"
#include "core/grid.h"
#include "core/inventory_files.h"

namespace {

constexpr int kDataRows = 100000;

core::Grid makeGrid() {
  core::Grid grid(kDataRows + 2);
  bench::fillSampleInventory(grid, kDataRows);
  return grid;
}

struct Fixture {
  Fixture() : grid(makeGrid()) {
    bytes333 = core::format333(grid);
    bytesCsv = core::formatCsv(grid);
    core::saveInventory(grid, base);
  }
  core::Grid grid;
  bench::TempFolder folder{"bench-inventory"};
  std::string base = folder / "inventory", bytes333, bytesCsv;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_Save(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string base = f.folder / "saved";
  for (auto _ : state) core::saveInventory(f.grid, base);
  state.SetBytesProcessed(state.iterations() * (f.bytes333.size() + f.bytesCsv.size()));
}

void BM_SaveBaseline(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string base = f.folder / "plain";
  // Flushed as the save flushes them: each file, then its folder.
  for (auto _ : state) {
    bench::writeFlushed(base + ".333", f.bytes333);
    bench::flushFolder(f.folder.path());
    bench::writeFlushed(base + ".csv", f.bytesCsv);
    bench::flushFolder(f.folder.path());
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

// Prints each ratio to its baseline; the number of those beyond the bound.
int summary(const bench::TimesReporter& times) {
  int failures = 0;
  const std::pair<const char*, const char*> pairs[] = {{"BM_Save", "BM_SaveBaseline"},
                                                       {"BM_Load", "BM_LoadBaseline"},
                                                       {"BM_LoadFresh", "BM_LoadBaseline"}};
  for (const auto& [op, baseline] : pairs) {
    const double ms = times.median(op), base = times.median(baseline);
    if (ms <= 0 || base <= 0) continue;
    const double ratio = ms / base;
    std::printf("%s: %.2f ms, baseline %.2f ms, ratio %.2f (%s)\n", op, ms, base, ratio,
                ratio <= 3.0 ? "within 3x" : "EXCEEDS 3x");
    if (ratio > 3.0) ++failures;
  }
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::initialize(argc, argv, bench::Order::kInterleaved)) return 1;
  fixture();  // build the grid and the files before any timing
  bench::TimesReporter reporter;
  bench::runAll(reporter);
  return reporter.exitStatus(summary(reporter));
}
