#include "core/inventory_files.h"

#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "core/atomic_file.h"
#include "core/errors.h"
#include "core/str_to_int.h"
#include "core/text_file.h"

namespace core {

namespace {

// The formats have no escaping: a line end inside a cell would move every later cell, so each
// CR LF, CR or LF is written as one blank. Out is a std::string or an AtomicFileWriter.
template <class Out>
void appendCell(Out& out, const std::string& cell) {
  const char* p = cell.data();
  const size_t n = cell.size();
  if (!std::memchr(p, '\n', n) && !std::memchr(p, '\r', n)) {
    out.append(p, n);
    return;
  }
  const char* const end = p + n;
  for (;;) {
    const char* stop = p;
    while (stop < end && *stop != '\n' && *stop != '\r') ++stop;
    out.append(p, static_cast<size_t>(stop - p));
    if (stop == end) return;
    out.push_back(' ');
    p = stop + (*stop == '\r' && stop + 1 < end && stop[1] == '\n' ? 2 : 1);
  }
}

template <class Out>
void put333(const Grid& grid, Out& out) {
  const std::string count = std::to_string(grid.rowCount() - 1);
  out.append(count.data(), count.size());
  out.push_back('\n');
  for (const GridRow& row : grid.rows()) {
    for (const std::string& cell : row) {
      appendCell(out, cell);
      out.push_back('\n');
    }
  }
}

template <class Out>
void putCsv(const Grid& grid, Out& out) {
  for (const GridRow& row : grid.rows()) {
    out.push_back('"');
    appendCell(out, row[0]);
    out.append("\",\"", 3);
    appendCell(out, row[1]);
    out.append("\",\"", 3);
    appendCell(out, row[2]);
    out.append("\"\n", 2);
  }
}

size_t cellBytes(const Grid& grid) {
  size_t total = 0;
  for (const GridRow& row : grid.rows())
    for (const std::string& cell : row) total += cell.size();
  return total;
}

// The grid keeps a cell only up to its first NUL byte (Grid::setCell).
void assignCell(std::string& cell, std::string_view text, bool mayHoldNul) {
  // An empty view may carry a null pointer, which memchr must not get even with length 0.
  if (mayHoldNul && !text.empty()) {
    if (const void* nul = std::memchr(text.data(), '\0', text.size()))
      text = text.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - text.data()));
  }
  cell.assign(text);
}

// Every file this program writes holds the title row and the info row, and the callers read
// the info row right after a load.
void setNoRows(Grid& grid) {
  grid.setRowCount(2);
  grid.clear();
}

bool entryExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

void load333(Grid& grid, const std::string& path) {
  LineReader lines(path);
  const std::string countLine(lines.next());
  const int32_t last = strToInt(countLine);
  // The grid is sized from this line before any cell is read; a damaged line must not
  // exhaust memory.
  if (last > kMaxInventoryRows)
    throw Error("\"" + fitForMessage(countLine) + "\" exceeds the limit of " +
                std::to_string(kMaxInventoryRows) + " rows");
  if (last < 0) return setNoRows(grid);
  // Filled in place, so the rows kept reuse their strings' storage; added rows are made one
  // by one while hot in the cache rather than all at once first. A read error from here on
  // leaves the new row count and the rows read so far, as the platform's text files would.
  const size_t count = static_cast<size_t>(last) + 1;
  std::vector<GridRow>& rows = grid.mutableRows();
  if (rows.size() > count) rows.resize(count);
  rows.reserve(count);
  auto fill = [&](GridRow& row) {
    for (std::string& cell : row) {
      const std::string_view line = lines.next();
      assignCell(cell, line, lines.sawNul());
    }
  };
  try {
    for (GridRow& row : rows) fill(row);
    while (rows.size() < count) fill(rows.emplace_back());
  } catch (...) {
    rows.resize(count);
    throw;
  }
}

// Built aside and swapped in once the file is read whole, so any failure leaves the grid.
void loadCsv(Grid& grid, const std::string& path) {
  LineReader lines(path);
  std::vector<GridRow> rows;
  while (!lines.atEnd()) {
    const std::string_view line = lines.next();
    GridRow& row = rows.emplace_back(splitCsvLine(line));
    if (lines.sawNul())
      for (std::string& cell : row) assignCell(cell, std::string(cell), true);
  }
  if (rows.empty()) return setNoRows(grid);
  grid.mutableRows().swap(rows);
}

}  // namespace

std::string format333(const Grid& grid) {
  std::string out;
  out.reserve(cellBytes(grid) + 3 * grid.rows().size() + 16);
  put333(grid, out);
  return out;
}

std::string formatCsv(const Grid& grid) {
  std::string out;
  out.reserve(cellBytes(grid) + 11 * grid.rows().size());
  putCsv(grid, out);
  return out;
}

GridRow splitCsvLine(std::string_view line) {
  GridRow cells;
  for (int col = 0; col < 2; ++col) {
    const size_t comma = line.find(',');
    if (comma == std::string_view::npos) continue;  // empty cell, nothing removed
    // comma is 0-based, so the byte before it is line[comma - 1].
    if (comma >= 1) {
      if (line[comma - 1] == '"') {
        if (comma >= 2) cells[col].assign(line.substr(1, comma - 2));
      } else {
        cells[col].assign(line.substr(0, comma));
      }
    }
    line.remove_prefix(comma + 1);
  }
  if (line.size() >= 3) {
    if (line.front() == '"')
      cells[2].assign(line.substr(1, line.size() - 2));
    else
      cells[2].assign(line);
  }
  return cells;
}

void saveInventory(const Grid& grid, const std::string& base) {
  {
    AtomicFileWriter out(base + ".333");
    put333(grid, out);
    out.commit();
  }
  AtomicFileWriter out(base + ".csv");
  putCsv(grid, out);
  out.commit();
}

LoadedFrom loadInventory(Grid& grid, const std::string& base) {
  const std::string inventory = base + ".333";
  if (entryExists(inventory)) {
    load333(grid, inventory);
    return LoadedFrom::Inventory;
  }
  loadCsv(grid, base + ".csv");
  return LoadedFrom::Csv;
}

}  // namespace core
