// Reading and sorting the photo list of a folder of 20,000 photos, next to a bare readdir.
#include <benchmark/benchmark.h>
#include <dirent.h>

#include <clocale>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/photo_list.h"

namespace {

constexpr int kPhotos = 20000;
// Held in an optional so that main can remove the folder before it reports.
std::optional<bench::TempFolder> folder;

void makeFolder() {
  // Seed 7 gives the same names on every run. The index in each name keeps all 20,000 names
  // distinct even when the random prefix and number repeat.
  folder.emplace("bench-photo-list");
  std::mt19937 random(7);
  const char* prefixes[] = {"DSC_", "IMG_", "img_", "Фото_", "P"};
  const char* extensions[] = {".jpg", ".JPG", ".Jpg"};
  for (int i = 0; i < kPhotos; ++i) {
    std::string name = prefixes[random() % 5] + std::to_string(random() % 1000000) + "_" +
                       std::to_string(i) + extensions[random() % 3];
    bench::writeFile(*folder / name, "photo");
  }
}

void BM_BareReaddir(benchmark::State& state) {
  // The baseline only collects entry names, "." and ".." included, with no filtering or sorting.
  const std::string& path = folder->path();
  for (auto _ : state) {
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
    benchmark::DoNotOptimize(names.data());
  }
}

void BM_ReadPhotoNames(benchmark::State& state) {
  const std::string& path = folder->path();
  for (auto _ : state) {
    auto names = core::readPhotoNames(path);
    // Any count other than exactly 20,000 names marks the run as an error.
    if (names.size() != kPhotos) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(names.data());
  }
}

BENCHMARK(BM_BareReaddir)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPhotoNames)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // As the program runs: the environment's locale.
  std::setlocale(LC_ALL, "");
  if (!bench::initialize(argc, argv)) return 1;
  makeFolder();
  bench::TimesReporter reporter;
  bench::runAll(reporter);
  folder.reset();
  // Each value is the reported time in milliseconds.
  double bare = reporter.last("BM_BareReaddir"), list = reporter.last("BM_ReadPhotoNames");
  if (bare > 0 && list > 0)
    std::printf("locale %s: photo list %.2f ms, bare readdir %.2f ms, ratio %.2f\n",
                std::setlocale(LC_COLLATE, nullptr), list, bare, list / bare);
  // Only the photo list's time decides the exit status; the bare readdir is shown for comparison.
  return reporter.exitStatus(list < 100 ? 0 : 1);
}
