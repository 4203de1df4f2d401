#pragma once
// The inventory on disk: "<base>.333" (count line, then one line per cell) and "<base>.csv"
// (one line of three double-quoted fields per row).
#include <string>
#include <string_view>

#include "core/grid.h"

namespace core {

// A count line above this is refused before the grid is resized.
inline constexpr int kMaxInventoryRows = 1000000;

std::string format333(const Grid& grid);
std::string formatCsv(const Grid& grid);
GridRow splitCsvLine(std::string_view line);

// Writes "<base>.333", then "<base>.csv". The grid is only read.
void saveInventory(const Grid& grid, const std::string& base);

enum class LoadedFrom { Inventory, Csv };
// Fills the grid from "<base>.333" when an entry of that name exists, else from "<base>.csv".
// Throws IoError / ConvertError / Error; the caller shows the note after a CSV load.
LoadedFrom loadInventory(Grid& grid, const std::string& base);

}  // namespace core
