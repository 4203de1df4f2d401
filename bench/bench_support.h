#pragma once
// What the benchmark programs share: sample texts and inventory, temporary folders and plain
// writes, a reporter that keeps the times for a summary, and the start of main().
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QByteArray>
#include <QtGlobal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "core/grid.h"

namespace bench {

// The variant number, then the phrase over and over, `bytes` long at most.
inline std::string cyrillicText(const char* phrase, size_t bytes, int variant) {
  std::string text = std::to_string(variant) + " ";
  while (text.size() < bytes) text += phrase;
  // Cut at a character start so the text stays valid UTF-8.
  size_t cut = bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text;
}

// The title row, the info row and `dataRows` photos of a family archive.
inline void fillSampleInventory(core::Grid& grid, int dataRows) {
  grid.setRowCount(dataRows + 2);
  grid.setCell(0, 0, "Имя файла");
  grid.setCell(1, 0, "Место съемки");
  grid.setCell(2, 0, "Описание фотографии");
  grid.setCell(1, 1, "Информация:");
  grid.setCell(2, 1, "Архив семьи, 1950-1990");
  for (int i = 0; i < dataRows; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%05d-%05d.jpg", i / 1000, i);
    grid.setCell(0, i + 2, name);
    grid.setCell(1, i + 2, cyrillicText("Москва, ", 20, i % 50));
    grid.setCell(2, i + 2, cyrillicText("Семья на даче под Москвой летом, ", 120, i));
  }
}

// A fresh folder under /tmp, removed with all it holds when this goes.
class TempFolder {
 public:
  explicit TempFolder(const char* prefix) {
    std::string tmpl = std::string("/tmp/") + prefix + "-XXXXXX";
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl + "/";
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }  // ends with a slash
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

namespace detail {
inline void writeFile(const std::string& path, const std::string& bytes, bool flushed) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("write failed: " + path);
  const bool done = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() &&
                    (!flushed || (std::fflush(f) == 0 && ::fsync(fileno(f)) == 0));
  if (std::fclose(f) != 0 || !done) throw std::runtime_error("write failed: " + path);
}
}  // namespace detail

// The bytes into the file with a plain buffered write; throws when that fails.
inline void writeFile(const std::string& path, const std::string& bytes) {
  detail::writeFile(path, bytes, false);
}

// The same, on the medium before it returns, as a save writes its files.
inline void writeFlushed(const std::string& path, const std::string& bytes) {
  detail::writeFile(path, bytes, true);
}

// A folder's entries on the medium, as a save flushes them after its renames.
inline void flushFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool done = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!done) throw std::runtime_error("cannot flush " + folder);
}

// The console report, keeping each benchmark's times (in its own unit) for after the run. A
// figure asked for that was not measured (its benchmark did not run, has no such aggregate or was
// skipped with an error) reads 0 and is noted: exitStatus() names it and fails the run, so a
// summary can never pass on what it did not measure.
class TimesReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string& name = run.run_name.function_name;
      if (run.error_occurred) {
        errors_.emplace(name, run.error_message);
      } else if (run.run_type == Run::RT_Iteration) {
        last_[name] = run.GetAdjustedRealTime();
      } else if (run.aggregate_name == "median") {
        medians_[name] = run.GetAdjustedRealTime();
        for (const auto& [counter, value] : run.counters)
          counterMedians_[name + " " + counter] = value.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The time of the benchmark's last run.
  double last(const std::string& name) const { return figure(last_, name, name, "time"); }
  // The median over the benchmark's repetitions.
  double median(const std::string& name) const { return figure(medians_, name, name, "median"); }
  // The median of one of the benchmark's counters over its repetitions.
  double medianCounter(const std::string& name, const std::string& counter) const {
    return figure(counterMedians_, name + " " + counter, name, "median of " + counter);
  }

  // The program's exit status: 0 when no limit failed and every figure asked for was measured;
  // otherwise non-zero, with a line for each figure that is missing and why.
  int exitStatus(int failures) const {
    for (const std::string& line : missing_) std::printf("MISSING %s\n", line.c_str());
    return failures == 0 && missing_.empty() ? 0 : 1;
  }

 private:
  double figure(const std::map<std::string, double>& figures, const std::string& key,
                const std::string& benchmarkName, const std::string& what) const {
    const auto error = errors_.find(benchmarkName);
    const auto it = figures.find(key);
    if (error == errors_.end() && it != figures.end()) return it->second;
    const std::string why = error != errors_.end()
                                ? "skipped with an error: " + error->second
                                : "not measured: the benchmark did not run";
    missing_.insert(benchmarkName + " " + what + " (" + why + ")");
    return 0;
  }
  std::map<std::string, double> last_, medians_, counterMedians_;
  std::map<std::string, std::string> errors_;  // the first error of each benchmark
  mutable std::set<std::string> missing_;
};

// Before the QApplication: the offscreen platform unless one is chosen.
inline void offscreenByDefault() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Before the QApplication: a UTF-8 locale when the environment names none.
inline void utf8LocaleByDefault() {
  if (qEnvironmentVariableIsEmpty("LC_ALL") && qEnvironmentVariableIsEmpty("LANG"))
    qputenv("LC_ALL", "C.UTF-8");
}

enum class Order { kAsListed, kInterleaved };

// Takes the library's flags out of argv (after the QApplication has taken Qt's); false when an
// argument is left over.
inline bool initialize(int& argc, char** argv, Order order = Order::kAsListed) {
  // Interleaved repetitions spread a busy machine's noise over a benchmark and its baseline
  // alike; a flag given on the command line still wins.
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc);
  if (order == Order::kInterleaved && !args.empty()) args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return false;
  argc = count;  // the program name alone is left
  argv[count] = nullptr;
  return true;
}

// Runs the benchmarks the command line selects, then releases the library.
inline void runAll(TimesReporter& reporter) {
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}

}  // namespace bench
