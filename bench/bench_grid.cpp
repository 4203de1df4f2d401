// The inventory grid with 100,000 data rows, filled and shown, next to a QTableWidget with one
// item per cell holding the same texts; and the memory each row costs beyond its texts.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QPixmap>
#include <QTableWidget>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "ui/widgets/string_grid.h"

namespace {

constexpr int kDataRows = 100000;

// The texts of a loaded inventory: title row, info row, data rows.
const std::vector<core::GridRow>& inventory() {
  // Built once, on the first call, by the lambda; every later call returns the same 100,002 rows.
  // For example, data row 42 gets "DSC_000042.JPG", and because 42 % 3 is 0 it gets the long place
  // text.
  static const std::vector<core::GridRow> rows = [] {
    std::vector<core::GridRow> r;
    r.push_back({"Имя файла", "Место съемки", "Описание фотографии"});
    r.push_back({"", "Информация:", "Опись фотографий, 2013"});
    for (int i = 0; i < kDataRows; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "DSC_%06d.JPG", i);
      r.push_back({name, i % 3 ? "Москва" : "Санкт-Петербург, Невский проспект",
                   "Снимок номер " + std::to_string(i) + ", вид на улицу"});
    }
    return r;
  }();
  return rows;
}

// Counts the bytes of every cell, the title and info rows included, as std::string sizes.
size_t textBytes() {
  size_t n = 0;
  for (const auto& row : inventory())
    for (const auto& cell : row) n += cell.size();
  return n;
}

// Both widgets get the same size, so they lay out and paint the same visible area.
void layOut(QWidget& w) {
  w.resize(784, 355);
  w.show();
}

// The whole inventory is copied into the grid in one modify call. The info row then gets a height
// of 0, and grab forces a full paint before the timing ends.
std::unique_ptr<StringGrid> filledGrid() {
  auto grid = std::make_unique<StringGrid>();
  grid->setColWidth(0, 160);
  grid->setColWidth(1, 135);
  grid->setColWidth(2, 450);
  grid->modify([](core::Grid& g) { g.mutableRows() = inventory(); });
  grid->setRowHeight(1, 0);
  layOut(*grid);
  benchmark::DoNotOptimize(grid->grab());
  return grid;
}

std::unique_ptr<QTableWidget> filledTable() {
  const auto& rows = inventory();
  // The title row becomes the header, so the table has one row fewer than the inventory and
  // inventory row r goes to table row r - 1.
  auto table = std::make_unique<QTableWidget>(static_cast<int>(rows.size()) - 1, 3);
  QStringList titles;
  for (const auto& t : rows[0]) titles << QString::fromStdString(t);
  table->setHorizontalHeaderLabels(titles);
  table->setColumnWidth(0, 160);
  table->setColumnWidth(1, 135);
  table->setColumnWidth(2, 450);
  for (int r = 1; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < 3; ++c)
      table->setItem(r - 1, c, new QTableWidgetItem(QString::fromStdString(rows[r][c])));
  // Table row 0 holds the info row, which is hidden here just as the grid hides it by its zero
  // height.
  table->setRowHidden(0, true);
  layOut(*table);
  benchmark::DoNotOptimize(table->grab());
  return table;
}

template <class Make>
void fillAndShow(benchmark::State& state, Make make) {
  // Builds the static texts before the loop, so their one-time construction is not timed.
  inventory();
  for (auto _ : state) {
    auto widget = make();
    // Only the building and showing are timed; destroying the widget is paused out.
    state.PauseTiming();
    widget.reset();
    state.ResumeTiming();
  }
}

void BM_StringGridFillShow(benchmark::State& state) { fillAndShow(state, filledGrid); }
void BM_TableWidgetFillShow(benchmark::State& state) { fillAndShow(state, filledTable); }

// Heap bytes per data row, the texts themselves not counted.
template <class Make>
double bytesPerRow(Make make) {
  // Builds the texts first, so they are already on the heap in the "before" reading.
  inventory();
  // Big blocks (the row vector) are mapped, outside uordblks.
  auto used = [] {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
  };
  // Returns free heap memory first, so the "before" reading starts from a trimmed heap.
  malloc_trim(0);
  const size_t before = used();
  auto widget = make();
  // Read while the widget still lives; it is destroyed only on return.
  const size_t after = used();
  // The growth, less all text bytes, is spread over the data rows. For example, a growth of
  // 20,000,000 bytes with 7,000,000 text bytes gives 130 B per row.
  return (static_cast<double>(after) - static_cast<double>(before) -
          static_cast<double>(textBytes())) /
         kDataRows;
}

BENCHMARK(BM_StringGridFillShow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableWidgetFillShow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::offscreenByDefault();
  QApplication app(argc, argv);
  if (!bench::initialize(argc, argv)) return 1;
  // Measured first, while the heap holds nothing of the timing runs.
  const double gridBytes = bytesPerRow(filledGrid);
  const double tableBytes = bytesPerRow(filledTable);
  bench::TimesReporter reporter;
  bench::runAll(reporter);
  const double grid = reporter.last("BM_StringGridFillShow");
  const double table = reporter.last("BM_TableWidgetFillShow");
  std::printf("%d data rows filled and shown: grid %.1f ms, QTableWidget %.1f ms (%.1fx)\n",
              kDataRows, grid, table, grid > 0 ? table / grid : 0.0);
  std::printf("heap per row beyond its %zu text bytes: grid %.0f B, QTableWidget %.0f B\n",
              textBytes() / kDataRows, gridBytes, tableBytes);
  // Only the grid's figures decide the exit status: a positive time under 100 ms and under 200
  // heap bytes per row. The QTableWidget's figures are only printed.
  const bool ok = grid > 0 && grid < 100 && gridBytes < 200;
  return reporter.exitStatus(ok ? 0 : 1);
}
