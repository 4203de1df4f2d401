/*
 * Finds the next data row whose description holds a text, ASCII case ignored, by lower-casing the
 * needle once and each description into one reused buffer, then searching bytes with memmem.
 */
#include "core/search.h"

#include <string.h>

#include <algorithm>

namespace core {

void asciiLowerInto(std::string_view text, std::string& out) {
  out.resize(text.size());
  std::transform(text.begin(), text.end(), out.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
  });
}

int findNextDescription(const Grid& grid, std::string_view text, int start) {
  if (text.empty()) return -1;
  std::string needle;
  asciiLowerInto(text, needle);
  // One buffer for every description: a plain pass, no lower-cased copy of the grid.
  std::string description;
  // Data index i is grid row i + 2, so a grid of 5 rows searches data indexes 0 to 2.
  const int last = grid.rowCount() - 3;
  for (int i = std::max(start, 0); i <= last; ++i) {
    const std::string& cell = grid.rowAt(i + 2)[2];
    // Lower-casing keeps the length, so a shorter cell cannot hold the needle.
    if (cell.size() < needle.size()) continue;
    asciiLowerInto(cell, description);
    if (memmem(description.data(), description.size(), needle.data(), needle.size())) return i;
  }
  return -1;
}

}  // namespace core
