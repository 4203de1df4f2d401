// Distributing 10,000 photos over 1,000 places against a bare loop of the same mkdir and
// renameat2 calls. The distribution must stay within 3x the bare loop.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "bench_support.h"
#include "core/grid.h"
#include "core/place_distribution.h"

namespace {

constexpr int kRows = 10000;
constexpr int kPlaces = 1000;
constexpr double kLimitRatio = 3.0;

struct Fixture {
  Fixture() {
    grid.setRowCount(kRows + 2);
    for (int i = 0; i < kRows; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%05d.jpg", i);
      // Each place comes back every 1,000 rows, so a place is looked up among all the others.
      const std::string place = bench::cyrillicText("Деревня Подмосковная ", 40, i % kPlaces);
      grid.setCell(0, i + 2, name);
      grid.setCell(1, i + 2, place);
      const bool first = i < kPlaces;
      if (first) folders.push_back(photos() + place);
      moves.push_back({first, photos() + name, photos() + place + "/" + name});
    }
  }
  std::string photos() const { return root / "photos/"; }

  // A fresh photo folder holding the photos of the grid.
  void refill() const {
    std::error_code ignored;
    std::filesystem::remove_all(photos(), ignored);
    if (mkdir(photos().c_str(), 0755) != 0) throw std::runtime_error("mkdir failed");
    for (const Move& m : moves) {
      const int fd = open(m.from.c_str(), O_CREAT | O_WRONLY, 0644);
      if (fd < 0) throw std::runtime_error("cannot create " + m.from);
      close(fd);
    }
  }

  struct Move {
    bool firstOfPlace;
    std::string from, to;
  };
  bench::TempFolder root{"bench-distribution"};
  core::Grid grid;
  std::vector<std::string> folders;  // in the order of first occurrence
  std::vector<Move> moves;
};

std::optional<Fixture> fixture;

// Times only the work, so that refilling the folder between runs is left out.
template <class Work>
void timed(benchmark::State& state, Work work) {
  for (auto _ : state) {
    fixture->refill();
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
  }
}

void BM_Distribution(benchmark::State& state) {
  timed(state, [&] {
    if (core::distributeByPlace(fixture->grid, fixture->photos()) != 0)
      state.SkipWithError("moves failed");
  });
}

void BM_BareMkdirRename(benchmark::State& state) {
  timed(state, [&] {
    size_t folder = 0;
    for (const auto& m : fixture->moves) {
      if (m.firstOfPlace && mkdir(fixture->folders[folder++].c_str(), 0777) != 0)
        state.SkipWithError("mkdir failed");
      if (renameat2(AT_FDCWD, m.from.c_str(), AT_FDCWD, m.to.c_str(), RENAME_NOREPLACE) != 0)
        state.SkipWithError("rename failed");
    }
  });
}

BENCHMARK(BM_Distribution)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(5);
BENCHMARK(BM_BareMkdirRename)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  // As the program runs: the environment's locale.
  std::setlocale(LC_ALL, "");
  if (!bench::initialize(argc, argv, bench::Order::kInterleaved)) return 1;
  fixture.emplace();
  bench::TimesReporter reporter;
  bench::runAll(reporter);
  fixture.reset();
  const double ms = reporter.median("BM_Distribution"),
               bare = reporter.median("BM_BareMkdirRename");
  if (ms <= 0 || bare <= 0) return reporter.exitStatus(0);
  const double ratio = ms / bare;
  const bool within = ratio <= kLimitRatio;
  std::printf(
      "distribution of %d rows over %d places: %.2f ms, bare mkdir + renameat2 %.2f ms, "
      "ratio %.2f (%s %.0fx)\n",
      kRows, kPlaces, ms, bare, ratio, within ? "within" : "EXCEEDS", kLimitRatio);
  return reporter.exitStatus(within ? 0 : 1);
}
