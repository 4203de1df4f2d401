#pragma once
// The find-next search in the descriptions (column 2 of the data rows).
#include <string>
#include <string_view>

#include "core/grid.h"

namespace core {

// Only A-Z become a-z; every other byte, Cyrillic included, stays as it is.
void asciiLowerInto(std::string_view text, std::string& out);

// The data index (grid row - 2) of the first data row, from data index `start` on, whose
// description holds `text` as a run of bytes, ASCII letter case ignored; -1 when none does.
// An empty text occurs nowhere. A start beyond the last data row finds nothing; rows above
// it are not looked at (no wrap-around).
int findNextDescription(const Grid& grid, std::string_view text, int start);

}  // namespace core
