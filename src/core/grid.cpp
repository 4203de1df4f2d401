/*
 * Holds the inventory's three-column rows, checking every cell read and write against the columns
 * and the current row count and throwing GridIndexError outside them.
 */
#include "core/grid.h"

#include <cstring>

#include "core/errors.h"

namespace core {

// A negative count empties the grid instead of failing.
void Grid::setRowCount(int count) { rows_.resize(count > 0 ? count : 0); }

void Grid::check(int col, int row) const {
  if (col < 0 || col >= kColumns || row < 0 || row >= rowCount()) throw GridIndexError(col, row);
}

const std::string& Grid::cell(int col, int row) const {
  check(col, row);
  return rows_[row][col];
}

void Grid::setCell(int col, int row, std::string_view text) {
  check(col, row);
  // Cuts at the first NUL, so "ab\0c" is stored as "ab".
  if (auto nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  rows_[row][col].assign(text);
}

void Grid::clear() {
  for (auto& r : rows_)
    for (auto& c : r) c.clear();
}

}  // namespace core
