#pragma once
// The inventory in memory: rows of three cells (file name, place, description).
// Row 0 is the title row, row 1 the info row, rows 2 and on the data rows.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace core {

using GridRow = std::array<std::string, 3>;

class Grid {
 public:
  static constexpr int kColumns = 3;

  explicit Grid(int rows = 2) : rows_(rows > 0 ? rows : 0) {}

  int rowCount() const { return static_cast<int>(rows_.size()); }
  // Keeps the rows below the new count, drops the others, appends empty rows.
  void setRowCount(int count);

  // Index-checked; outside the grid throws GridIndexError.
  const std::string& cell(int col, int row) const;
  // Keeps the text up to its first NUL byte.
  void setCell(int col, int row, std::string_view text);

  // Every cell becomes empty; the row count stays.
  void clear();

  const GridRow& rowAt(int row) const { return rows_[row]; }  // unchecked
  const std::vector<GridRow>& rows() const { return rows_; }
  std::vector<GridRow>& mutableRows() { return rows_; }

 private:
  void check(int col, int row) const;
  std::vector<GridRow> rows_;
};

}  // namespace core
