// Reading and sorting the photo list of a folder of 20,000 photos, next to a bare readdir.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/photo_list.h"

namespace {

constexpr int kPhotos = 20000;
std::string folder;

void makeFolder() {
  char tmpl[] = "/tmp/bench-photo-list-XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  folder = std::string(tmpl) + "/";
  std::mt19937 random(7);
  const char* prefixes[] = {"DSC_", "IMG_", "img_", "Фото_", "P"};
  const char* extensions[] = {".jpg", ".JPG", ".Jpg"};
  for (int i = 0; i < kPhotos; ++i) {
    std::string name = prefixes[random() % 5] + std::to_string(random() % 1000000) + "_" +
                       std::to_string(i) + extensions[random() % 3];
    int fd = open((folder + name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0 || write(fd, "photo", 5) != 5) std::abort();
    close(fd);
  }
}

void BM_BareReaddir(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
    benchmark::DoNotOptimize(names.data());
  }
}

void BM_ReadPhotoNames(benchmark::State& state) {
  for (auto _ : state) {
    auto names = core::readPhotoNames(folder);
    if (names.size() != kPhotos) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(names.data());
  }
}

BENCHMARK(BM_BareReaddir)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPhotoNames)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) ms[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> ms;
};

}  // namespace

int main(int argc, char** argv) {
  // As the program runs: the environment's locale.
  std::setlocale(LC_ALL, "");
  benchmark::Initialize(&argc, argv);
  makeFolder();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::system(("rm -rf '" + folder + "'").c_str());
  double bare = reporter.ms["BM_BareReaddir"], list = reporter.ms["BM_ReadPhotoNames"];
  if (bare > 0 && list > 0)
    std::printf("locale %s: photo list %.2f ms, bare readdir %.2f ms, ratio %.2f\n",
                std::setlocale(LC_COLLATE, nullptr), list, bare, list / bare);
  return list < 100 ? 0 : 1;
}
