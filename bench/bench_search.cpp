// A search that finds nothing through 100,000 descriptions, next to a plain pass over the same
// descriptions: ASCII lower-casing into one buffer and memmem, with the same search text.
#include <string.h>

#include <algorithm>
#include <cstdio>

#include "bench_support.h"
#include "core/search.h"

namespace {

constexpr int kDataRows = 100000;
constexpr double kLimitRatio = 3.0;
// Every byte of this UTF-8 text is outside A–Z, so lowerAscii leaves the needle unchanged.
const char* const kAbsent = "Зимой на Море";  // in no description of the sample

// The grid is built on the first call only and is then shared by both benchmarks and by main.
const core::Grid& inventory() {
  static const core::Grid grid = [] {
    core::Grid g;
    bench::fillSampleInventory(g, kDataRows);
    return g;
  }();
  return grid;
}

void BM_Search(benchmark::State& state) {
  const core::Grid& grid = inventory();
  for (auto _ : state) {
    const int hit = core::findNextDescription(grid, kAbsent, 0);
    if (hit != -1) state.SkipWithError("found the absent text");
    benchmark::DoNotOptimize(hit);
  }
}

// Only A–Z move up by 32; UTF-8 bytes of 0x80 and above fail the range test whether char is signed
// or not.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

void BM_PlainPass(benchmark::State& state) {
  const core::Grid& grid = inventory();
  std::string needle = kAbsent;
  std::transform(needle.begin(), needle.end(), needle.begin(), lowerAscii);
  std::string buffer;
  for (auto _ : state) {
    const void* found = nullptr;
    // Rows 0 and 1 are the title and info rows. The loop stops at the first hit, and with the
    // absent text it scans all 100,000 descriptions.
    for (int r = 2; r < grid.rowCount() && !found; ++r) {
      const std::string& text = grid.rowAt(r)[2];
      // The buffer is reused across rows and iterations, so it is allocated again only when a
      // longer description comes.
      buffer.resize(text.size());
      std::transform(text.begin(), text.end(), buffer.begin(), lowerAscii);
      found = memmem(buffer.data(), buffer.size(), needle.data(), needle.size());
    }
    benchmark::DoNotOptimize(found);
  }
}

BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  if (!bench::initialize(argc, argv, bench::Order::kInterleaved)) return 1;
  size_t bytes = 0;
  // This totals the description bytes for the printed per-row average; each description is cut to
  // at most 120 bytes.
  for (int r = 2; r < inventory().rowCount(); ++r) bytes += inventory().rowAt(r)[2].size();
  bench::TimesReporter reporter;
  bench::runAll(reporter);
  const double search = reporter.median("BM_Search"), plain = reporter.median("BM_PlainPass");
  // A missing median is already noted by the reporter, so exitStatus(0) still fails the run.
  if (search <= 0 || plain <= 0) return reporter.exitStatus(0);
  const double ratio = search / plain;
  const bool within = ratio <= kLimitRatio;
  std::printf(
      "search without a hit through %d descriptions (%.0f bytes each): %.2f ms, plain pass "
      "%.2f ms, ratio %.2f (%s %.0fx)\n",
      kDataRows, static_cast<double>(bytes) / kDataRows, search, plain, ratio,
      within ? "within" : "EXCEEDS", kLimitRatio);
  return reporter.exitStatus(within ? 0 : 1);
}
