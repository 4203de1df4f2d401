// Renaming the 10,000 photos of a folder, next to a bare loop of the same renameat2 calls on
// the same file system. Each iteration works on a fresh folder made outside the timing.
#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/photo_list.h"
#include "core/photo_renaming.h"

namespace {

// The run passes only when the median renaming time stays under this many milliseconds and is at
// most this many times the bare loop's median.
constexpr int kPhotos = 10000;
constexpr double kLimitMs = 1000;
constexpr double kLimitRatio = 3;

// A folder of photos as a camera names them, its photo list read.
struct Folder {
  // Writes files named IMG_00000.JPG through IMG_09999.JPG, each holding the five bytes "photo",
  // then reads the folder into the list that both benchmarks rename from.
  Folder() : dir("bench-renaming") {
    for (int i = 0; i < kPhotos; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "IMG_%05d.JPG", i);
      bench::writeFile(dir / name, "photo");
    }
    list.setDirectory(dir.path());
  }
  bench::TempFolder dir;
  core::PhotoList list;
};

template <class F>
double seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RenamePhotos(benchmark::State& state) {
  for (auto _ : state) {
    Folder folder;
    core::PhotoRenaming result;
    // Under UseManualTime only this lambda counts, so making the folder and removing it when
    // `folder` goes stay outside the figure.
    state.SetIterationTime(seconds([&] { result = core::renamePhotos(folder.list, "00012", 1); }));
    if (result.failures != 0) state.SkipWithError("renames failed");
  }
}

void BM_BareRenameat2(benchmark::State& state) {
  for (auto _ : state) {
    Folder folder;
    std::vector<std::string> from, to;
    for (int i = 0; i < kPhotos; ++i) {
      char name[32];
      // Index 0 becomes "00012-00001.jpg" and index 9999 becomes "00012-10000.jpg"; the paths are
      // built before the timed part so that only the system calls are measured.
      std::snprintf(name, sizeof name, "00012-%05d.jpg", i + 1);
      from.push_back(folder.dir / folder.list.name(i));
      to.push_back(folder.dir / name);
    }
    int failures = 0;
    state.SetIterationTime(seconds([&] {
      for (int i = 0; i < kPhotos; ++i)
        if (renameat2(AT_FDCWD, from[i].c_str(), AT_FDCWD, to[i].c_str(), RENAME_NOREPLACE) != 0)
          ++failures;
    }));
    if (failures != 0) state.SkipWithError("renames failed");
  }
}

// Each repetition times three fresh folders, and the five repetitions give the median that main
// compares.
BENCHMARK(BM_RenamePhotos)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(5);
BENCHMARK(BM_BareRenameat2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  if (!bench::initialize(argc, argv, bench::Order::kInterleaved)) return 1;
  bench::TimesReporter reporter;
  bench::runAll(reporter);
  const double ms = reporter.median("BM_RenamePhotos"), bare = reporter.median("BM_BareRenameat2");
  if (ms <= 0 || bare <= 0) return reporter.exitStatus(0);
  const double ratio = ms / bare;
  // Both limits must hold: 600 ms against 250 ms gives a ratio of 2.4 and is within; 600 ms
  // against 150 ms gives 4.0 and is missed.
  const bool within = ms < kLimitMs && ratio <= kLimitRatio;
  std::printf("renaming %d photos: %.2f ms, bare renameat2 loop %.2f ms, ratio %.2f (%s)\n",
              kPhotos, ms, bare, ratio, within ? "within 1 s and 3x" : "MISSED");
  return reporter.exitStatus(within ? 0 : 1);
}
